# Prints the example motif twice through tvrk and checks the two pages:
#   cmake -DTVRK=<tvrk> -DSOURCE=<repository root> -DOUT=<folder> -DFORMAT=pdf|png -P PrintTwoPages.cmake
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(
  COMMAND "${TVRK}" --out-dir "${OUT}" --print-format "${FORMAT}" script examples/print/print-two-pages.json
  WORKING_DIRECTORY "${SOURCE}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tvrk answered ${status}")
endif()
file(GLOB pages RELATIVE "${OUT}" "${OUT}/*")
list(SORT pages)
if(NOT pages STREQUAL "example-motif-print-001.${FORMAT};example-motif-print-002.${FORMAT}")
  message(FATAL_ERROR "pages: ${pages}")
endif()
foreach(page IN LISTS pages)
  if(FORMAT STREQUAL "pdf")
    # 256 x 192 pixels at 150 ppi.
    file(STRINGS "${OUT}/${page}" box REGEX "/MediaBox")
    if(NOT box MATCHES "/MediaBox \\[ 0 0 122\\.88 92\\.16 \\]")
      message(FATAL_ERROR "${page}: ${box}")
    endif()
  else()
    # The PNG header's width and height, and pHYs of 150 ppi (5906 pixels a metre).
    file(READ "${OUT}/${page}" header LIMIT 80 HEX)
    if(NOT header MATCHES "^89504e470d0a1a0a0000000d4948445200000100000000c0")
      message(FATAL_ERROR "${page}: ${header}")
    endif()
    file(READ "${OUT}/${page}" all HEX)
    if(NOT all MATCHES "70485973000017120000171201")
      message(FATAL_ERROR "${page}: no pHYs of 150 ppi")
    endif()
  endif()
endforeach()
