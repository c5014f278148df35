# The installed library, its CMake package config and its pkg-config file.
# (Not in sanitizer builds: the consumer is an ordinary program.)
if(NOT ZOP_SANITIZE)
  add_test(NAME install.consumer
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(install.consumer PROPERTIES LABELS install TIMEOUT 600)
endif()
