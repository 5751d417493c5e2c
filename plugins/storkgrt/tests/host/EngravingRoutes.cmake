# tvrk's routes for engraving files, end to end: a save answered through the options
# dialog (under the display wrapper), the file read back without a display, and an
# unanswered save that writes nothing.
#   -DTVRK=... -DPLUGINS=... -DGUI=<display wrapper> -DIN=<document> -DOUT=<folder> -DEXT=grt -DSIZE="512 x 400"
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
set(ENV{ASAN_OPTIONS} "detect_stack_use_after_return=0:detect_leaks=0")
execute_process(COMMAND ${GUI} ${TVRK} --plugins ${PLUGINS} --dialogs none --answer 16001=1
                        convert ${IN} ${OUT}/saved.${EXT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${OUT}/saved.${EXT}")
  message(FATAL_ERROR "answered save failed (${rc}):\n${out}\n${err}")
endif()
unset(ENV{DISPLAY})
execute_process(COMMAND ${TVRK} --plugins ${PLUGINS} info ${OUT}/saved.${EXT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "${SIZE} pixels" OR NOT out MATCHES "Rapp 1: 32 bytes")
  message(FATAL_ERROR "the saved file does not read back (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND ${TVRK} --plugins ${PLUGINS} convert ${OUT}/saved.${EXT} ${OUT}/back.psd
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${OUT}/back.psd")
  message(FATAL_ERROR "converting the saved file failed (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND ${GUI} ${TVRK} --plugins ${PLUGINS} --dialogs none convert ${IN} ${OUT}/cancelled.${EXT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "-128" OR EXISTS "${OUT}/cancelled.${EXT}")
  message(FATAL_ERROR "an unanswered save should write nothing and end with 1 (-128), got ${rc}:\n${out}\n${err}")
endif()
file(REMOVE_RECURSE "${OUT}")
