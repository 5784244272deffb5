#include <kovra/Version.h>

namespace {

void StoreIfWanted(unsigned int* target, unsigned int value) {
    if (target != nullptr) {
        *target = value;
    }
}

}  // namespace

void GetKovraVersion(unsigned int* major, unsigned int* minor, unsigned int* subminor, unsigned int* build) {
    StoreIfWanted(major, 12);
    StoreIfWanted(minor, 0);
    StoreIfWanted(subminor, 0);
    StoreIfWanted(build, 1206);
}

const char* GetKovraVersionString() { return "12.0.0.1206"; }
