set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# The libraries and the plug-in share one folder, in the build tree as in an installation.
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/lib")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_INSTALL_RPATH "$ORIGIN")

add_compile_options(-Wall -Wextra -Wpedantic -Wformat=2 -Wshadow -fno-semantic-interposition)
# Exceptions name their source file; keep the builder's folders out of that.
add_compile_options("-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=")

# Clang checks the lock rules that the code states (genicam/LockRules.h); the order of two locks only with the beta.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-Wthread-safety -Wthread-safety-beta)
endif()

if(KOVRA_WARNINGS_AS_ERRORS)
    add_compile_options(-Werror)
endif()

if(KOVRA_SANITIZERS)
    add_compile_options(-fsanitize=${KOVRA_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${KOVRA_SANITIZERS})
else()
    # Clang leaves the sanitizer runtime to the executable, so only plain builds can insist on this.
    add_link_options(LINKER:--no-undefined)
endif()

if(KOVRA_BUILD_FUZZERS)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
