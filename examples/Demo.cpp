// A tour: list the cameras, set features through the typed camera set, grab, save an image and load it again.
// Usage: demo [file to save]

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <kovra/Kovra.h>
#include <kovra/parametersets/UniversalCameraParams.h>

using namespace Kovra;
using namespace Dravek_UniversalCameraParams;

namespace {

constexpr size_t kImageCount = 100;

// A camera that has a typed member for each feature of its device.
class TypedCamera : public CInstantCamera, public CUniversalCameraParams_Params_v12_0_0 {
public:
    explicit TypedCamera(IKovraDevice* device) : CInstantCamera(device) {
        CUniversalCameraParams_Params_v12_0_0::_Initialize(&GetNodeMap());
    }
};

void ListCameras() {
    DeviceInfoList devices;
    std::cout << "Cameras found: " << CTlFactory::GetInstance().EnumerateDevices(devices) << '\n';
    for (const CDeviceInfo& device : devices) {
        std::cout << "  " << device.GetFriendlyName() << " (" << device.GetDeviceClass() << ")\n";
    }
}

void Configure(TypedCamera& camera) {
    camera.Open();
    camera.Width.SetValue(1280);
    camera.Height.SetValue(720);
    camera.PixelFormat.SetValue(PixelFormat_RGB8);
    std::cout << "Using " << camera.GetDeviceInfo().GetFriendlyName() << ": " << camera.Width.GetValue() << " x "
              << camera.Height.GetValue() << ", " << camera.PixelFormat.ToString() << '\n';
}

// Returns the last image, or nothing unless all have arrived.
CGrabResultPtr Grab(CInstantCamera& camera) {
    size_t grabbed = 0;
    size_t failed = 0;
    CGrabResultPtr first;
    CGrabResultPtr last;

    const auto start = std::chrono::steady_clock::now();
    camera.StartGrabbing(kImageCount);
    for (CGrabResultPtr result; camera.RetrieveResult(5000, result);) {
        ++(result->GrabSucceeded() ? grabbed : failed);
        first = first ? first : result;
        last = result;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!last) {
        std::cout << "No image arrived\n";
        return last;
    }

    // The camera numbers every image that it takes, whether it arrives or not.
    const uint64_t lost = last->GetBlockID() - first->GetBlockID() + 1 - grabbed - failed;
    std::cout << "Grabbed " << grabbed << " images at " << std::lround(static_cast<double>(grabbed) / elapsed.count())
              << " per second; " << failed << " failed, " << lost << " lost\n";
    return grabbed == kImageCount && lost == 0 ? last : CGrabResultPtr();
}

bool SaveAndLoad(const CGrabResultPtr& result, const char* fileName) {
    result->GetDataContainer().Save(fileName);
    std::cout << "Saved the last one as " << fileName << '\n';

    const CKovraDataComponent loaded = CKovraDataContainer(fileName).GetFirstImageDataComponent();
    const bool isSame = loaded.GetDataSize() == result->GetImageSize() &&
                        std::memcmp(loaded.GetData(), result->GetBuffer(), loaded.GetDataSize()) == 0;
    std::cout << "Loaded it again: " << loaded.GetWidth() << " x " << loaded.GetHeight() << ", "
              << (isSame ? "the same pixels" : "different pixels") << '\n';
    return isSame;
}

}  // namespace

int main(int argc, char** argv) {
    const KovraAutoInitTerm library;
    try {
        ListCameras();
        // The tour changes settings, so it keeps away from real cameras.
        TypedCamera camera(
            CTlFactory::GetInstance().CreateFirstDevice(CDeviceInfo().SetDeviceClass(kDeviceClassCamEmu)));
        Configure(camera);
        const CGrabResultPtr image = Grab(camera);
        return image && SaveAndLoad(image, argc > 1 ? argv[1] : "demo.gendc") ? EXIT_SUCCESS : EXIT_FAILURE;
    } catch (const GenericException& exception) {
        std::cerr << exception.GetDescription() << '\n';
        return EXIT_FAILURE;
    }
}
