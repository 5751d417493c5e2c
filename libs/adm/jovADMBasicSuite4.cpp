/*
 * Manages the suite object's lifetime and defines the process-wide plug-in tables, which are
 * attached to the plug-in file code during static initialization. Copies share the caller's button
 * and title strings by pointer but get their own cursor map; moves take the map and leave the
 * source's empty.
 */
#include "libs/adm/jovADMBasicSuite4.h"

#include <utility>

// Both tables must stay above g_tablesAttached: statics in one file are initialized in order of
// definition, and its initializer uses them.
ADMPluginFileSpecs jovADMBasicSuite4::m_pluginFileSpec;
ADMPluginStringTables jovADMBasicSuite4::m_pluginString;

namespace {
// The plug-in file records go to the exported tables above from the start.
const bool g_tablesAttached =
    (AttachPluginTables(jovADMBasicSuite4::m_pluginFileSpec, jovADMBasicSuite4::m_pluginString), true);
} // namespace

jovADMBasicSuite4::jovADMBasicSuite4() : m_buttonText{nullptr, nullptr, nullptr}, m_alertTitle("") {}

jovADMBasicSuite4::jovADMBasicSuite4(const jovADMBasicSuite4& other)
    : m_buttonText{other.m_buttonText[0], other.m_buttonText[1], other.m_buttonText[2]},
      m_alertTitle(other.m_alertTitle), m_itemCursors(other.m_itemCursors)
{
}

jovADMBasicSuite4::jovADMBasicSuite4(jovADMBasicSuite4&& other) noexcept
    : m_buttonText{other.m_buttonText[0], other.m_buttonText[1], other.m_buttonText[2]},
      m_alertTitle(other.m_alertTitle)
{
    m_itemCursors.swap(other.m_itemCursors);
}

jovADMBasicSuite4& jovADMBasicSuite4::operator=(const jovADMBasicSuite4& other)
{
    for (int i = 0; i < 3; ++i)
        m_buttonText[i] = other.m_buttonText[i];
    m_alertTitle = other.m_alertTitle;
    if (this != &other)
        m_itemCursors = other.m_itemCursors;
    return *this;
}

jovADMBasicSuite4& jovADMBasicSuite4::operator=(jovADMBasicSuite4&& other) noexcept
{
    for (int i = 0; i < 3; ++i)
        m_buttonText[i] = other.m_buttonText[i];
    m_alertTitle = other.m_alertTitle;
    // Without this test a self-move would clear the map and lose its entries.
    if (this != &other) {
        m_itemCursors.clear();
        m_itemCursors.swap(other.m_itemCursors);
    }
    return *this;
}

jovADMBasicSuite4::~jovADMBasicSuite4() = default;
