// Several cameras, served in turn by one thread.

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <vector>

#include <kovra/Kovra.h>

using namespace Kovra;

namespace {

constexpr size_t kImagesPerCamera = 10;

bool Run() {
    CTlFactory& factory = CTlFactory::GetInstance();
    DeviceInfoList devices;
    factory.EnumerateDevices(devices);

    CInstantCameraArray cameras(devices.size());
    for (size_t i = 0; i < devices.size(); ++i) {
        cameras[i].Attach(factory.CreateDevice(devices[i]));
    }

    cameras.StartGrabbing();
    std::vector<size_t> counts(cameras.GetSize());
    for (CGrabResultPtr result; *std::min_element(counts.begin(), counts.end()) < kImagesPerCamera;) {
        // The array stops as a whole when one of its cameras does.
        if (!cameras.RetrieveResult(5000, result) || !result->GrabSucceeded()) {
            return false;
        }
        ++counts[static_cast<size_t>(result->GetCameraContext())];  // The array gives each camera its index.
    }
    cameras.StopGrabbing();

    for (size_t i = 0; i < counts.size(); ++i) {
        std::cout << devices[i].GetFriendlyName() << ": " << counts[i] << " images\n";
    }
    return true;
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
