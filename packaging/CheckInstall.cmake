# Checks an installed tree (from `cmake --install` or an unpacked .deb) as a user's machine would
# see it, then runs one whole-flow script with the installed binary in throwaway folders.
#   cmake -DPREFIX=root/usr -DSOURCE=repo -DWORK=dir [-DSCRIPT=file] [-DREQUIRE_VALIDATORS=ON]
#         [-DINSTALL_FROM=build] -P CheckInstall.cmake
# With INSTALL_FROM, the build folder is first installed afresh into PREFIX.
# Without REQUIRE_VALIDATORS, desktop-file-validate and appstreamcli are used when present.
foreach(var PREFIX SOURCE WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckInstall: ${var} is not set")
  endif()
endforeach()
if(NOT SCRIPT)
  set(SCRIPT ${SOURCE}/tests/scenarios/manual_install.txt)
endif()
if(INSTALL_FROM)
  file(REMOVE_RECURSE ${PREFIX})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${INSTALL_FROM} --prefix ${PREFIX}
    OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install ${INSTALL_FROM} failed:\n${err}")
  endif()
endif()
set(id io.quillfen.installer)
set(share ${PREFIX}/share)
set(failures "")
macro(fail text)
  string(APPEND failures "  ${text}\n")
endmacro()

# Files a desktop, a package manager and the app itself look for.
set(required bin/quillfen libexec/quillfen/quillfen-app
    share/quillfen/assets/scene.json share/quillfen/assets/phrases.csv share/quillfen/assets/icons/quillfen.png
    share/doc/quillfen/copyright share/doc/quillfen/changelog.Debian.gz
    share/applications/${id}.desktop share/applications/${id}.import.desktop
    share/mime/packages/${id}.xml share/metainfo/${id}.metainfo.xml
    share/icons/hicolor/scalable/apps/${id}.svg)
foreach(size 16 24 32 48 64 128 256 512)
  list(APPEND required share/icons/hicolor/${size}x${size}/apps/${id}.png)
endforeach()
foreach(f ${required})
  if(NOT EXISTS ${PREFIX}/${f})
    fail("missing ${f}")
  endif()
endforeach()
file(GLOB addons ${share}/quillfen/assets/addons/*.mc*)
if(NOT addons)
  fail("no built add-on archives in share/quillfen/assets/addons")
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES true RELATIVE ${share}/quillfen ${share}/quillfen/*)
foreach(f ${installed})
  if(f MATCHES "(^|/)(CMakeFiles|[^/]*\\.cmake|[^/]*\\.py|Makefile)$")
    fail("build leftover installed: share/quillfen/${f}")
  endif()
endforeach()

# A PNG's width and height are the first two words of its IHDR chunk, at byte 16.
foreach(size 16 24 32 48 64 128 256 512)
  set(png ${share}/icons/hicolor/${size}x${size}/apps/${id}.png)
  if(EXISTS ${png})
    file(READ ${png} head LIMIT 24 HEX)
    string(SUBSTRING "${head}" 32 16 dims)
    string(SUBSTRING "${dims}" 0 8 wh)
    string(SUBSTRING "${dims}" 8 8 hh)
    math(EXPR w "0x${wh}")
    math(EXPR h "0x${hh}")
    if(NOT w EQUAL size OR NOT h EQUAL size)
      fail("${size}x${size} icon is ${w}x${h}")
    endif()
  endif()
endforeach()

# The entries must name what is installed: the icon, the binary, every declared file type.
function(entry_value file key out)
  file(STRINGS ${file} line REGEX "^${key}=")
  string(REGEX REPLACE "^${key}=" "" line "${line}")
  string(REPLACE "\\;" ";" line "${line}")
  set(${out} "${line}" PARENT_SCOPE)
endfunction()
foreach(entry ${id}.desktop ${id}.import.desktop)
  set(file ${share}/applications/${entry})
  if(EXISTS ${file})
    entry_value(${file} Icon icon)
    if(NOT icon STREQUAL id)
      fail("${entry}: Icon=${icon}, expected ${id}")
    endif()
    entry_value(${file} Exec exec)
    string(REGEX MATCH "^[^ ]+" program "${exec}")
    if(NOT program STREQUAL "quillfen")
      fail("${entry}: Exec starts with '${program}', not the installed quillfen")
    endif()
  endif()
endforeach()
set(import ${share}/applications/${id}.import.desktop)
if(EXISTS ${import} AND EXISTS ${share}/mime/packages/${id}.xml)
  entry_value(${import} Exec exec)
  if(NOT exec MATCHES "^quillfen import .*%F$")
    fail("${id}.import.desktop: Exec=${exec} does not import the opened files")
  endif()
  entry_value(${import} MimeType handled)
  file(STRINGS ${share}/mime/packages/${id}.xml declared REGEX "<mime-type type=")
  foreach(line ${declared})
    string(REGEX REPLACE ".*type=\"([^\"]+)\".*" "\\1" type "${line}")
    if(NOT ";${handled};" MATCHES ";${type};")
      fail("${id}.import.desktop does not handle ${type}")
    endif()
  endforeach()
endif()

# The AppStream data shows the pictures that scripts/screenshots keeps in docs/screenshots.
set(metainfo ${share}/metainfo/${id}.metainfo.xml)
if(EXISTS ${metainfo})
  file(STRINGS ${metainfo} images REGEX "<image>")
  if(NOT images)
    fail("${id}.metainfo.xml shows no screenshots")
  endif()
  foreach(line ${images})
    string(REGEX REPLACE ".*/([^/<]+)</image>.*" "\\1" picture "${line}")
    if(NOT EXISTS ${SOURCE}/docs/screenshots/${picture})
      fail("${id}.metainfo.xml shows ${picture}, which is not in docs/screenshots")
    endif()
  endforeach()
endif()

# The distribution's own validators.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
foreach(tool DESKTOP_FILE_VALIDATE APPSTREAMCLI)
  if(NOT ${tool} AND REQUIRE_VALIDATORS)
    fail("${tool} is not installed (scripts/install-deps --package)")
  endif()
endforeach()
if(DESKTOP_FILE_VALIDATE)
  foreach(entry ${id}.desktop ${id}.import.desktop)
    if(EXISTS ${share}/applications/${entry})
      execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${share}/applications/${entry}
        OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
      # Hints are suggestions; warnings and errors are what distributions reject.
      if(NOT status EQUAL 0 OR out MATCHES "(error|warning): ")
        fail("desktop-file-validate ${entry}:\n${out}")
      endif()
    endif()
  endforeach()
endif()
if(APPSTREAMCLI AND EXISTS ${share}/metainfo/${id}.metainfo.xml)
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --no-color ${share}/metainfo/${id}.metainfo.xml
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    fail("appstreamcli validate:\n${out}")
  endif()
endif()

# One whole flow with the installed binary, which has to find its assets from where it is.
if(EXISTS ${PREFIX}/bin/quillfen)
  file(REMOVE_RECURSE ${WORK})
  set(game ${WORK}/game/com.mojang)
  file(MAKE_DIRECTORY ${WORK}/data ${game} ${WORK}/shots)
  execute_process(
    COMMAND ${PREFIX}/bin/quillfen --headless --script ${SCRIPT} --data-dir ${WORK}/data
            --game-dir ${game} --screenshots ${WORK}/shots --log-level warning
    WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status TIMEOUT 120)
  file(GLOB packs ${game}/*_packs/* ${game}/minecraftWorlds/*)
  if(NOT status EQUAL 0)
    fail("the installed binary failed the script (exit status ${status}):\n${out}")
  elseif(out MATCHES "\\] error ")
    fail("the installed binary logged an error:\n${out}")
  elseif(NOT packs)
    fail("the script finished but nothing was installed into ${game}")
  endif()
endif()

# What the file manager does with an add-on: run the import entry's command on it, with the
# installed quillfen first on PATH and a game folder where the default lookup finds it. No
# display or session bus, so a desktop message cannot wait for a click.
set(import_entry ${share}/applications/${id}.import.desktop)
file(GLOB packed ${share}/quillfen/assets/addons/*.mcpack)
if(EXISTS ${PREFIX}/bin/quillfen AND EXISTS ${import_entry} AND packed)
  list(GET packed 0 packed)
  entry_value(${import_entry} Exec exec)
  separate_arguments(command UNIX_COMMAND "${exec}")
  list(TRANSFORM command REPLACE "^%F$" "${packed}")
  set(xdg ${WORK}/xdg)
  file(MAKE_DIRECTORY ${xdg}/mcpelauncher/games/com.mojang)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=DBUS_SESSION_BUS_ADDRESS
            "PATH=${PREFIX}/bin:$ENV{PATH}" XDG_DATA_HOME=${xdg} HOME=${WORK} ${command}
    WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status TIMEOUT 60)
  file(GLOB imported ${xdg}/mcpelauncher/games/com.mojang/*_packs/*)
  if(NOT status EQUAL 0 OR NOT imported)
    string(JOIN " " shown ${command})
    fail("the import entry's command (${shown}) did not import ${packed} (exit status ${status}):\n${out}")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "The installed tree in ${PREFIX} has problems:\n${failures}")
endif()
message(STATUS "The installed tree in ${PREFIX} is complete and works")
