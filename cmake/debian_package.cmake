# `make package`: a Debian package of what `make install` installs, for
# /usr, its library dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quib)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ZX Spectrum emulator")
set(CPACK_PACKAGE_DESCRIPTION
    "quib emulates the ZX Spectrum 48K, +, 128, +2, +2A and +3, and the 128 with Pentagon timing. It opens tapes, snapshots, screen pictures and +3 disk images.")
set(CPACK_PACKAGE_CONTACT "quib maintainers <maintainers@quib.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop and file-type caches follow the installed files through the
# triggers of desktop-file-utils and shared-mime-info, when they are there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme")
include(CPack)
