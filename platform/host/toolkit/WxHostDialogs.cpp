/*
 * Shows modal wxWidgets dialogs that have no parent window and hands the outcome back through the
 * caller's own variable, converting between UTF-8 and wxString on the way. That variable is
 * written only after the dialog ends with OK, so a false return leaves it as it was. A hook that
 * answers the dialogs with cancel therefore reads to the caller as a person declining. Cursor
 * names go through a fixed table to a stock cursor.
 */
#include "platform/host/toolkit/WxHostDialogs.h"

#include <wx/colordlg.h>
#include <wx/cursor.h>
#include <wx/filedlg.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

namespace tvrk::host {

bool WxHostDialogs::ChooseFileToOpen(std::string& path)
{
    wxFileDialog dialog(nullptr, "Open", wxEmptyString, wxEmptyString,
                        "Documents (*.psd;*.psb;*.tif;*.tiff)|*.psd;*.psb;*.tif;*.tiff|All files|*",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK || dialog.GetPath().empty())
        return false;
    path = dialog.GetPath().utf8_string();
    return true;
}

bool WxHostDialogs::ConfirmDuplicate(std::string& name)
{
    wxTextEntryDialog dialog(nullptr, "Duplicate document as:", "Duplicate Document",
                             wxString::FromUTF8(name));
    // An emptied field counts as a refusal, just like Cancel, so name keeps its old text.
    if (dialog.ShowModal() != wxID_OK || dialog.GetValue().empty())
        return false;
    name = dialog.GetValue().utf8_string();
    return true;
}

bool WxHostDialogs::PickColor(const std::string& prompt, uint8_t rgb[3])
{
    wxColourData data;
    // The array works both ways: its colour on entry is what the picker starts from, and only OK
    // overwrites it.
    data.SetColour(wxColour(rgb[0], rgb[1], rgb[2]));
    wxColourDialog dialog(nullptr, &data);
    if (!prompt.empty())
        dialog.SetTitle(wxString::FromUTF8(prompt));
    if (dialog.ShowModal() != wxID_OK)
        return false;
    const wxColour c = dialog.GetColourData().GetColour();
    rgb[0] = c.Red();
    rgb[1] = c.Green();
    rgb[2] = c.Blue();
    return true;
}

int WxHostDialogs::CursorOf(const std::string& name)
{
    static const std::pair<const char*, wxStockCursor> cursors[] = {
        {"Photoshop Cursor Arrow", wxCURSOR_ARROW},       {"Photoshop Cursor Watch", wxCURSOR_WAIT},
        {"Photoshop Cursor Busy", wxCURSOR_WAIT},         {"Photoshop Cursor Crosshair", wxCURSOR_CROSS},
        {"Photoshop Cursor Hand", wxCURSOR_HAND},         {"Photoshop Cursor Grab", wxCURSOR_HAND},
        {"Photoshop Cursor Text", wxCURSOR_IBEAM},        {"Photoshop Cursor Eyedropper", wxCURSOR_CROSS},
        {"Photoshop Cursor Zoom In", wxCURSOR_MAGNIFIER}, {"Photoshop Cursor Zoom Out", wxCURSOR_MAGNIFIER},
        {"Photoshop Cursor Move", wxCURSOR_SIZING}};
    // The match is exact, case included; a name not in the table falls through to the arrow.
    for (const auto& [text, cursor] : cursors)
        if (name == text)
            return cursor;
    return wxCURSOR_ARROW;
}

void WxHostDialogs::SetCursor(const std::string& name)
{
    wxSetCursor(wxCursor(static_cast<wxStockCursor>(CursorOf(name))));
}

} // namespace tvrk::host
