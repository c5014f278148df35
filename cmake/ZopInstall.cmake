# Install rules: the library, its public headers, a CMake package config
# (find_package(zopgeo) -> zop::geo) and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS zopgeo EXPORT zopgeoTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# Headers keep their place below the module folders (geomap/geomap.h,
# geomap/calibration/calibration.h, ...), so includes read as in the tree.
foreach(module IN ITEMS support platform geobasics geodb geomap geoatlas)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/${module}/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zopgeo/${module}
    FILES_MATCHING PATTERN "*.h")
endforeach()
install(DIRECTORY ${CMAKE_BINARY_DIR}/generated/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zopgeo OPTIONAL FILES_MATCHING PATTERN "*.h")

install(EXPORT zopgeoTargets NAMESPACE zop:: FILE zopgeoTargets.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zopgeo)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/zopgeoConfig.cmake.in
  ${CMAKE_BINARY_DIR}/zopgeoConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zopgeo)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/zopgeoConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/zopgeoConfig.cmake ${CMAKE_BINARY_DIR}/zopgeoConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zopgeo)

# The pkg-config file finds the prefix from its own place, so an installed
# tree can be moved.
file(RELATIVE_PATH ZOP_PC_PREFIX_FROM_PCDIR
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${CMAKE_SOURCE_DIR}/cmake/zopgeo.pc.in ${CMAKE_BINARY_DIR}/zopgeo.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/zopgeo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
