# A Debian package of the installed tree (library, headers, CMake package
# config, pkg-config file and, when built, the zopgeo tool), built by
# `make package` or `cpack` in the build directory.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zopgeo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Geographic library: geodesy, geographic database, calibrated maps, landmarks")
set(CPACK_PACKAGE_CONTACT "zopgeo developers <zopgeo@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
# The library is static: a program built against it links the image and
# font libraries itself, so their development packages come along.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libjpeg62-turbo-dev | libjpeg-dev, libpng-dev, libfreetype-dev, libfontconfig-dev, libfribidi-dev")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
include(CPack)
