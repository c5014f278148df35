# Files written by our BMP writer, decoded by an independent reader (Python's
# standard library) and compared with the pixels they were written from.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND AND TARGET test_platform_imagefiles)
  add_test(NAME platform_imagefiles_bmp_independent_decoder
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_bmp.py
                   $<TARGET_FILE:test_platform_imagefiles> ${CMAKE_BINARY_DIR}/bmp-samples-checked)  # apart from the gtest run's own
  set_tests_properties(platform_imagefiles_bmp_independent_decoder PROPERTIES LABELS platform_imagefiles)
endif()
