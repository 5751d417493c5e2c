# Search, nearest colour, colour sort and conversion by the built tool on a library made
# from the example book.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

include("${CMAKE_CURRENT_LIST_DIR}/ToolRun.cmake")

function(expect text)
  if(NOT output MATCHES "${text}")
    message(FATAL_ERROR "expected ${text} in: ${output}")
  endif()
endfunction()

set(lib "${OUT}/studio.vdb")
run("${COLORLIB}" import "${SOURCE}/examples/colorations/books/studio-rgb.csv" "${lib}")

# The orange 250,130,10 is nearest to Saffron (240,180,30) and to nothing else.
run("${COLORLIB}" nearest "${lib}" --rgb 250,130,10)
if(NOT output STREQUAL "4\tSaffron\n")
  message(FATAL_ERROR "nearest to 250,130,10: ${output}")
endif()

run("${COLORLIB}" search "${lib}" --field Name --value sage)
if(NOT output STREQUAL "6\tSage\n")
  message(FATAL_ERROR "search for sage: ${output}")
endif()
run("${COLORLIB}" search "${lib}" --field Name --value "Ink%" --partial)
expect("14\tInk%100\n15\tInk%75\n16\tInk%50\n17\tInk%25\n18\tInk%0\n")

# By hue, then saturation, then brightness: the two whites (hue and saturation 0) first
# in record order, Poppy red (hue 251) last, and the codes are 1 to 18.
run("${COLORLIB}" sort "${lib}" --by colour --mode 2)
run("${COLORLIB}" info "${lib}" --json)
expect("\"Name\":\"Paper white\",\"__Code\":1,")
expect("\"Name\":\"Ink%0\",\"__Code\":2,")
expect("\"Name\":\"Poppy red\",\"__Code\":18,")
foreach(code RANGE 1 18)
  string(REGEX MATCHALL "\"__Code\":${code}," hits "${output}")
  list(LENGTH hits n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "code ${code} is held by ${n} records: ${output}")
  endif()
endforeach()

run("${COLORLIB}" convert "${lib}" --field Color --space cmyk)
expect("convert: 0")
run("${COLORLIB}" info "${lib}")
expect("\"Color\\|CMYK \" type 102")
expect("records: 18\n")
