#pragma once
// jovADMBasicSuite4: alerts and questions, menus, tip windows, item cursors,
// the plug-ins' file specifications and string tables, numbers as text.
// This header holds the suite object; its operations are added beside it.

#include "adm/ADMExport.h"
#include "adm/ADMRecords.h"
#include "adm/ADMTypes.h"

#include <map>
#include <string>

struct jovADMTestAccess;

class JOVADM_API jovADMBasicSuite4 {
public:
    jovADMBasicSuite4();
    jovADMBasicSuite4(const jovADMBasicSuite4& other);
    jovADMBasicSuite4(jovADMBasicSuite4&& other) noexcept;
    jovADMBasicSuite4& operator=(const jovADMBasicSuite4& other);
    jovADMBasicSuite4& operator=(jovADMBasicSuite4&& other) noexcept;
    ~jovADMBasicSuite4();

    // One per process: each plug-in's file specification and string table.
    static std::map<SPPlugin*, SPPlatformFileSpecification> m_pluginFileSpec;
    static std::map<SPPlugin*, std::map<std::string, std::string>> m_pluginString;

private:
    friend struct jovADMTestAccess;

    // Kept as passed, not copied; the caller keeps them alive.
    const char* m_buttonText[3];
    const char* m_alertTitle;
    // The cursor name last set on each item.
    std::map<wxControl*, std::string> m_itemCursors;
};
