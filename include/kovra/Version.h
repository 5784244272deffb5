#pragma once

#include <genicam/Export.h>

extern "C" {

/// Stores the library's version through each pointer that is not null.
KOVRA_API void GetKovraVersion(unsigned int* major, unsigned int* minor, unsigned int* subminor, unsigned int* build);

/// The library's version as "major.minor.subminor.build". The text lives as long as the library is loaded.
KOVRA_API const char* GetKovraVersionString();
}
