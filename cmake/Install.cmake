include(CMakePackageConfigHelpers)

set(packageFolder "${CMAKE_INSTALL_LIBDIR}/cmake/Kovra")

install(TARGETS KovraGenICam KovraBase EXPORT KovraTargets)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/include/" "${PROJECT_BINARY_DIR}/include/"
    TYPE INCLUDE FILES_MATCHING PATTERN "*.h")
install(EXPORT KovraTargets NAMESPACE Kovra:: DESTINATION "${packageFolder}")

write_basic_package_version_file(KovraConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/KovraConfig.cmake "${PROJECT_BINARY_DIR}/KovraConfigVersion.cmake" DESTINATION "${packageFolder}")

# The .pc file finds everything from its own place, so that an installation can be moved.
file(RELATIVE_PATH includeFromPkgConfig "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig" "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
configure_file(cmake/kovra.pc.in kovra.pc @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/kovra.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
