#pragma once
// The tool's commands that search, sort and convert a library in place:
//   search LIB.vdb --field NAME --value TEXT [--partial]
//   nearest LIB.vdb --rgb R,G,B [--method 0..4]
//   sort LIB.vdb --by code|name|colour [--mode 1..4]
//   convert LIB.vdb --field NAME (--space S [--profile P] | --depth D | --toggle)
// search and nearest print the found records as "<code>\t<name>" lines (nearest marks
// them in "__Status", as the library browser does); sort and convert print
// "<command>: <result code>". Each answers 0, or 1 when the library cannot be opened or
// the result is not 0.

#include <string>
#include <vector>

// The exit status, or -1 when the command is not one of these or its arguments are wrong.
int RunOrderCommand(const std::string& command, const std::vector<std::string>& args, std::string& out,
                    std::string& err);
