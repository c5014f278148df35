# The installed library, its CMake package config and its pkg-config file;
# the library embedded into another project's build; its Debian package.
# (Not in sanitizer builds: the consumer is an ordinary program.)
if(NOT ZOP_SANITIZE)
  add_test(NAME install.consumer
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(install.consumer PROPERTIES LABELS install TIMEOUT 600)

  # Each builds the whole library in a tree of its own: one at a time.
  foreach(mode IN ITEMS subdirectory fetchcontent)
    add_test(NAME install.embed_${mode}
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/embed_test.sh ${mode} ${PROJECT_SOURCE_DIR}
              ${PROJECT_BINARY_DIR}/embed-${mode} "${CMAKE_CXX_COMPILER_LAUNCHER}")
    set_tests_properties(install.embed_${mode} PROPERTIES LABELS install TIMEOUT 1800
                         RESOURCE_LOCK zop_embedded_build)
  endforeach()

  find_program(ZOP_DPKG_DEB dpkg-deb)
  if(ZOP_DPKG_DEB)
    add_test(NAME install.debian_package
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/package_test.sh ${PROJECT_BINARY_DIR})
    set_tests_properties(install.debian_package PROPERTIES LABELS install TIMEOUT 600)
  endif()
endif()
