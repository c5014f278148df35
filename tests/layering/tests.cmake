# The layering of the tree: the unit graph is acyclic and every include of
# the library, the tests and the tools stays inside it.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  get_property(_zop_units GLOBAL PROPERTY ZOP_ALL_UNITS)
  set(_zop_unit_lines "")
  foreach(_zop_unit IN LISTS _zop_units)
    zop_unit_name(${_zop_unit} _zop_target)
    get_property(_zop_deps GLOBAL PROPERTY ZOP_DEPS_${_zop_target})
    list(JOIN _zop_deps " " _zop_deps_text)
    string(APPEND _zop_unit_lines "${_zop_unit} ${_zop_deps_text}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/zop_units.txt "${_zop_unit_lines}")
  add_test(NAME layering_includes
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_includes.py
                   ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/zop_units.txt)
  set_tests_properties(layering_includes PROPERTIES LABELS layering)
endif()
