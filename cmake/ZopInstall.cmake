# Install rules: the library, its public headers, a CMake package config
# (find_package(zopgeo) -> zop::geo) and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS zopgeo EXPORT zopgeoTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# Only the public headers are installed, at their place below the module
# folders (geomap/geomap.h, geomap/calibration/calibration.h, ...), so
# includes read as in the tree. Public are: each module's header named after
# it (geodb/geodb.h), every support/ header, and the platform layer's headers
# but its internal ones below; then every header these include, followed
# through. Internal headers that no public header includes (database
# storage, fitting helpers, font and raster internals) stay behind.
set(ZOP_INTERNAL_PLATFORM_HEADERS
  platform/graphics/bmpcodec.h platform/graphics/bmpformat.h platform/graphics/canvas_internal.h platform/graphics/fonts.h
  platform/graphics/progressreport.h platform/graphics/raster.h platform/graphics/stretch.h
  platform/graphics/stretch_kernels.h)

function(zop_public_headers out)
  file(GLOB roots RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/support/*.h
       ${PROJECT_SOURCE_DIR}/platform/*/*.h)
  list(REMOVE_ITEM roots ${ZOP_INTERNAL_PLATFORM_HEADERS})
  foreach(module IN ITEMS geobasics geodb geomap geoatlas interop)
    if(EXISTS ${PROJECT_SOURCE_DIR}/${module}/${module}.h)
      list(APPEND roots ${module}/${module}.h)
    endif()
  endforeach()
  set(todo ${roots})
  set(seen "")
  while(todo)
    list(POP_FRONT todo h)
    if(h IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${h})
    file(STRINGS ${PROJECT_SOURCE_DIR}/${h} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    get_filename_component(dir ${h} DIRECTORY)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" name "${line}")
      if(EXISTS ${PROJECT_SOURCE_DIR}/${dir}/${name})
        list(APPEND todo ${dir}/${name})
      elseif(EXISTS ${PROJECT_SOURCE_DIR}/${name})
        list(APPEND todo ${name})
      endif()
    endforeach()
  endwhile()
  list(SORT seen)
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

zop_public_headers(zop_installed_headers)
foreach(h IN LISTS zop_installed_headers)
  get_filename_component(dir ${h} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${h} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zopgeo/${dir})
endforeach()
install(DIRECTORY ${PROJECT_BINARY_DIR}/generated/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zopgeo OPTIONAL FILES_MATCHING PATTERN "*.h")

install(EXPORT zopgeoTargets NAMESPACE zop:: FILE zopgeoTargets.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zopgeo)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zopgeoConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zopgeoConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zopgeo)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zopgeoConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zopgeoConfig.cmake ${PROJECT_BINARY_DIR}/zopgeoConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zopgeo)

# The pkg-config file finds the prefix from its own place, so an installed
# tree can be moved.
file(RELATIVE_PATH ZOP_PC_PREFIX_FROM_PCDIR
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${PROJECT_SOURCE_DIR}/cmake/zopgeo.pc.in ${PROJECT_BINARY_DIR}/zopgeo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zopgeo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The Qt widgets, where they were built: zop::geo_qt from the same package
# (found when the consumer has Qt 6 Widgets) and pkg-config zopgeo-qt.
if(TARGET zopgeo_qt)
  install(TARGETS zopgeo_qt EXPORT zopgeoQtTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  file(GLOB zop_qt_headers ${PROJECT_SOURCE_DIR}/hosts/qt/*.h)
  list(REMOVE_ITEM zop_qt_headers ${PROJECT_SOURCE_DIR}/hosts/qt/hostbridge.h)
  install(FILES ${zop_qt_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zopgeo/hosts/qt)
  install(EXPORT zopgeoQtTargets NAMESPACE zop:: FILE zopgeoQtTargets.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zopgeo)
  configure_file(${PROJECT_SOURCE_DIR}/hosts/qt/zopgeo-qt.pc.in ${PROJECT_BINARY_DIR}/zopgeo-qt.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/zopgeo-qt.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
