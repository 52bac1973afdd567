# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The Debian package: `cpack -G DEB` in the build folder writes prismora_<version>_<arch>.deb.
set(PRISMORA_PACKAGE_MAINTAINER "prismora developers <maintainers@prismora.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME prismora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ever-changing symmetric rosettes on a persistent picture")
# Lines of at most 80 columns, as Debian's control files want them.
set(CPACK_PACKAGE_DESCRIPTION "prismora fills one maximised window with rosettes that never repeat:
figures with an even rotational symmetry of 6 to 14 segments, each segment
drawn twice as a mirrored pair, made of lines or circles in a random colour
and line style. A figure grows batch by batch; at the periods you pick, the
picture is cleared and a new figure begins. Menus and keys set the pace,
freeze and resume the animation, change the background and save the picture
as BMP, GIF, JPEG, TIFF or PNG.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PRISMORA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; Qt's plugins are loaded at run time, so name them here:
# the X11 platform plugin, and the TIFF writer.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-image-formats-plugins")
# Help > Website opens the manual in the desktop's browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
