# Install rules: the app to FHS paths below CMAKE_INSTALL_PREFIX (bin/, libexec/quillfen,
# share/quillfen/assets, the desktop entries, MIME types, icons, AppStream data, man page,
# completion, licence and changelog).
#
#   cmake --install build --prefix /some/root/usr
#
# The programs find each other and the assets from their own location, so the installed tree
# works wherever the prefix is.
include(GNUInstallDirs)

set(QF_APP_ID "io.quillfen.installer" CACHE INTERNAL "Reverse-DNS id of the app's desktop entry, icon and metadata")
set(QF_PROJECT_URL "https://quillfen.example" CACHE STRING "Home page named in the package and the AppStream data")
set(QF_SCREENSHOT_URL "${QF_PROJECT_URL}/screenshots" CACHE STRING
    "Where docs/screenshots/ is published; the AppStream data links its pictures from there")
# Bumped together with the project version.
set(QF_RELEASE_DATE "2026-12-24")

set(qf_pkg ${CMAKE_SOURCE_DIR}/packaging)
set(qf_data ${CMAKE_INSTALL_DATADIR})

install(TARGETS quillfen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The window and the headless host, which only the front runs (see src/app/Frontend.cpp).
install(TARGETS quillfen-app RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/quillfen)
# A stripped install (CPack's) also drops the compilers' names in .comment, as Debian's strip does.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program \"${CMAKE_INSTALL_BINDIR}/quillfen\" \"${CMAKE_INSTALL_LIBEXECDIR}/quillfen/quillfen-app\")
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()")
endif()

# The app's assets, each named here: the staged folder in the build tree is also the build folder
# of assets/, where every generator leaves files of its own. The pictures' and icons' scripts
# are sources, not assets.
set(qf_assets_src ${CMAKE_SOURCE_DIR}/assets)
set(qf_assets_dst ${qf_data}/quillfen/assets)
install(FILES ${qf_assets_src}/scene.json ${qf_assets_src}/phrases.csv DESTINATION ${qf_assets_dst})
install(DIRECTORY ${qf_assets_src}/pictures DESTINATION ${qf_assets_dst} FILES_MATCHING PATTERN "*.png")
install(DIRECTORY ${qf_assets_src}/sounds DESTINATION ${qf_assets_dst} FILES_MATCHING PATTERN "*.wav")
install(FILES ${qf_assets_src}/icons/quillfen.png DESTINATION ${qf_assets_dst}/icons)
get_property(qf_pack_archives GLOBAL PROPERTY QF_PACK_ARCHIVES)
install(FILES ${qf_pack_archives} DESTINATION ${qf_assets_dst}/addons)

install(FILES ${qf_pkg}/desktop/${QF_APP_ID}.desktop ${qf_pkg}/desktop/${QF_APP_ID}.import.desktop
  DESTINATION ${qf_data}/applications)
# Debian's shared-mime-info trigger rebuilds the MIME database from this folder.
install(FILES ${qf_pkg}/mime/quillfen-addons.xml
  DESTINATION ${qf_data}/mime/packages RENAME ${QF_APP_ID}.xml)

foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/hicolor/${size}x${size}.png
    DESTINATION ${qf_data}/icons/hicolor/${size}x${size}/apps RENAME ${QF_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/quillfen.svg
  DESTINATION ${qf_data}/icons/hicolor/scalable/apps RENAME ${QF_APP_ID}.svg)

configure_file(${qf_pkg}/metainfo/${QF_APP_ID}.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/packaging/${QF_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${QF_APP_ID}.metainfo.xml DESTINATION ${qf_data}/metainfo)

# What the install needs built; `cmake --build build --target qf_installable` builds no tests.
add_custom_target(qf_installable)
add_dependencies(qf_installable quillfen qf_assets)
if(TARGET qf_packs)
  add_dependencies(qf_installable qf_packs)
endif()

# The man page and the Debian changelog, compressed without a time stamp (so the package is
# reproducible), as Debian ships them; the licence in the Debian copyright format.
find_program(QF_GZIP gzip REQUIRED)
function(qf_install_gzipped source destination name)
  set(gz ${CMAKE_BINARY_DIR}/packaging/${name})
  add_custom_command(OUTPUT ${gz}
    COMMAND ${QF_GZIP} -9nc ${source} > ${gz}
    DEPENDS ${source}
    COMMENT "Compressing ${name}")
  string(MAKE_C_IDENTIFIER "qf_gz_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${gz})
  add_dependencies(qf_installable ${target})
  install(FILES ${gz} DESTINATION ${destination})
endfunction()
qf_install_gzipped(${qf_pkg}/man/quillfen.1 ${CMAKE_INSTALL_MANDIR}/man1 quillfen.1.gz)
qf_install_gzipped(${qf_pkg}/debian/changelog ${CMAKE_INSTALL_DOCDIR} changelog.Debian.gz)
install(FILES ${qf_pkg}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Each override there says on the line above it why the tag does not apply.
install(FILES ${qf_pkg}/debian/lintian-overrides DESTINATION ${qf_data}/lintian/overrides RENAME quillfen)

install(FILES ${qf_pkg}/completion/quillfen.bash
  DESTINATION ${qf_data}/bash-completion/completions RENAME quillfen)

if(QF_BUILD_TESTS)
  # Installs into a folder of the build tree and runs the app from there.
  add_test(NAME install_tree
    COMMAND ${CMAKE_COMMAND} -DINSTALL_FROM=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_BINARY_DIR}/packaging/install-test/usr
            -DSOURCE=${CMAKE_SOURCE_DIR} -DWORK=${CMAKE_BINARY_DIR}/packaging/install-test/run
            -P ${qf_pkg}/CheckInstall.cmake)
  set_tests_properties(install_tree PROPERTIES TIMEOUT 120)
endif()
