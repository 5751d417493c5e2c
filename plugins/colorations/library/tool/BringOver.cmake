# The example book and swatch file brought over by the built tool: the book imported into
# a new library and exported again must give the expected book byte for byte; the swatch
# file's two swatches must be in the library with their names and Lab values.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

include("${CMAKE_CURRENT_LIST_DIR}/ToolRun.cmake")

run("${COLORLIB}" import "${SOURCE}/examples/colorations/books/studio-rgb.csv" "${OUT}/studio.vdb")
run("${COLORLIB}" export "${OUT}/studio.vdb" "${OUT}/studio.csv")
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}/studio.csv"
                "${SOURCE}/plugins/colorations/tests/data/books/studio-rgb.expected.csv" RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "the exported book differs from studio-rgb.expected.csv")
endif()

run("${COLORLIB}" swatch "${SOURCE}/examples/colorations/swatches/studio.aco" "${OUT}/swatches.vdb")
run("${COLORLIB}" info "${OUT}/swatches.vdb" --json)
# Lagoon: L 62.499 (the format keeps L in 16 bits), a 20, b -35.5 as three floats;
# Moss lacquer after it.
foreach(expected IN ITEMS "\"Color\\|Lab32\":\"6aff79420000a04100000ec2" "\"Name\":\"Lagoon\"" "\"Name\":\"Moss lacquer\"")
  if(NOT output MATCHES "${expected}")
    message(FATAL_ERROR "info --json lacks ${expected}: ${output}")
  endif()
endforeach()
