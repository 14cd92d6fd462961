# Runs one or more scripts against the app's own scene in fresh data and game folders.
#   cmake -DAPP=... -DWORK=dir -DSCRIPTS="a.txt;b.txt" [-DARGS="--ads;nofill"] [-DLOG_LEVEL=info]
#         [-DNO_GAME=ON] [-DGAME_FILES="behavior_packs;..."] [-DEXPECT_DIRS="resource_packs/X;..."]
#         [-DEXPECT_LOG="regex;..."] [-DGAME_FIXTURE=folder] [-DCOPY_FILES="file;..."]
#         [-DMAKE_DIRS="dir;..."] [-DDEFAULT_GAME_DIR=ON] [-DEXPECT_GONE="resource_packs/X;..."]
#         -P RunScenario.cmake
# GAME_FILES are empty files made below the game folder first (a file where the game keeps a
# folder makes an install fail). GAME_FIXTURE is a folder whose contents are copied into the game
# folder; COPY_FILES are copied into WORK and MAKE_DIRS made below it, for scripts, which run in
# WORK and may name them by relative paths. DEFAULT_GAME_DIR gives no --game-dir: the app looks
# where it would for a user, below a HOME and XDG_DATA_HOME of WORK's own. Scripts run in order and share the folders (a later one sees what an earlier one stored). The
# run fails when a script fails, when the log holds an error line, when a folder named in
# EXPECT_DIRS is missing below the game folder, or when a regex of EXPECT_LOG matches no line.
foreach(var APP WORK SCRIPTS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RunScenario: ${var} is not set")
  endif()
endforeach()
if(NOT LOG_LEVEL)
  set(LOG_LEVEL warning)
endif()

file(REMOVE_RECURSE ${WORK})
set(data ${WORK}/data)
set(game ${WORK}/game/com.mojang)
file(MAKE_DIRECTORY ${data} ${WORK}/shots)
if(NOT NO_GAME)
  file(MAKE_DIRECTORY ${game})
endif()
foreach(f ${GAME_FILES})
  file(WRITE ${game}/${f} "")
endforeach()
if(GAME_FIXTURE)
  file(COPY ${GAME_FIXTURE}/ DESTINATION ${game})
endif()
foreach(f ${COPY_FILES})
  file(COPY ${f} DESTINATION ${WORK})
endforeach()
foreach(d ${MAKE_DIRS})
  file(MAKE_DIRECTORY ${WORK}/${d})
endforeach()
set(game_args --game-dir ${game})
set(env)
if(DEFAULT_GAME_DIR)
  set(game_args)
  file(MAKE_DIRECTORY ${WORK}/home/.local/share)
  set(env ${CMAKE_COMMAND} -E env HOME=${WORK}/home XDG_DATA_HOME=${WORK}/home/.local/share)
endif()

set(log "")
foreach(script ${SCRIPTS})
  execute_process(
    COMMAND ${env} ${APP} --headless --script ${script} --data-dir ${data} ${game_args}
            --screenshots ${WORK}/shots --log-level ${LOG_LEVEL} ${ARGS}
    WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status
    TIMEOUT 60)
  message("${script}:\n${out}")
  string(APPEND log "${out}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${script} failed (exit status ${status})")
  endif()
endforeach()

string(REGEX MATCH "\\] error [^\n]*" error_line "${log}")
if(error_line)
  message(FATAL_ERROR "the log holds an error: ${error_line}")
endif()
foreach(dir ${EXPECT_DIRS})
  if(NOT IS_DIRECTORY "${game}/${dir}")
    message(FATAL_ERROR "expected the folder ${game}/${dir} after the run")
  endif()
endforeach()
foreach(dir ${EXPECT_GONE})
  if(EXISTS "${game}/${dir}")
    message(FATAL_ERROR "expected ${game}/${dir} to be gone after the run")
  endif()
endforeach()
foreach(pattern ${EXPECT_LOG})
  if(NOT log MATCHES "${pattern}")
    message(FATAL_ERROR "no log line matches: ${pattern}")
  endif()
endforeach()
