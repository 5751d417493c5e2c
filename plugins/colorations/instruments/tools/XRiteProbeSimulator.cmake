# xrite_probe against the pseudo-terminal instrument, as the README shows it:
#   cmake -DSIMULATOR=<serial_simulator> -DPROBE=<xrite_probe> -P XRiteProbeSimulator.cmake
# A reading is printed with exit 0; a reply that holds none gives no reading and exit 1.
execute_process(
  COMMAND "${SIMULATOR}" --delay 500 --reply "SP 0001 L 50 a 3 b -12" -- "${PROBE}" --port COM1 --timeout 10
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "L 50.00 a 3.00 b -12.00\n")
  message(FATAL_ERROR "reading: status ${status}, output \"${out}\", errors \"${err}\"")
endif()
execute_process(
  COMMAND "${SIMULATOR}" --delay 200 --reply "ERR 12" -- "${PROBE}" --port COM1 --timeout 3
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT out STREQUAL "" OR NOT err MATCHES "no reading")
  message(FATAL_ERROR "no reading: status ${status}, output \"${out}\", errors \"${err}\"")
endif()
