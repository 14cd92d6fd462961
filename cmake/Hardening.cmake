# QF_HARDENING: compile and link with the distribution's hardening flags, as a Debian package
# build does (fortified functions, stack protector, relro and bind-now, PIE), taken from
# dpkg-buildflags with every hardening feature on. The package build (preset "package") sets
# it; optimisation and debug levels stay those of the build type.
option(QF_HARDENING "Build with the hardening flags of dpkg-buildflags (the Debian package build)" OFF)
if(NOT QF_HARDENING)
  return()
endif()
find_program(QF_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
set(ENV{DEB_BUILD_MAINT_OPTIONS} "hardening=+all")
foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
  # Run in the source folder: its file-prefix map then makes the build paths relative.
  execute_process(COMMAND ${QF_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*)$")
  set(qf_${kind} ${flags})
endforeach()
foreach(required -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
  if(NOT required IN_LIST qf_CPPFLAGS AND NOT required IN_LIST qf_CXXFLAGS)
    message(FATAL_ERROR "dpkg-buildflags gives no ${required}: ${qf_CPPFLAGS} ${qf_CXXFLAGS}")
  endif()
endforeach()
add_compile_options(${qf_CPPFLAGS} "$<$<COMPILE_LANGUAGE:C>:${qf_CFLAGS}>" "$<$<COMPILE_LANGUAGE:CXX>:${qf_CXXFLAGS}>")
add_link_options(${qf_LDFLAGS})
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
message(STATUS "Hardening flags: ${qf_CPPFLAGS} ${qf_CXXFLAGS} ${qf_LDFLAGS}")
