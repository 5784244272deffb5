// The software trigger: the camera takes an image when the program says so, and only then.

#include <cstdlib>
#include <iostream>

#include <kovra/Kovra.h>

using namespace Kovra;

namespace {

bool Run() {
    CInstantCamera camera(CTlFactory::GetInstance().CreateFirstDevice());
    camera.Open();  // Comes first, because the default configuration switches all triggers off.

    GenApi::INodeMap& features = camera.GetNodeMap();
    CEnumParameter(features, "TriggerSelector").SetValue("FrameStart");
    CEnumParameter(features, "TriggerSource").SetValue("Software");
    CEnumParameter(features, "TriggerMode").SetValue("On");

    camera.StartGrabbing();
    CGrabResultPtr result;
    for (int trigger = 1; trigger <= 5; ++trigger) {
        camera.WaitForFrameTriggerReady(5000);  // A camera ignores a trigger that comes too early.
        camera.ExecuteSoftwareTrigger();
        if (!camera.RetrieveResult(5000, result) || !result->GrabSucceeded()) {
            return false;
        }
        std::cout << "Trigger " << trigger << " gave image " << result->GetBlockID() << '\n';
    }

    // No trigger, no image.
    return !camera.RetrieveResult(50, result, TimeoutHandling_ReturnFalse);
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
