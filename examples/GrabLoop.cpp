// Handlers: one sets the camera up whenever it is opened, and one is given the images by the camera's own thread.

#include <atomic>
#include <cstdlib>
#include <iostream>

#include <kovra/Kovra.h>

using namespace Kovra;

namespace {

constexpr size_t kImageCount = 20;

class SmallImages : public CConfigurationEventHandler {
public:
    void OnOpened(CInstantCamera& camera) override {
        CIntegerParameter(camera.GetNodeMap(), "Width").SetValue(320, IntegerValueCorrection_Nearest);
        CIntegerParameter(camera.GetNodeMap(), "Height").SetValue(240, IntegerValueCorrection_Nearest);
    }

    // The grab loop has no caller to throw to.
    void OnGrabError(CInstantCamera& /*camera*/, const char* message) override { std::cerr << message << '\n'; }
};

class ImageCounter : public CImageEventHandler {
public:
    // Runs on the grab loop's thread. To work on the image later, keep a copy of the pointer.
    void OnImageGrabbed(CInstantCamera& /*camera*/, const CGrabResultPtr& result) override {
        if (result->GrabSucceeded()) {
            std::cout << "Image " << result->GetImageNumber() << " is " << result->GetWidth() << " pixels wide\n";
            ++m_count;
        }
    }

    size_t Count() const { return m_count; }

private:
    std::atomic<size_t> m_count = 0;
};

bool Run() {
    ImageCounter counter;  // The camera only borrows it, until it is deregistered or the camera goes.
    CInstantCamera camera(CTlFactory::GetInstance().CreateFirstDevice());
    camera.RegisterConfiguration(new SmallImages, RegistrationMode_Append, Cleanup_Destroy);
    camera.RegisterImageEventHandler(&counter, RegistrationMode_Append, Cleanup_None);

    camera.StartGrabbing(kImageCount, GrabStrategy_OneByOne, GrabLoop_Camera);
    // This thread is free until the grab has stopped by itself.
    return camera.GetGrabStopWaitObject().Wait(30'000) && counter.Count() == kImageCount;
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
