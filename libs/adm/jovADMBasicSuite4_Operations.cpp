// The operations of the basic suite: alerts and questions, menus, tip
// windows, cursors, the plug-ins' file specifications and string tables,
// pictures, number text and small services.
#include "libs/adm/jovADMBasicSuite4.h"

#include "libs/adm/ADMActiveWindow.h"
#include "libs/adm/ADMAlertOwners.h"
#include "libs/adm/ADMConversions.h"
#include "libs/adm/ADMNumberText.h"
#include "libs/adm/ADMPluginFiles.h"
#include "libs/adm/ADMText.h"
#include "libs/adm/ADMWindowHelpers.h"
#include "libs/adm/jovADMList.h"
#include "libs/adm/jovADMListMenu.h"
#include "libs/utilities/gui/DrawerPixels.h"

#include <cairo.h>
#include <cstdio>
#include <cstring>
#include <gtk/gtk.h>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

namespace {

// Narrow text of the system code page (UTF-8 here); bytes that are not UTF-8
// are kept as Latin-1 rather than lost.
wxString FromSystemCodePage(const char* text)
{
    // Returning early for null or empty text means that an empty result below can only come from
    // bytes that failed to decode.
    if (!text || !*text)
        return wxString();
    // FromUTF8 answers an empty string for malformed input. A lone byte 0xE9, for example, fails
    // here and is then read as Latin-1, which turns it into an accented e.
    wxString decoded = wxString::FromUTF8(text);
    if (decoded.empty())
        decoded = wxString(text, wxConvISO8859_1);
    return decoded;
}

// Without a display no box can show: the alert is written as one line to the standard
// error stream instead, so that a run nobody watches still tells which alert came up,
// and nothing waits for an answer.
bool AlertWithoutDisplay(const char* kind, const char* title, const char* text)
{
    // False sends the caller on to its message box. True means the alert has already been written
    // out, and the caller must open no box.
    if (wxTheApp != nullptr && gdk_display_get_default() != nullptr)
        return false;
    std::string line = DecodeADMText(text ? text : "").utf8_string();
    // Line breaks inside the alert text become spaces, so that one alert stays one line of output.
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::fprintf(stderr, "alert without a display (%s): %s: %s\n", kind, title ? title : "", line.c_str());
    // Flushed at once, so the line is not held back if stderr has been given a buffer.
    std::fflush(stderr);
    return true;
}

// A button is asked for by a null text (default label) or a non-empty one.
bool Wanted(const char* text)
{
    // Null counts as wanted and an empty string does not: a null text gives the default label, ""
    // removes the button, and "Save" gives a button labelled Save.
    return !text || *text;
}

// QuestionAlert calls this for wanted buttons only, so an empty text does not reach it; null
// selects the translated fallback.
wxString Label(const char* text, const wxString& fallback)
{
    return text ? DecodeADMText(text) : fallback;
}

// Pairs a cursor name that plug-ins pass to SetCursor with the toolkit cursor shown for it.
struct StockCursor
{
    const char* name;
    wxStockCursor id;
};

// SetCursor searches this table before the plug-in's pictures, so a picture bearing one of these
// names is not loaded. The match is exact and case-sensitive.
const StockCursor kStockCursors[] = {
    {"Photoshop Cursor Arrow", wxCURSOR_ARROW},     {"Photoshop Cursor Watch", wxCURSOR_WAIT},
    {"Photoshop Cursor Hand", wxCURSOR_HAND},       {"Photoshop Cursor Pencil", wxCURSOR_PENCIL},
    {"Photoshop Cursor Crosshair", wxCURSOR_CROSS},
};

} // namespace

// Blocks in ShowModal until the user dismisses the box, or returns at once when there is no
// display.
void jovADMBasicSuite4::MessageAlert(const char* text, wxWindow* parent)
{
    if (AlertWithoutDisplay("message", m_alertTitle, text))
        return;
    wxMessageDialog dialog(AlertParentFor(parent), DecodeADMText(text), FromSystemCodePage(m_alertTitle),
                           wxOK | wxICON_INFORMATION);
    dialog.ShowModal();
}

// Works as MessageAlert does, but with the error icon and the word "error" in the line written
// without a display.
void jovADMBasicSuite4::ErrorAlert(const char* text, wxWindow* parent)
{
    if (AlertWithoutDisplay("error", m_alertTitle, text))
        return;
    wxMessageDialog dialog(AlertParentFor(parent), DecodeADMText(text), FromSystemCodePage(m_alertTitle),
                           wxOK | wxICON_ERROR);
    dialog.ShowModal();
}

// Asks a question with up to three buttons and answers 1 for the first, 0 for the second and 2 for
// the third. An empty third text asks for a two-button box, in which cancelling counts as the
// second button. The button texts are taken and reset before anything else, so they are used up
// even when no box can show.
ADMAnswer jovADMBasicSuite4::QuestionAlert(const char* text, wxWindow* parent)
{
    const char* first = m_buttonText[0];
    const char* second = m_buttonText[1];
    const char* third = m_buttonText[2];
    // The texts serve this one question, whatever its answer.
    m_buttonText[0] = m_buttonText[1] = m_buttonText[2] = nullptr;
    // Declined without a display: the second button's answer, or cancel when there is one.
    if (AlertWithoutDisplay("question declined", m_alertTitle, text))
        return static_cast<ADMAnswer>(third && !*third ? 0 : 2);

    // Only an empty third text makes a two-button question; a null one still gives a Cancel button
    // with the default label.
    const bool twoButtons = third && !*third;
    const bool wantFirst = Wanted(first);
    const bool wantSecond = Wanted(second);
    const bool wantThird = !twoButtons && Wanted(third);
    const wxString yes = wxGetTranslation(wxS("Yes"));
    const wxString no = wxGetTranslation(wxS("No"));
    const wxString cancel = wxGetTranslation(wxS("Cancel"));

    // The message box needs Yes together with No, and at least OK or Yes. A
    // combination it cannot show becomes an OK button (with Cancel when that
    // is asked for) that answers as the button it stands for.
    long style = wxICON_QUESTION;
    // The answer that OK stands for. It changes below whenever OK replaces a button other than the
    // first.
    int okAnswer = 1;
    wxString okLabel;
    wxString cancelLabel;
    bool yesNo = false;
    // Two-button case: the first button becomes OK and the second becomes Cancel. With default
    // labels the box shows Yes and No, where Yes returns 1 and No arrives as wxID_CANCEL and
    // returns 0.
    if (twoButtons) {
        if (wantFirst) {
            okLabel = Label(first, yes);
        } else if (wantSecond) {
            okLabel = Label(second, no);
            okAnswer = 0;
        } else {
            // Neither button was asked for, yet the box needs one, so a plain OK answers 0 like
            // the second button.
            okLabel = wxGetTranslation(wxS("OK"));
            okAnswer = 0;
        }
        style |= wxOK;
        // Cancel is added only when both buttons are wanted; otherwise OK already stands for the
        // single one.
        if (wantFirst && wantSecond) {
            style |= wxCANCEL;
            cancelLabel = Label(second, no);
        }
    } else if (wantFirst && wantSecond) {
        // This is the one combination the message box shows natively, as Yes and No with an
        // optional Cancel.
        yesNo = true;
        style |= wxYES_NO;
        if (wantThird)
            style |= wxCANCEL;
    } else {
        // At least one of the first two buttons is missing, so OK stands in for the first wanted
        // one. With the texts "", null and null, for example, OK is labelled No and answers 0, and
        // Cancel answers 2.
        style |= wxOK;
        if (wantFirst) {
            okLabel = Label(first, yes);
        } else if (wantSecond) {
            okLabel = Label(second, no);
            okAnswer = 0;
        } else if (wantThird) {
            okLabel = Label(third, cancel);
            okAnswer = 2;
        } else {
            // No button was asked for at all; the OK shown instead answers 2, as a cancelled
            // question does.
            okLabel = wxGetTranslation(wxS("OK"));
            okAnswer = 2;
        }
        // When the third button is the only one, OK already carries its label and answer, so no
        // Cancel is added beside it.
        if (wantThird && (wantFirst || wantSecond)) {
            style |= wxCANCEL;
            cancelLabel = Label(third, cancel);
        }
    }

    wxMessageDialog dialog(AlertParentFor(parent), DecodeADMText(text), FromSystemCodePage(m_alertTitle),
                           style);
    // The label call has to match the style bits chosen above, since each one names a different
    // set of buttons.
    if (yesNo) {
        if (wantThird)
            dialog.SetYesNoCancelLabels(Label(first, yes), Label(second, no), Label(third, cancel));
        else
            dialog.SetYesNoLabels(Label(first, yes), Label(second, no));
    } else if (style & wxCANCEL) {
        dialog.SetOKCancelLabels(okLabel, cancelLabel);
    } else {
        dialog.SetOKLabel(okLabel);
    }

    switch (dialog.ShowModal()) {
    case wxID_OK:
        return static_cast<ADMAnswer>(okAnswer);
    case wxID_YES:
        return static_cast<ADMAnswer>(1);
    case wxID_NO:
        return static_cast<ADMAnswer>(0);
    // Escape or the close box also arrives here. In a box without a Cancel button it gives the
    // answer of the only button.
    case wxID_CANCEL:
        if (!(style & wxCANCEL))
            return static_cast<ADMAnswer>(okAnswer); // closing a one-button box
        // In a two-button box Cancel stands for the second button, hence 0 instead of 2.
        return static_cast<ADMAnswer>(twoButtons ? 0 : 2);
    default:
        return static_cast<ADMAnswer>(-1);
    }
}

// Uses the same box and answers as QuestionAlert. A caller that wants just two buttons must first
// pass an empty third text to SetAlertButtonText; otherwise 2 is a possible answer.
ADMAnswer jovADMBasicSuite4::YesNoAlert(const char* text, wxWindow* parent)
{
    return QuestionAlert(text, parent);
}

// The title stays in force for later alerts of every kind until it is set again, unlike the button
// texts.
void jovADMBasicSuite4::SetAlertTitle(const char* title)
{
    m_alertTitle = title;
}

// Sets the labels for the next QuestionAlert only. The pointers are kept, not the characters, so
// the strings must stay alive until that question has been asked. Null means the default label and
// an empty string means no button.
void jovADMBasicSuite4::SetAlertButtonText(const char* first, const char* second, const char* third)
{
    m_buttonText[0] = first;
    m_buttonText[1] = second;
    m_buttonText[2] = third;
}

// The new list is handed to the caller, who gives it back through DestroyMenu.
int32_t jovADMBasicSuite4::CreateMenu(jovADMList** list)
{
    if (list)
        *list = new jovADMListMenu(new wxMenu());
    return 0;
}

// Null is accepted, since deleting a null pointer does nothing.
int32_t jovADMBasicSuite4::DestroyMenu(jovADMList* list)
{
    delete list;
    return 0;
}

// Pops the menu up at a point in the dialog's client coordinates and returns once the user has
// dismissed it. A null list, or one that is not a jovADMListMenu, fails the cast and shows
// nothing.
int32_t jovADMBasicSuite4::DisplayMenu(jovADMList* list, wxDialog* dialog, _t_ADMPoint point)
{
    auto* listMenu = dynamic_cast<jovADMListMenu*>(list);
    wxCHECK_MSG(listMenu, 0, "listMenu");
    wxCHECK_MSG(dialog, 0, "dialog");
    dialog->PopupMenu(listMenu->GetMenu(), point.h, point.v);
    return 0;
}

// Builds a small dark frame holding one label and shows it beside the mouse pointer. The label
// must stay the frame's first child, because SetTipWindowText finds it by that position.
wxWindow* jovADMBasicSuite4::CreateTipWindow(wxWindow* parent, const char* text)
{
    auto* tip = new wxFrame(parent, wxID_ANY, wxS("Tip Window"), wxDefaultPosition, wxDefaultSize,
                            wxFRAME_TOOL_WINDOW);
    tip->SetBackgroundColour(*wxBLACK);
    // On a scale from 0 to 255, 190 is about 75 percent opaque.
    tip->SetTransparent(190);
    auto* label = new wxStaticText(tip, wxID_ANY, DecodeADMText(text), wxDefaultPosition, wxDefaultSize, 0);
    label->SetForegroundColour(*wxWHITE);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(label, 0, wxALL, 3);
    tip->SetSizer(sizer);
    tip->Fit();
    // Placed before Show, so that the tip does not first flash up at a default position.
    RepositionTipWindowToMouse(tip);
    tip->Show();
    return tip;
}

// Replaces the label's text and fits the frame again, so the tip grows or shrinks with its text.
// Its position stays as it was.
void jovADMBasicSuite4::SetTipWindowText(wxWindow* tip, const char* text)
{
    wxCHECK_RET(tip, "tip");
    const wxWindowList& children = tip->GetChildren();
    auto* label = children.empty() ? nullptr : dynamic_cast<wxStaticText*>(children.front());
    wxCHECK_RET(label, "the tip window's first child is a static text");
    label->SetLabel(DecodeADMText(text));
    tip->Fit();
}

// Puts the tip's corner 20 pixels right of and 10 below the pointer, so the pointer does not cover
// it: with the mouse at (100, 100) the tip goes to (120, 110).
void jovADMBasicSuite4::RepositionTipWindowToMouse(wxWindow* tip)
{
    if (tip)
        tip->Move(wxGetMousePosition() + wxPoint(20, 10));
}

// Destroy on a frame is deferred by the toolkit, so events still pending for the tip can finish
// first.
void jovADMBasicSuite4::DestroyTipWindow(wxWindow* tip)
{
    if (tip)
        tip->Destroy();
}

// Gives an item a stock cursor or one made from a plug-in picture, and records the name for it.
// True means the cursor changed; false covers a null item, a failure, and a name that the item
// already has.
bool jovADMBasicSuite4::SetCursor(wxControl* item, SPPlugin* plugin, const char* name, const char* type,
                                  int32_t hotSpotX, int32_t hotSpotY)
{
    wxCHECK_MSG(name, false, "name");
    const auto recorded = m_itemCursors.find(item);
    if (recorded != m_itemCursors.end() && recorded->second == name)
        return false;
    if (!item)
        return false;

    wxCursor cursor;
    bool stock = false;
    for (const StockCursor& entry : kStockCursors) {
        if (std::strcmp(entry.name, name) == 0) {
            cursor = wxCursor(entry.id);
            stock = true;
            break;
        }
    }
    // A name outside the stock table is loaded as a picture at scale 1. If no usable cursor comes
    // of it, the item gets a blank one.
    if (!stock) {
        wxImage image;
        if (LoadPluginPicture(plugin, name, type, 1.0f, 1.0f, image)) {
            // The hot spot travels as image options, which the cursor constructor reads, so it
            // must be set before the cursor is made.
            image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, hotSpotX);
            image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, hotSpotY);
            cursor = wxCursor(image);
        }
        if (!cursor.IsOk())
            cursor = wxCursor(wxCURSOR_BLANK);
    }
    if (!cursor.IsOk() || !item->SetCursor(cursor))
        return false;
    // Recorded only after success, so a failed attempt can be repeated with the same name.
    m_itemCursors[item] = name;
    return true;
}

// Looks the item up with find, so asking about an unknown item adds no entry; the answer is then
// an empty string.
std::string jovADMBasicSuite4::GetItemCursor(wxControl* item)
{
    const auto recorded = m_itemCursors.find(item);
    return recorded != m_itemCursors.end() ? recorded->second : std::string();
}

void jovADMBasicSuite4::SetPluginFileSpec(SPPlugin* plugin, SPPlatformFileSpecification spec)
{
    RecordPluginFile(plugin, spec);
}

SPPlatformFileSpecification jovADMBasicSuite4::GetPluginFileSpec(SPPlugin* plugin)
{
    return FindPluginFileSpec(plugin);
}

// Empties the plug-in's string table but keeps its key. The file specification recorded for the
// plug-in is not touched here.
void jovADMBasicSuite4::CleanUpPlugin(SPPlugin* plugin)
{
    const auto found = m_pluginString.find(plugin);
    if (found != m_pluginString.end())
        found->second.clear();
}

// The table is keyed by the number's decimal text, so number 7 looks up "7". An unknown plug-in or
// number gets an empty string, which is added to the table by the lookup.
int32_t jovADMBasicSuite4::GetIndexString(SPPlugin* plugin, int32_t number, int32_t, char* buffer,
                                          int32_t length)
{
    const std::string& text = m_pluginString[plugin][std::to_string(number)];
    EncodeADMText(wxGetTranslation(FromSystemCodePage(text.c_str())), buffer, length);
    return 0;
}

// The text itself is the key into the message catalogue; without a translation it comes back
// unchanged.
int32_t jovADMBasicSuite4::TranslateString(const char* text, char* buffer, int32_t length)
{
    EncodeADMText(wxGetTranslation(FromSystemCodePage(text)), buffer, length);
    return 0;
}

// Loads a plug-in picture as a cairo surface, or answers null when loading fails. The caller hands
// the surface back through ReleaseImageResource.
cairo_surface_t* jovADMBasicSuite4::GetImageResource(SPPlugin* plugin, const char* name, const char* type,
                                                     float scaleX, float scaleY)
{
    wxImage image;
    if (!LoadPluginPicture(plugin, name, type, scaleX, scaleY, image))
        return nullptr;
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    // Straight blue, green, red, alpha; the native bitmap holds them premultiplied.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    // wxImage keeps colour as RGB triples and alpha in a separate plane, and here they are merged
    // into four bytes. A pixel of red 255, green 128, blue 0 and alpha 64 becomes 0, 128, 255, 64;
    // without an alpha plane the last byte is 255.
    for (size_t at = 0; at < static_cast<size_t>(width) * height; ++at) {
        pixels[4 * at + 0] = rgb[3 * at + 2];
        pixels[4 * at + 1] = rgb[3 * at + 1];
        pixels[4 * at + 2] = rgb[3 * at + 0];
        pixels[4 * at + 3] = alpha ? alpha[at] : 255;
    }
    return drawer_pixels::CreatePremultipliedCopy(pixels.data(), width, height, width * 4);
}

// Drops one reference; cairo frees the surface when the last one is gone.
void jovADMBasicSuite4::ReleaseImageResource(cairo_surface_t* bitmap)
{
    if (bitmap)
        cairo_surface_destroy(bitmap);
}

// Gives the same text as the overload below with keepZeros set to 0. The units do not affect the
// result.
void jovADMBasicSuite4::ValueToString(float value, char* buffer, int32_t length, ADMUnits, int32_t precision,
                                      int32_t)
{
    CopyNumberText(value, buffer, length, precision, false);
}

void jovADMBasicSuite4::ValueToString(float value, char* buffer, int32_t length, ADMUnits, int32_t precision,
                                      int32_t, int32_t keepZeros)
{
    CopyNumberText(value, buffer, length, precision, keepZeros != 0);
}

// Answers 1 when the text was accepted and 0 when not. The output is written in both cases, so a
// caller must test the answer before using the value.
int32_t jovADMBasicSuite4::StringToValue(const char* text, float* value, ADMUnits)
{
    float parsed = 0.0f;
    const bool accepted = ParseNumberText(text, parsed);
    if (value)
        *value = parsed;
    return accepted ? 1 : 0;
}

// Reports the display's client area, which leaves out space reserved for panels and task bars
// where the platform reports it.
int32_t jovADMBasicSuite4::GetWorkspaceBounds(_t_ADMRect* rect)
{
    if (rect)
        *rect = WxRectToADMRect(wxGetClientDisplayRect());
    return 1;
}

// Answers a proxy around the host's native window, not the host's own window object.
wxWindow* jovADMBasicSuite4::GetActiveWindow()
{
    return NewActiveWindowProxy();
}

void jovADMBasicSuite4::Beep()
{
    wxBell();
}

// Runs pending events, so handlers may change windows or data before this returns. The false
// argument makes the toolkit assert if a yield is already under way.
void jovADMBasicSuite4::YieldInstance()
{
    if (wxTheApp)
        wxTheApp->Yield(false);
}

int32_t jovADMBasicSuite4::ADMColorToRGBColor(ADMColor, _t_ADMRGBColor*)
{
    return 0;
}
