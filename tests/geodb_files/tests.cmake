# The independent reader (check_geodb.py, Python standard library only)
# examines databases that the library wrote: test_geodb_files writes them into
# the build tree first (fixture geodb_samples), then the reader checks each
# one, and damaged copies must be rejected. The zopgeo tool gets a session of
# its own that ends with the same reader.
find_program(ZOP_PYTHON3 NAMES python3)
if(NOT ZOP_PYTHON3)
  message(STATUS "python3 not found: the independent database reader does not run")
  return()
endif()

set(_zop_geodb_samples ${PROJECT_BINARY_DIR}/geodb_files_samples)
set(_zop_geodb_reader ${CMAKE_CURRENT_LIST_DIR}/check_geodb.py)

add_test(NAME geodb_files.write_samples
         COMMAND test_geodb_files --gtest_filter=GeoDBFiles.WriteSamples)
set_tests_properties(geodb_files.write_samples PROPERTIES
  ENVIRONMENT ZOP_GEODB_SAMPLE_DIR=${_zop_geodb_samples}
  FIXTURES_SETUP geodb_samples LABELS geodb_files)

foreach(db IN ITEMS empty mixed lazy compacted)
  add_test(NAME geodb_files.reader.${db}
           COMMAND ${ZOP_PYTHON3} ${_zop_geodb_reader} --strict --summary ${_zop_geodb_samples}/${db})
  set_tests_properties(geodb_files.reader.${db} PROPERTIES
    FIXTURES_REQUIRED geodb_samples LABELS geodb_files)
endforeach()

# With the tool at hand, the library's own check and repair face the same
# damaged copies.
if(TARGET zopgeo_tool)
  set(_zop_geodb_tool_args --tool $<TARGET_FILE:zopgeo_tool>)
endif()
add_test(NAME geodb_files.reader.damaged_copies
         COMMAND ${ZOP_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/corruption_test.py ${_zop_geodb_tool_args}
                 ${_zop_geodb_samples}/mixed)
set_tests_properties(geodb_files.reader.damaged_copies PROPERTIES
  FIXTURES_REQUIRED geodb_samples LABELS geodb_files)

if(TARGET zopgeo_tool)
  add_test(NAME geodb_files.tool_session
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tool_session.sh $<TARGET_FILE:zopgeo_tool>
                   ${ZOP_PYTHON3} ${_zop_geodb_reader} ${PROJECT_BINARY_DIR}/geodb_files_tool)
  set_tests_properties(geodb_files.tool_session PROPERTIES LABELS geodb_files)
endif()

if(TARGET zopgeo_tool)
  add_test(NAME geodb_files.readonly_commands
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/readonly_commands.sh $<TARGET_FILE:zopgeo_tool>
                   ${PROJECT_BINARY_DIR}/geodb_files_readonly)
  set_tests_properties(geodb_files.readonly_commands PROPERTIES LABELS geodb_files)
endif()

if(TARGET zopgeo_tool)
  add_test(NAME geodb_files.concurrent_commands
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/concurrent_commands.sh $<TARGET_FILE:zopgeo_tool>
                   ${PROJECT_BINARY_DIR}/geodb_files_concurrent)
  set_tests_properties(geodb_files.concurrent_commands PROPERTIES LABELS geodb_files)
endif()
