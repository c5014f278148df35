# The zopgeo calib command on small inputs: fits, conversions and errors.
if(TARGET zopgeo_tool)
  set(_calib_data ${CMAKE_CURRENT_LIST_DIR}/data)
  add_test(NAME zopgeo_calib.help COMMAND zopgeo_tool calib --help)
  set_tests_properties(zopgeo_calib.help PROPERTIES PASS_REGULAR_EXPRESSION "usage: zopgeo calib")

  add_test(NAME zopgeo_calib.equirect
           COMMAND zopgeo_tool calib --to-geo 500,400 --to-pixel 50,11 ${_calib_data}/affine-points.txt)
  set_tests_properties(zopgeo_calib.equirect PROPERTIES PASS_REGULAR_EXPRESSION
    "rms 0.00 pixels.*pixel 500,400 -> latitude 50.000000, longitude 11.000000.*-> pixel 500.00,400.00")

  add_test(NAME zopgeo_calib.utm
           COMMAND zopgeo_tool calib --model utm --zone 33 --to-pixel 48.3,16.2 ${_calib_data}/utm-points.txt)
  set_tests_properties(zopgeo_calib.utm PROPERTIES PASS_REGULAR_EXPRESSION "rms 0.00 pixels.*-> pixel [0-9]+\\.[0-9][0-9],[0-9]+\\.[0-9][0-9]")

  # The image size taken from the points stops at the largest 32-bit size.
  # (Three points so thin a triangle determine the model only by --force.)
  add_test(NAME zopgeo_calib.far_column COMMAND zopgeo_tool calib --force ${_calib_data}/far-column-points.txt)
  set_tests_properties(zopgeo_calib.far_column PROPERTIES PASS_REGULAR_EXPRESSION "image 2147483647 x 801 pixels")

  # Bad input, a missing zone, too few points and a conversion without a
  # result end with a non-zero status.
  add_test(NAME zopgeo_calib.bad_number COMMAND zopgeo_tool calib ${_calib_data}/bad-points.txt)
  add_test(NAME zopgeo_calib.utm_without_zone COMMAND zopgeo_tool calib --model utm ${_calib_data}/utm-points.txt)
  add_test(NAME zopgeo_calib.missing_file COMMAND zopgeo_tool calib ${_calib_data}/no-such-file.txt)
  add_test(NAME zopgeo_calib.no_pixel
           COMMAND zopgeo_tool calib --model miller --to-pixel 130,10 ${_calib_data}/affine-points.txt)
  set_tests_properties(zopgeo_calib.bad_number zopgeo_calib.utm_without_zone zopgeo_calib.missing_file
                       zopgeo_calib.no_pixel PROPERTIES WILL_FAIL TRUE)
  set_tests_properties(zopgeo_calib.help zopgeo_calib.equirect zopgeo_calib.utm zopgeo_calib.far_column
                       zopgeo_calib.bad_number
                       zopgeo_calib.utm_without_zone zopgeo_calib.missing_file zopgeo_calib.no_pixel
                       PROPERTIES LABELS geomap_calibration)
endif()

# The fits against exact least-squares solutions in rational arithmetic.
find_program(ZOP_PYTHON3 NAMES python3)
if(ZOP_PYTHON3)
  add_test(NAME calibration.exact_fits
           COMMAND ${ZOP_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/check_exact_fits.py $<TARGET_FILE:test_geomap_calibration>)
  set_tests_properties(calibration.exact_fits PROPERTIES LABELS geomap_calibration TIMEOUT 300)
endif()
