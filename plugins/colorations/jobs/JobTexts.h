#pragma once
// The number and name forms every writer of a job package shares. The job document is
// read by programs of their own, so its numbers never depend on the locale: a number is
// the shortest decimal text that reads back to the same double ("." as separator), a
// length that number, one blank and "point", an offset a length with exactly two
// decimals. Paths inside the document are relative to the package folder and use "\".

#include "libs/utilities/NString.h"

#include <cstdint>
#include <string>

std::string JobNumberText(double value);
std::string JobLengthText(double points);
std::string JobOffsetText(double points);
// "<folder name>\<file>": a file in the job-data folder (or below it) as the document names it.
std::string JobReference(const std::string& folderName, const std::string& file);
// The base name, "-" and the number in decimal ("Blue", 3: "Blue-3").
NString MakeNumberedName(const NString& base, int32_t number);
// The file name of a path without its last extension ("/a/A.B.xjb": "A.B").
std::string JobBaseName(const std::string& path);
// The last component of a path ("/a/A.B": "A.B").
std::string JobFileName(const std::string& path);
// The path with its last extension replaced ("A.B", "xml": "A.xml"; "A", "xml": "A.xml").
std::string JobWithExtension(const std::string& path, const std::string& extension);
