# Calibrations written by zopgeo calib, read by GDAL's own programs
# (gdalinfo, gdaltransform, gdalwarp from gdal-bin).
find_program(ZOP_PYTHON3 NAMES python3)
find_program(ZOP_GDALINFO gdalinfo)
find_program(ZOP_GDALTRANSFORM gdaltransform)
find_program(ZOP_GDALWARP gdalwarp)
if(TARGET zopgeo_tool AND ZOP_PYTHON3 AND ZOP_GDALINFO AND ZOP_GDALTRANSFORM AND ZOP_GDALWARP)
  add_test(NAME interop_calibration.gdal_clients
           COMMAND ${ZOP_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/gdal_clients.py $<TARGET_FILE:zopgeo_tool>
                   ${CMAKE_CURRENT_LIST_DIR}/data ${PROJECT_BINARY_DIR}/test-tmp)
  set_tests_properties(interop_calibration.gdal_clients PROPERTIES LABELS interop_calibration TIMEOUT 300)
endif()

# zopgeo calib on QGIS .points files alone (no GDAL needed): the layout of
# QGIS imported, a file with a missing column refused.
if(TARGET zopgeo_tool)
  set(_gx_data ${CMAKE_CURRENT_LIST_DIR}/data)
  add_test(NAME interop_calibration.points_import
           COMMAND zopgeo_tool calib --to-geo 310,220 ${_gx_data}/qgis-wgs84.points)
  set_tests_properties(interop_calibration.points_import PROPERTIES PASS_REGULAR_EXPRESSION
    "model        equirect, 4 points.*pixel 310,220 -> latitude 48.2[0-9]+, longitude 16.3[45][0-9]+")
  add_test(NAME interop_calibration.points_utm_import
           COMMAND zopgeo_tool calib --to-geo 500,400 ${_gx_data}/qgis-utm33.points)
  set_tests_properties(interop_calibration.points_utm_import PROPERTIES PASS_REGULAR_EXPRESSION
    "model        utm, 3 points.*northing 5350000.00, easting 592500.00")
  add_test(NAME interop_calibration.points_missing_column
           COMMAND zopgeo_tool calib ${_gx_data}/missing-column.points)
  set_tests_properties(interop_calibration.points_missing_column PROPERTIES PASS_REGULAR_EXPRESSION
    "zopgeo calib: .*missing-column.points line 1: the header line has no pixelY column")
  set_tests_properties(interop_calibration.points_import interop_calibration.points_utm_import
                       interop_calibration.points_missing_column PROPERTIES LABELS interop_calibration)
endif()
