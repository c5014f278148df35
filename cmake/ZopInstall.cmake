# Install rules: the library, its public headers, a CMake package config
# (find_package(zopgeo) -> zop::geo) and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS zopgeo EXPORT zopgeoTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
get_property(zop_units GLOBAL PROPERTY ZOP_ALL_UNITS)
foreach(folder IN LISTS zop_units)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/${folder}/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zopgeo/${folder}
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

configure_file(${CMAKE_SOURCE_DIR}/cmake/zopgeo.pc.in ${CMAKE_BINARY_DIR}/zopgeo.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/zopgeo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
