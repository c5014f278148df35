# Text where fontconfig knows no font at all: the faces found in the usual
# font directories stand in, so measuring and drawing still work.
if(TARGET test_platform_graphics)
  add_test(NAME platform_graphics_text_without_fontconfig_fonts
           COMMAND test_platform_graphics --gtest_filter=Text.*:Font.*)
  set_tests_properties(platform_graphics_text_without_fontconfig_fonts PROPERTIES
    ENVIRONMENT "FONTCONFIG_FILE=${CMAKE_CURRENT_LIST_DIR}/data/no-fonts.conf"
    LABELS platform_graphics)
endif()

# Files written by our BMP writer, decoded by an independent reader (Python's
# standard library) and compared with the pixels they were written from.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND AND TARGET test_platform_graphics)
  add_test(NAME platform_graphics_bmp_independent_decoder
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_bmp.py
                   $<TARGET_FILE:test_platform_graphics> ${PROJECT_BINARY_DIR}/bmp-samples-checked)  # apart from the gtest run's own
  set_tests_properties(platform_graphics_bmp_independent_decoder PROPERTIES LABELS platform_graphics)
endif()

# BMP files as image editors write them (ImageMagick: run-length encoded and
# others), read by our reader and compared with ImageMagick's own reading.
find_program(ZOP_IMAGEMAGICK_CONVERT NAMES convert-im6.q16 convert)
if(Python3_Interpreter_FOUND AND ZOP_IMAGEMAGICK_CONVERT AND TARGET test_platform_graphics)
  add_test(NAME platform_graphics_bmp_read_like_imagemagick
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_bmp_imagemagick.py
                   ${ZOP_IMAGEMAGICK_CONVERT} $<TARGET_FILE:test_platform_graphics>
                   ${PROJECT_BINARY_DIR}/bmp-imagemagick)
  set_tests_properties(platform_graphics_bmp_read_like_imagemagick PROPERTIES LABELS platform_graphics)
endif()

# The comparison above is the only registration of the ImageMagick check:
# the test program lists it only when the script gives it its files.
if(TARGET test_platform_graphics)
  add_test(NAME platform_graphics_bmp_oracle_only_through_its_script
           COMMAND sh -c "! \"$1\" --gtest_list_tests | grep -q BmpOracle" sh $<TARGET_FILE:test_platform_graphics>)
  set_tests_properties(platform_graphics_bmp_oracle_only_through_its_script PROPERTIES
    ENVIRONMENT "ZOP_BMP_ORACLE_DIR=" LABELS platform_graphics)
endif()
