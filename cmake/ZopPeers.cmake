# Peer libraries used as test oracles and benchmark references. Each becomes
# an imported target when installed: zop_peer::GeographicLib, PROJ::proj,
# SQLite::SQLite3, and pixman (PkgConfig::ZOP_PIXMAN, the benchmarks' image-scaling peer;
# the library itself never links it).
find_library(ZOP_GEOGRAPHICLIB_LIBRARY GeographicLib)
find_path(ZOP_GEOGRAPHICLIB_INCLUDE GeographicLib/Config.h)
if(ZOP_GEOGRAPHICLIB_LIBRARY AND ZOP_GEOGRAPHICLIB_INCLUDE AND NOT TARGET zop_peer::GeographicLib)
  add_library(zop_peer::GeographicLib UNKNOWN IMPORTED)
  set_target_properties(zop_peer::GeographicLib PROPERTIES
    IMPORTED_LOCATION ${ZOP_GEOGRAPHICLIB_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${ZOP_GEOGRAPHICLIB_INCLUDE})
endif()
find_package(PROJ QUIET CONFIG)
find_package(SQLite3 QUIET)
pkg_check_modules(ZOP_PIXMAN QUIET IMPORTED_TARGET pixman-1)
