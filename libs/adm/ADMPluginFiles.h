// The package folder of a plug-in: next to the plug-in file lies a folder
// named like the file with the extension "pkg" (the text after the last '.'
// of the whole path replaced; a path without '.' is used as it is). It holds
// "module.strings", the plug-in's numbered string table, and "images" with
// the plug-in's pictures.
//
// This is the floor of the plug-in files: the suites, lists and items record
// and look up through it; it knows no suite. The per-process tables are the
// basic suite's exported data (m_pluginFileSpec, m_pluginString), attached
// here once when the library loads.
#pragma once

#include "libs/adm/ADMExport.h"
#include "libs/adm/ADMRecords.h"
#include "platform/psapi/PSTypes.h"

#include <map>
#include <string>

class wxImage;

using ADMStringTable = std::map<std::string, std::string>;
using ADMPluginFileSpecs = std::map<SPPlugin*, SPPlatformFileSpecification>;
using ADMPluginStringTables = std::map<SPPlugin*, ADMStringTable>;

// The tables the records below go to; they must outlive every call.
void AttachPluginTables(ADMPluginFileSpecs& specs, ADMPluginStringTables& strings);
// Records the plug-in's file and reads its string table afresh (a missing
// strings file leaves the table empty).
void RecordPluginFile(SPPlugin* plugin, const SPPlatformFileSpecification& spec);
// The recorded file of the plug-in; all zero when none was recorded.
SPPlatformFileSpecification FindPluginFileSpec(SPPlugin* plugin);

// "<package folder>/images/<name>.<type>". Always true; the file is not tested.
JOVADM_API bool BuildPluginPicturePath(std::string& path, const SPPlatformFileSpecification& spec,
                                       const char* name, const char* type);
// "<package folder>/module.strings".
JOVADM_API std::string BuildModuleStringsPath(const SPPlatformFileSpecification& spec);

// Parses one line (or one piece of a long line) of a strings file: split at
// the first '='; in each part the value lies between the first and the last
// '"' (after a single '"' up to the end of the part; empty without one). An
// entry is stored when key and text are both non-empty; a later one replaces
// an earlier one. Answers whether an entry was stored.
JOVADM_API bool ParseModuleStringsLine(const std::string& line, ADMStringTable& table);
// Reads the strings file of the plug-in file into the table, line by line in
// pieces of at most 2047 bytes. Answers the negative system error number when
// the file cannot be read, -1 when no entry was stored, else 0.
JOVADM_API int LoadModuleStrings(const SPPlatformFileSpecification& spec, ADMStringTable& table);

// Loads the plug-in's picture "<name>.<type>" (decoded as PNG whatever the
// type says) scaled by the factors (each product truncated). False when the
// plug-in has no file specification or the picture cannot be read.
bool LoadPluginPicture(SPPlugin* plugin, const char* name, const char* type, float scaleX, float scaleY,
                       wxImage& image);
