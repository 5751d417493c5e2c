#pragma once
// The one normal form of the names a library carries (its file name, its field names,
// its texts): UTF-8 in NFKC, so that a composed and a decomposed spelling, or a
// compatibility ligature and its letters, name the same thing wherever the name is
// shown or made into a file name.

#include <string>

// The text in NFKC; the empty text stays empty.
std::string CopyDatabaseName(const std::string& utf8);
