# The kinds of target that this project builds.

# Where the project's own code finds its headers: <kovra/...> and <genicam/...> are public, "folder/..." is not.
add_library(kovra_headers INTERFACE)
target_include_directories(kovra_headers INTERFACE
    "${PROJECT_SOURCE_DIR}/include" "${PROJECT_BINARY_DIR}/include" "${PROJECT_SOURCE_DIR}/src")
file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/include")

# Restricts what <target> exports to the given symbol patterns. Hidden visibility alone is not enough: the standard
# library and Boost mark their templates as visible, and GCC's unique symbols would keep a plug-in from unloading.
function(kovra_export_only target)
    list(JOIN ARGN ";\n    " patterns)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}.map")
    file(CONFIGURE OUTPUT "${script}" CONTENT "{\n  global:\n    ${patterns};\n  local:\n    *;\n};\n" @ONLY)
    target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()

# One of the two shared libraries. It exports what is marked KOVRA_API inside NAMESPACES (given as mangled
# prefixes), and the plain functions of SYMBOLS.
function(kovra_add_shared_library target exportName)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;NAMESPACES;SYMBOLS")
    add_library(${target} SHARED ${arg_SOURCES})
    add_library(Kovra::${exportName} ALIAS ${target})
    set_target_properties(${target} PROPERTIES
        EXPORT_NAME ${exportName} VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
    target_compile_features(${target} PUBLIC cxx_std_17)
    target_include_directories(${target} PUBLIC
        "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>"
        "$<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>"
        "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
    target_link_libraries(${target} PRIVATE "$<BUILD_INTERFACE:kovra_headers>")

    set(patterns ${arg_SYMBOLS})
    foreach(name IN LISTS arg_NAMESPACES)
        # Functions and data, constant members, virtual tables and type information, thunks.
        list(APPEND patterns "_ZN${name}*" "_ZNK${name}*" "_ZT?N${name}*" "_ZT?*_N${name}*" "_ZT?*_NK${name}*")
    endforeach()
    kovra_export_only(${target} ${patterns})
endfunction()

# One folder of libKovraBase.so, as the object library kovra_<name>.
function(kovra_add_component name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
    add_library(kovra_${name} OBJECT ${arg_SOURCES})
    target_link_libraries(kovra_${name} PUBLIC kovra_headers ${arg_LIBRARIES})
    set_property(GLOBAL APPEND PROPERTY KOVRA_COMPONENTS kovra_${name})
endfunction()

# A transport-layer plug-in, built as <FILE_NAME>.dll (default: the target's name) into FOLDER (default: the folder of
# the libraries). It sees the public headers only.
function(kovra_add_plugin target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILE_NAME;FOLDER" "SOURCES;EXPORTS")
    add_library(${target} MODULE ${arg_SOURCES})
    target_link_libraries(${target} PRIVATE Kovra::Base)
    set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".dll")
    if(arg_FILE_NAME)
        set_target_properties(${target} PROPERTIES OUTPUT_NAME "${arg_FILE_NAME}")
    endif()
    if(arg_FOLDER)
        set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${arg_FOLDER}")
    endif()
    if(NOT arg_EXPORTS)
        set(arg_EXPORTS GetTLInfoList Create Destroy)
    endif()
    kovra_export_only(${target} ${arg_EXPORTS})
endfunction()
