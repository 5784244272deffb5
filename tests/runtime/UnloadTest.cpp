// A host that loads the library for a while, again and again. The address sanitizer reports what it leaves behind.

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <initializer_list>

namespace {

void Require(bool condition, const char* complaint) {
    if (!condition) {
        std::fprintf(stderr, "%s\n", complaint);
        std::exit(EXIT_FAILURE);
    }
}

template <class Function>
Function* Find(void* library, const char* symbol) {
    void* address = dlsym(library, symbol);
    Require(address != nullptr, symbol);
    return reinterpret_cast<Function*>(address);
}

}  // namespace

int main(int argc, char** argv) {
    Require(argc == 2, "usage: runtime_unload_test LIBRARY");
    // Keeps the start from creating a cache folder.
    setenv("GENICAM_CACHE_V3_5", ".", 1);

    for (const bool shutDownLogging : {false, true, false}) {
        void* library = dlopen(argv[1], RTLD_NOW);
        Require(library != nullptr, "the library cannot be loaded");
        Find<void()>(library, "_ZN5Kovra15KovraInitializeEv")();
        Find<void(bool)>(library, "_ZN5Kovra14KovraTerminateEb")(shutDownLogging);
        dlclose(library);
        Require(dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD) == nullptr, "the library is still loaded");
    }
}
