# Writes a plug-in's string table: the framework's fragment, then the module's own
# files, into OUT (the module's "<name>.pkg/module.strings"). Later keys win when the
# table is read, so a module may give a framework number a text of its own.
#   cmake -DOUT=<file> -DFILES=<file|file...> -P ModuleStrings.cmake
string(REPLACE "|" ";" FILES "${FILES}")
set(_text "")
foreach(_file IN LISTS FILES)
  file(READ "${_file}" _part)
  string(APPEND _text "${_part}")
  if(NOT _part MATCHES "\n$")
    string(APPEND _text "\n")
  endif()
endforeach()
get_filename_component(_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${_dir}")
file(WRITE "${OUT}.part" "${_text}")
file(RENAME "${OUT}.part" "${OUT}")
