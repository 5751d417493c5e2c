/*
 * Gives the dialog suite its value semantics: how its per-dialog tables and its item suite pointer
 * are copied, moved and cleared. Copying duplicates the table entries, but the dialogs, panels and
 * user data they point to are shared, not cloned. Moving exchanges tables with a target that is
 * empty, so the source ends up empty, while the item suite pointer is copied and stays set in
 * both.
 */
#include "libs/adm/jovADMDialogSuite5.h"

jovADMDialogSuite5::jovADMDialogSuite5() = default;

jovADMDialogSuite5::jovADMDialogSuite5(const jovADMDialogSuite5& other) = default;

jovADMDialogSuite5::jovADMDialogSuite5(jovADMDialogSuite5&& other) noexcept : m_itemSuite(other.m_itemSuite)
{
    // The source keeps empty tables.
    SwapTables(other);
}

jovADMDialogSuite5& jovADMDialogSuite5::operator=(const jovADMDialogSuite5& other)
{
    // Only the tables need the guard; assigning the pointer to itself below changes nothing.
    if (this != &other) {
        m_notifyProcs = other.m_notifyProcs;
        m_destroyProcs = other.m_destroyProcs;
        m_userData = other.m_userData;
        m_trackProcs = other.m_trackProcs;
        m_plugins = other.m_plugins;
        m_tabOrders = other.m_tabOrders;
        m_defaultFocusItems = other.m_defaultFocusItems;
        m_hiddenPanels = other.m_hiddenPanels;
        m_modalStack = other.m_modalStack;
    }
    m_itemSuite = other.m_itemSuite;
    return *this;
}

jovADMDialogSuite5& jovADMDialogSuite5::operator=(jovADMDialogSuite5&& other) noexcept
{
    // Without this check a self-move would clear the very tables it is meant to keep.
    if (this != &other) {
        // Cleared before the swap, so the source receives empty tables and not the target's old
        // entries.
        ClearTables();
        SwapTables(other);
    }
    m_itemSuite = other.m_itemSuite;
    return *this;
}

jovADMDialogSuite5::~jovADMDialogSuite5() = default;

void jovADMDialogSuite5::SetItemSuite(jovADMItemSuite* itemSuite)
{
    m_itemSuite = itemSuite;
}

jovADMItemSuite* jovADMDialogSuite5::GetItemSuite()
{
    return m_itemSuite;
}

// A table added to the class must be added here, in SwapTables and in the copy assignment.
void jovADMDialogSuite5::ClearTables()
{
    m_notifyProcs.clear();
    m_destroyProcs.clear();
    m_userData.clear();
    m_trackProcs.clear();
    m_plugins.clear();
    m_tabOrders.clear();
    m_defaultFocusItems.clear();
    m_hiddenPanels.clear();
    m_modalStack.clear();
}

void jovADMDialogSuite5::SwapTables(jovADMDialogSuite5& other)
{
    m_notifyProcs.swap(other.m_notifyProcs);
    m_destroyProcs.swap(other.m_destroyProcs);
    m_userData.swap(other.m_userData);
    m_trackProcs.swap(other.m_trackProcs);
    m_plugins.swap(other.m_plugins);
    m_tabOrders.swap(other.m_tabOrders);
    m_defaultFocusItems.swap(other.m_defaultFocusItems);
    m_hiddenPanels.swap(other.m_hiddenPanels);
    m_modalStack.swap(other.m_modalStack);
}
