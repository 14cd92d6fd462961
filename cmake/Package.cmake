# The Debian package, made by CPack from the install rules:
#
#   cmake --build build --target qf_installable && (cd build && cpack -G DEB)
#
# Library dependencies come from dpkg-shlibdeps (dpkg-dev); what is opened at run time is listed
# by hand. No maintainer scripts: Debian's file triggers (desktop-file-utils,
# shared-mime-info, the hicolor icon cache) refresh the menus, MIME and icon caches.
set(QF_PACKAGE_MAINTAINER "The Quillfen developers <maintainers@quillfen.example>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillfen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quillfen developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "installer for add-on packs of the block-building game")
set(CPACK_PACKAGE_DESCRIPTION
"Quillfen carries a catalogue of add-on packs for the Bedrock edition of the
block-building game. Read a pack's description, check the game versions it
supports and install it into the game's data folder. It also imports add-on
files opened from the file manager (.mcpack, .mcaddon, .mcworld, .mctemplate).")
set(CPACK_PACKAGE_CONTACT ${QF_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)

# The Debian revision: packaging/debian/changelog names the same version, or lintian (and
# apt's changelog view) would tell another story than the package.
set(QF_DEBIAN_REVISION 1)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QF_DEBIAN_REVISION})
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/debian/changelog qf_changelog_head LIMIT_COUNT 1)
if(NOT qf_changelog_head MATCHES "^quillfen \\(${PROJECT_VERSION}-${QF_DEBIAN_REVISION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog begins with '${qf_changelog_head}'; "
                      "its first entry must be for ${PROJECT_VERSION}-${QF_DEBIAN_REVISION}")
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": no game is in it (Debian keeps that section for games, in /usr/games).
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QF_PROJECT_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts are opened at run time, and so are libcurl, SDL2_mixer and SDL2_image (when first
# used), which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dejavu-core, libcurl4 (>= 7.84), libsdl2-mixer-2.0-0 (>= 2.6), libsdl2-image-2.0-0 (>= 2.6)")
# The opener hands packs and links to xdg-open; without it those two actions report a failure.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")

# No source package: the repository is the source.
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
