# The zopgeo tool as a user meets it: every shell example of the README run
# as written, and the conventions all commands share (usage, help, messages,
# exit statuses, progress bars).
if(TARGET zopgeo_tool)
  add_test(NAME tools.readme_commands
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/readme_commands.sh ${PROJECT_BINARY_DIR}/tools/zopgeo/zopgeo
                   ${PROJECT_SOURCE_DIR})
  add_test(NAME tools.conventions
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/conventions.sh ${PROJECT_BINARY_DIR}/tools/zopgeo/zopgeo)
  add_test(NAME tools.map_commands
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/map_commands.sh ${PROJECT_BINARY_DIR}/tools/zopgeo/zopgeo)
  add_test(NAME tools.symbols_commands
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/symbols_commands.sh ${PROJECT_BINARY_DIR}/tools/zopgeo/zopgeo)
  add_test(NAME tools.atlas_commands
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/atlas_commands.sh ${PROJECT_BINARY_DIR}/tools/zopgeo/zopgeo)
  if(TARGET zopgeo_qt)
    set_tests_properties(tools.conventions PROPERTIES ENVIRONMENT ZOPGEO_HAS_VIEW=1)
  endif()
  add_test(NAME tools.fit_commands
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/fit_commands.sh ${PROJECT_BINARY_DIR}/tools/zopgeo/zopgeo)
  set_tests_properties(tools.fit_commands PROPERTIES LABELS tools)
  add_test(NAME tools.exchange_commands
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/exchange_commands.sh ${PROJECT_BINARY_DIR}/tools/zopgeo/zopgeo)
  set_tests_properties(tools.exchange_commands PROPERTIES LABELS tools)
  add_test(NAME tools.vector_commands
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/vector_commands.sh ${PROJECT_BINARY_DIR}/tools/zopgeo/zopgeo
                   ${PROJECT_SOURCE_DIR}/scripts/vector-samples.py)
  set_tests_properties(tools.vector_commands PROPERTIES LABELS tools)
  add_test(NAME tools.postgis_commands
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/postgis_commands.sh ${PROJECT_BINARY_DIR}/tools/zopgeo/zopgeo
                   ${PROJECT_SOURCE_DIR}/scripts/vector-samples.py)
  set_tests_properties(tools.postgis_commands PROPERTIES LABELS tools SKIP_RETURN_CODE 77 TIMEOUT 300)
  add_test(NAME tools.text_commands
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/text_commands.sh ${PROJECT_BINARY_DIR}/tools/zopgeo/zopgeo)
  set_tests_properties(tools.text_commands PROPERTIES LABELS tools)
  set_tests_properties(tools.readme_commands tools.conventions tools.map_commands tools.symbols_commands tools.atlas_commands
                       PROPERTIES LABELS tools)
endif()

# convert and datum over whole files, byte for byte against kept results.
if(TARGET zopgeo_tool)
  add_test(NAME tools.stream_commands
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/stream_commands.sh ${PROJECT_BINARY_DIR}/tools/zopgeo/zopgeo)
  set_tests_properties(tools.stream_commands PROPERTIES LABELS tools)
endif()
