#pragma once
// The tool's commands that bring colours into and out of libraries:
//   import BOOK LIB.vdb [--append] [--space rgb|cmyk|lab|...] [--depth 8|16|32]
//   export LIB.vdb BOOK
//   swatch FILE.aco LIB.vdb
// Each prints "<command>: <result code>" and answers 0, or 1 when the code is not 0. An
// import into an existing library runs in one transaction of the database kit, which a
// failure rolls back; a new library is put in place only when complete, and never over
// one another program made meanwhile (-48).

#include <cstdint>
#include <string>
#include <vector>

// The space index of "rgb", "hsb", "cmyk", "lab", "gray", "hsl" or "xyz", else -1; the
// depth of "8", "16" or "32", else -1.
int32_t LibrarySpaceFromName(const std::string& name);
int32_t LibraryDepthFromText(const std::string& text);

// The exit status, or -1 when the command is not one of these or its arguments are wrong.
int RunTransferCommand(const std::string& command, const std::vector<std::string>& args, std::string& out,
                       std::string& err);
