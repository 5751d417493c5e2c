#include "libs/adm/jovADMItemSuite.h"

int32_t jovADMItemSuite::m_fontSizeSmall = 7;
int32_t jovADMItemSuite::m_fontSizeNormal = 10;
int32_t jovADMItemSuite::m_fontSizeLarge = 12;

jovADMItemSuite::jovADMItemSuite(jovADMDialogSuite5* dialogSuite) : m_dialogSuite(dialogSuite) {}

jovADMItemSuite::jovADMItemSuite(const jovADMItemSuite& other) = default;

jovADMItemSuite::jovADMItemSuite(jovADMItemSuite&& other) noexcept : m_dialogSuite(other.m_dialogSuite)
{
    // The source keeps empty tables.
    SwapTables(other);
}

jovADMItemSuite& jovADMItemSuite::operator=(const jovADMItemSuite& other)
{
    if (this != &other) {
        m_trackProcs = other.m_trackProcs;
        m_drawProcs = other.m_drawProcs;
        m_userData = other.m_userData;
        m_customData = other.m_customData;
        m_lastKeys = other.m_lastKeys;
        m_precisions = other.m_precisions;
        m_limits = other.m_limits;
        m_notifyProcs = other.m_notifyProcs;
        m_currentItems = other.m_currentItems;
        m_smallIncrements = other.m_smallIncrements;
        m_largeIncrements = other.m_largeIncrements;
    }
    m_dialogSuite = other.m_dialogSuite;
    return *this;
}

jovADMItemSuite& jovADMItemSuite::operator=(jovADMItemSuite&& other) noexcept
{
    if (this != &other) {
        ClearTables();
        SwapTables(other);
    }
    m_dialogSuite = other.m_dialogSuite;
    return *this;
}

jovADMItemSuite::~jovADMItemSuite() = default;

void jovADMItemSuite::ClearTables()
{
    m_trackProcs.clear();
    m_drawProcs.clear();
    m_userData.clear();
    m_customData.clear();
    m_lastKeys.clear();
    m_precisions.clear();
    m_limits.clear();
    m_notifyProcs.clear();
    m_currentItems.clear();
    m_smallIncrements.clear();
    m_largeIncrements.clear();
}

void jovADMItemSuite::SwapTables(jovADMItemSuite& other)
{
    m_trackProcs.swap(other.m_trackProcs);
    m_drawProcs.swap(other.m_drawProcs);
    m_userData.swap(other.m_userData);
    m_customData.swap(other.m_customData);
    m_lastKeys.swap(other.m_lastKeys);
    m_precisions.swap(other.m_precisions);
    m_limits.swap(other.m_limits);
    m_notifyProcs.swap(other.m_notifyProcs);
    m_currentItems.swap(other.m_currentItems);
    m_smallIncrements.swap(other.m_smallIncrements);
    m_largeIncrements.swap(other.m_largeIncrements);
}
