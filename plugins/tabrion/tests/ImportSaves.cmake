# tvrk import with --save-created, then tvrk info on the saved document: one spot channel
# per used palette colour (eight in the example).
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${TVRK}" --plugins "${PLUGINS}" import "${FILE}" --save-created "${OUT}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "import failed (${status}): ${out}${err}")
endif()
execute_process(COMMAND "${TVRK}" info "${OUT}/palette.psd" RESULT_VARIABLE status OUTPUT_VARIABLE info)
if(NOT status EQUAL 0 OR NOT info MATCHES "multichannel 8-bit, 96 x 64" OR NOT info MATCHES "Channel 8\" spot"
   OR info MATCHES "Channel 9")
  message(FATAL_ERROR "the saved document is not the import's: ${info}")
endif()
