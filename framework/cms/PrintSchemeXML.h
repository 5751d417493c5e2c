#pragma once
// Print schemes in XML: one "PrintScheme" document per scheme file, and host-settings
// files whose root "HostSettings" holds one "PrintScheme" element per scheme (see
// README.md for the format). The reader fills a CRipSettings and refuses bad content
// with -36, keeping what it set before the refusal; the writer gives the scheme's name
// and job settings. The built-in templates are the four texts the suite carries.
// Statuses are 0, -36 (refused content, or an exception inside) and -43 (a file that
// cannot be loaded or saved).
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/cms/CRipSettings.h"
#include "libs/color/NInkScheme.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/NXML.h"

using RipSettingsList = std::vector<std::unique_ptr<CRipSettings>>;
using InkSchemeList = std::vector<std::unique_ptr<NInkScheme>>;

constexpr int16_t kPrintSchemeRefused = -36;
constexpr int16_t kPrintSchemeFileError = -43;

// Fills settings from a document whose root is "PrintScheme". Version-2 engine files are
// resolved against the folder of schemeFile (either separator), or the current folder
// without one, and must exist.
int16_t ReadPrintScheme(CRipSettings& settings, const NXML& document, const NString* schemeFile);
// The document becomes a "PrintScheme" of the scheme's name and job settings.
int16_t WritePrintScheme(const CRipSettings& settings, NXML& document);

// Appends every scheme of a host-settings file (or the file's one scheme when its root is
// "PrintScheme"); a refused scheme is dropped. -43, or the last scheme's status.
int16_t LoadHostSettings(RipSettingsList& list, const NString& path);
int16_t SaveHostSettings(const RipSettingsList& list, const NString& path);
// The same for print-scheme records; 0 once the file is loaded.
int16_t LoadHostSchemes(InkSchemeList& list, const NString& path);
int16_t SaveHostSchemes(const InkSchemeList& list, const NString& path);
// "TvrkLocalHostRipSetting.xml" in the parent of the scheme folder: beside the folder,
// not in it.
NString GetHostSettingsFileName(const NString& folderPath);

// The built-in templates.
enum class PrintSchemeTemplate { GenericRGB, GenericCMYK, LocalSettings, PresviaSettings };
const char* GetPrintSchemeTemplate(PrintSchemeTemplate which);
// A record built from a template.
std::unique_ptr<NInkScheme> MakeTemplateScheme(PrintSchemeTemplate which);
