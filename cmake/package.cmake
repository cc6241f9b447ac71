# The Debian package, made by CPack from the install rules of cmake/install.cmake:
#
#   cmake --build build --target package       (or: cd build && cpack)
#   sudo apt install ./build/vantor-t518_<version>_<arch>.deb
#
# It installs under /usr, so that the udev rule lands in /usr/lib/udev/rules.d where udev reads
# it, and the program finds its data in /usr/share/vantor-t518. The binaries are stripped and the
# package's dependencies are worked out from the libraries they link (dpkg-shlibdeps, from the
# Debian package dpkg-dev). Included after cmake/install.cmake.

set(VANTOR_PACKAGE_MAINTAINER "VANTOR T518 driver for Linux maintainers <maintainers@vantor-t518.invalid>"
    CACHE STRING "The Maintainer field of the Debian package: Name <address>")
# The Debian revision of the package; a new one for each package made of one upstream version.
set(VANTOR_PACKAGE_REVISION 1 CACHE STRING "The Debian revision of the package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VANTOR_INSTALL_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "VANTOR T518 driver for Linux")
set(CPACK_PACKAGE_CONTACT ${VANTOR_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration utility for the VANTOR T518 gaming mouse")
# Each line becomes one line of the extended description (80 columns at most); CPack indents
# them as dpkg wants.
set(CPACK_PACKAGE_DESCRIPTION
    "Sets up the VANTOR T518 gaming mouse and its mouse pad over USB HID: DPI\n"
    "stages, report rate, button assignments, macros, recoil patterns and\n"
    "lighting. The desktop program keeps profiles per device and stays in the\n"
    "tray. vantorctl reads profiles from the command line and hid-describe\n"
    "decodes HID report descriptors. A udev rule lets the user at the seat open\n"
    "the devices without root.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Folders the install rules create go into the package as 0755 whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_PACKAGE_NAME ${VANTOR_INSTALL_NAME})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VANTOR_PACKAGE_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VANTOR_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries: the Noto faces that the installed Font/ links to (cmake/install.cmake).
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-noto-core)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# /usr/share/doc/<package>: the copyright file and the Debian changelog, compressed as Debian
# policy asks (gzip -9n: no name, no time stamp, so that the same sources give the same bytes).
set(_vantor_doc_dir ${CMAKE_BINARY_DIR}/package-doc)
string(TIMESTAMP VANTOR_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(VANTOR_PACKAGE_VERSION "${PROJECT_VERSION}-${VANTOR_PACKAGE_REVISION}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/changelog.in ${_vantor_doc_dir}/changelog.Debian @ONLY)
find_program(VANTOR_GZIP gzip REQUIRED)
execute_process(COMMAND ${VANTOR_GZIP} -9nf ${_vantor_doc_dir}/changelog.Debian
                RESULT_VARIABLE _vantor_gzip_result)
if(NOT _vantor_gzip_result EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${_vantor_doc_dir}/changelog.Debian")
endif()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright ${_vantor_doc_dir}/changelog.Debian.gz
        DESTINATION share/doc/${VANTOR_INSTALL_NAME})

include(CPack)
