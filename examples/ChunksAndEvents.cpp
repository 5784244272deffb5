// Two ways to learn more about an image: chunks travel with it, and camera events travel ahead of it.

#include <cstdlib>
#include <iostream>

#include <kovra/Kovra.h>

using namespace Kovra;

namespace {

class ExposureEndPrinter : public CCameraEventHandler {
public:
    // Runs inside RetrieveResult. On a production line, this is when the part may move on.
    void OnCameraEvent(CInstantCamera& /*camera*/, intptr_t /*userProvidedId*/, GenApi::INode* node) override {
        std::cout << "Event: frame " << CIntegerParameter(node).GetValue() << " is exposed\n";
        ++m_count;
    }

    size_t Count() const { return m_count; }

private:
    size_t m_count = 0;
};

bool Run() {
    ExposureEndPrinter printer;
    CInstantCamera camera(CTlFactory::GetInstance().CreateFirstDevice());
    camera.RegisterCameraEventHandler(&printer, "EventExposureEndFrameID", 0, RegistrationMode_Append, Cleanup_None);
    camera.GrabCameraEvents.SetValue(true);  // Must be set before the device is opened.
    camera.Open();

    GenApi::INodeMap& features = camera.GetNodeMap();
    CEnumParameter(features, "EventSelector").SetValue("ExposureEnd");
    CEnumParameter(features, "EventNotification").SetValue("On");
    CBooleanParameter(features, "ChunkModeActive").SetValue(true);

    camera.StartGrabbing(5);
    for (CGrabResultPtr result; camera.RetrieveResult(5000, result);) {
        if (!result->GrabSucceeded() || !result->HasCRC() || !result->CheckCRC()) {
            std::cerr << "Image " << result->GetImageNumber() << " is damaged\n";
            return false;
        }
        // The chunk features are those of this very image, for as long as the result is held.
        CIntegerParameter frameId(result->GetChunkDataNodeMap(), "ChunkFrameID");
        std::cout << "Chunk: frame " << frameId.GetValue() << " has arrived with the right checksum\n";
    }
    return printer.Count() > 0;
}

}  // namespace

int main() {
    const KovraAutoInitTerm library;
    try {
        return Run() ? EXIT_SUCCESS : EXIT_FAILURE;
    } catch (const GenericException& exception) {
        std::cerr << exception.GetDescription() << '\n';
        return EXIT_FAILURE;
    }
}
