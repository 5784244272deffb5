// A library for LoadedLibraryTest to load.

extern "C" __attribute__((visibility("default"))) int SampleAnswer() { return 42; }
