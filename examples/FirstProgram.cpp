/*
 * Grabs ten images from the first camera and prints the number and size of each. A failed image or
 * an exception ends it with exit code 1.
 */
#include <iostream>

#include <kovra/Kovra.h>

int main() {
    const Kovra::KovraAutoInitTerm library;  // Outlives every camera and result.
    try {
        // Local to the try block, so it is destroyed before the handler runs.
        Kovra::CInstantCamera camera(Kovra::CTlFactory::GetInstance().CreateFirstDevice());
        camera.StartGrabbing(10);

        Kovra::CGrabResultPtr result;
        while (camera.RetrieveResult(5000, result)) {
            if (!result->GrabSucceeded()) {
                std::cerr << result->GetErrorDescription() << '\n';
                return 1;
            }
            std::cout << "Image " << result->GetID() << ": " << result->GetWidth() << " x " << result->GetHeight()
                      << '\n';
        }
    } catch (const Kovra::GenericException& exception) {
        std::cerr << exception.GetDescription() << '\n';
        return 1;
    }
}
