# The generated tables must match the CSV files they come from.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME geobasics_geotables_up_to_date
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/gen_geotables.py --check)
  set_tests_properties(geobasics_geotables_up_to_date PROPERTIES LABELS geobasics)
endif()

# The geodesy commands of the command-line tool.
if(TARGET zopgeo_tool)
  add_test(NAME geobasics_tool_commands
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/tool_geodesy.sh $<TARGET_FILE:zopgeo_tool>)
  set_tests_properties(geobasics_tool_commands PROPERTIES LABELS geobasics)
endif()
