# Adds each named folder below BASE that has a CMakeLists.txt, so subsystems can be added one at a
# time without touching this file.
function(qf_add_subdirs base)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${base}/${dir}/CMakeLists.txt)
      add_subdirectory(${CMAKE_SOURCE_DIR}/${base}/${dir} ${CMAKE_BINARY_DIR}/${base}/${dir})
    endif()
  endforeach()
endfunction()

# qf_test(NAME SOURCES... LIBS ...): one GoogleTest program, its cases discovered when ctest runs.
function(qf_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QF_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QF_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTIES TIMEOUT 120)
endfunction()
