# Calibrations written by zopgeo calib, read by GDAL's own programs
# (gdalinfo, gdaltransform, gdalwarp from gdal-bin).
find_program(ZOP_PYTHON3 NAMES python3)
find_program(ZOP_GDALINFO gdalinfo)
find_program(ZOP_GDALTRANSFORM gdaltransform)
find_program(ZOP_GDALWARP gdalwarp)
if(TARGET zopgeo_tool AND ZOP_PYTHON3 AND ZOP_GDALINFO AND ZOP_GDALTRANSFORM AND ZOP_GDALWARP)
  add_test(NAME geoexchange_calibration.gdal_clients
           COMMAND ${ZOP_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/gdal_clients.py $<TARGET_FILE:zopgeo_tool>
                   ${CMAKE_CURRENT_LIST_DIR}/data ${PROJECT_BINARY_DIR}/test-tmp)
  set_tests_properties(geoexchange_calibration.gdal_clients PROPERTIES LABELS geoexchange_calibration TIMEOUT 300)
endif()
