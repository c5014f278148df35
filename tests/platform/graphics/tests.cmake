# Text where fontconfig knows no font at all: the faces found in the usual
# font directories stand in, so measuring and drawing still work.
if(TARGET test_platform_graphics)
  add_test(NAME platform_graphics_text_without_fontconfig_fonts
           COMMAND test_platform_graphics --gtest_filter=Text.*:Font.*)
  set_tests_properties(platform_graphics_text_without_fontconfig_fonts PROPERTIES
    ENVIRONMENT "FONTCONFIG_FILE=${CMAKE_CURRENT_LIST_DIR}/data/no-fonts.conf"
    LABELS platform_graphics)
endif()
