# Runs a check that must fail and must name what it found.
#   cmake -DCOMMAND=<cmd;args...> -DEXPECT=<text;text...> -P ExpectFailure.cmake
# Passes when the command exits with a status other than 0 and its output holds every text of
# EXPECT; prints the output either way.
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
message("${_out}${_err}")
if(_rc EQUAL 0)
  message(FATAL_ERROR "the check passed, but it had to fail")
endif()
foreach(_text IN LISTS EXPECT)
  string(FIND "${_out}${_err}" "${_text}" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "the check's output lacks: ${_text}")
  endif()
endforeach()
