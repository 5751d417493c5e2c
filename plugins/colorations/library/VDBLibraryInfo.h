#pragma once
// What a library holds, as text: its properties, its fields and every record's values.
// The command-line tool prints it, and the fuzz target reads every library through it.

#include "plugins/colorations/library/VDBLibrary.h"

#include <string>

// The library's description: properties (the password only as "set" or "none"),
// fields (index, name, type code, kit type, value size) and records. With json, one
// JSON object: "properties", "fields" and "records" (an object per record keyed by
// field name: colours, gradients and binary values as lower-case hex of their buffer
// form, numbers as numbers, texts and dates as strings, and -50 for a value that
// cannot be read in its field's form).
std::string DescribeLibrary(const VDBDatabaseRef& database, bool json);

// "new" and "info" of the tool: arguments after the program name; output and errors
// go to the streams; the answer is the exit status.
int RunColorLibCommand(int argc, char** argv, std::string& out, std::string& err);
