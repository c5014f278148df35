# The Qt widgets' tests (QtTest, Qt's offscreen platform) and the window
# test under a real X server; where Qt 6 was not found, one skipped test
# says that they were left out.
if(TARGET zopgeo_qt)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR} ${PROJECT_BINARY_DIR}/tests/hosts/qt)
else()
  add_test(NAME hosts.qt_left_out
           COMMAND sh -c "echo 'Qt 6 (Widgets, Test) was not found: the Qt widgets, zopgeo view and their tests were left out'; exit 77")
  set_tests_properties(hosts.qt_left_out PROPERTIES SKIP_RETURN_CODE 77 LABELS qt)
endif()
