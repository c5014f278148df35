# The generated tables must match the CSV files they come from.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME geobasics_geotables_up_to_date
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/gen_geotables.py --check)
  set_tests_properties(geobasics_geotables_up_to_date PROPERTIES LABELS geobasics)
endif()
