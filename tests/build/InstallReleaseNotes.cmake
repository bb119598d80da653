# Installs the build into a scratch prefix and checks that the release notes are there, beside
# where the program goes.
#   cmake -DBUILD_DIR=<dir> -DSOURCE_DIR=<dir> -DBINDIR=<bin> -DSCRATCH=<dir> -P InstallReleaseNotes.cmake
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${SCRATCH}
  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "install failed:\n${_out}")
endif()
set(_installed ${SCRATCH}/${BINDIR}/releasenotes.txt)
if(NOT EXISTS ${_installed})
  message(FATAL_ERROR "${_installed} was not installed:\n${_out}")
endif()
file(READ ${_installed} _got)
file(READ ${SOURCE_DIR}/releasenotes.txt _want)
file(REMOVE_RECURSE ${SCRATCH})
if(NOT _got STREQUAL _want)
  message(FATAL_ERROR "the installed release notes differ from the project's")
endif()
