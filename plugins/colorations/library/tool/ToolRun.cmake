# run(COMMAND...): runs the built tool and fails the script with its output when it does
# not exit 0; the output is left in ${output}.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${status}): ${output}${errors}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()
