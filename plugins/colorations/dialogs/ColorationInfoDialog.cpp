/*
 * Shows a coloration's information record through a layout template and moves its fields between
 * the record, the layout, data files and the stored defaults. Init prepares an empty layout and a
 * filler whose source is the record or, without one, a coloration built from the document's
 * channels. The template itself is loaded at the first show notification: LoadTemplate swaps the
 * layout, the filler fills it, and only then does the view get the filler back. "Done" runs the
 * other way, from the layout into an editable record, and then stores defaults and preferences.
 * View, layout, filler and source refer to each other by plain pointers, so they are replaced and
 * destroyed in a fixed order.
 */
#include "plugins/colorations/dialogs/ColorationInfoDialog.h"

#include "framework/colorfilters/ColorationChannels.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/LoadLayoutFile.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/EditLayoutTextPane.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/ScrollBarVPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/color/NIData.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/gui/FileDialogs.h"
#include "plugins/colorations/cards/CLayoutFillFromNInformation.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/dialogs/ColorationInfoFiles.h"
#include "plugins/colorations/panes/ViewItemPane.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <new>
#include <wx/dialog.h>

namespace {

constexpr int32_t kDialogFont = 2, kTextColor = 29, kBackgroundColor = 1;
constexpr size_t kTitleCharacters = 64;

// Only the first letter counts for a yes, so "Yes", "y" and "YES" all pass, while "true" and "1"
// must match exactly. Empty text means no.
bool IsYes(const NString& value)
{
    const std::string& text = value.GetUtf8();
    return !text.empty() && (text[0] == 'Y' || text[0] == 'y' || text == "true" || text == "1");
}

// Whether the record is locked for editing: its own "LockEdit" or an entry of that name.
bool IsLocked(NIData& record)
{
    NString value;
    // The record's own value decides as soon as it exists: with "LockEdit" set to "no" there, an
    // entry of the same name saying "yes" is not looked at.
    if (record.GetString("LockEdit", value))
        return IsYes(value);
    return record.GetInfo(NString("LockEdit"), value, nullptr) && IsYes(value);
}

// The text is marked as UTF-8 explicitly, so that names outside ASCII survive the way from
// std::string to NPath.
NPath PathOf(const std::string& path)
{
    return NPath(NString(path, NString::kEncodingUTF8));
}

FileDialogFilter Filter(const char* description, const char* extension)
{
    // The structure starts zeroed and each copy stops one byte short of its field, so both texts
    // end with a zero even when a long one is cut.
    FileDialogFilter filter{};
    std::strncpy(filter.description, description, sizeof filter.description - 1);
    std::strncpy(filter.extension, extension, sizeof filter.extension - 1);
    return filter;
}

// A chosen path as UTF-8 (the file dialogs mark theirs with EF BB BF).
std::string Unmarked(std::string path)
{
    // Searching backwards from position 0 can match only at the start, so the same three bytes
    // further inside a path are left alone.
    if (path.rfind("\xEF\xBB\xBF", 0) == 0)
        path.erase(0, 3);
    return path;
}

} // namespace

ColorationInfoDialog::ColorationInfoDialog(Opener opener) : m_opener(std::move(opener)) {}

// Defined here, where the types behind the unique_ptr members are complete; the header only
// declares them.
ColorationInfoDialog::~ColorationInfoDialog() = default;

// On entry the path holds the proposal, and the system dialogs work on a copy of it, so after a
// cancelled one the caller's text is unchanged. A set chooseFile replaces the system dialogs
// entirely, and its path is taken as it is, without removing a mark.
bool ColorationInfoDialog::Choose(FileChoice choice, std::string& path)
{
    bool chosen = false;
    if (chooseFile) {
        chosen = chooseFile(choice, path);
    } else {
        SPPlugin* plugin = sADMDialog.GetPluginRef(m_dialog);
        std::string picked = path;
        if (choice == FileChoice::kImport) {
            const FileDialogFilter filters[] = {Filter("dat", "dat"), Filter("*.*", "*")};
            // The file dialogs return 0 for a chosen file; any other result counts as nothing
            // chosen.
            chosen = RunOpenFileDialog(m_dialog, plugin, picked, filters, 2, 1, nullptr) == 0;
        } else if (choice == FileChoice::kExport) {
            const FileDialogFilter filters[] = {Filter("dat", "dat")};
            chosen = RunSaveFileDialog(m_dialog, plugin, picked, filters, 1, 1, nullptr) == 0;
        } else {
            const FileDialogFilter filters[] = {Filter("id", "id"), Filter("txt", "txt")};
            chosen = RunOpenFileDialog(m_dialog, plugin, picked, filters, 2, 1, nullptr) == 0;
        }
        if (chosen)
            path = Unmarked(picked);
    }
    // The host's cursor may still be the busy one the dialog left it as.
    if (chosen && m_dialog)
        if (wxControl* item = sADMDialog.GetItem(m_dialog, kView))
            sADMBasic.SetCursor(item, sADMDialog.GetPluginRef(m_dialog), "Photoshop Cursor Arrow", "", 0, 0);
    return chosen;
}

// Puts the alert over this dialog. The text number names the failed operation and the code is the
// result that operation returned.
void ColorationInfoDialog::Alert(int32_t text, int32_t code)
{
    ShowErrorAlertResourceNumber(sADMDialog.GetPluginRef(m_dialog), text, code, m_dialog);
}

int32_t ColorationInfoDialog::Init()
{
    // The coloration shown without a record: one item per document channel.
    NString composites;
    // Composite channels are used only if the opener gave a set of colorations and its entry reads
    // as yes; a missing set or entry means no.
    const bool useComposites = m_opener.colorations &&
                               m_opener.colorations->GetString("UseCompositeChannels", composites) &&
                               IsYes(composites);
    m_channelColoration =
        std::make_unique<NColoration>(ColorationsProcessSettings::Module().GetColorEngine(), nullptr);
    try {
        LoadColorationChannelList(*m_channelColoration, m_opener.selection, m_opener.channels,
                                  m_opener.channelName, useComposites,
                                  int32_t(m_channelColoration->GetSpace()));
    } catch (const std::out_of_range&) {
        // A channel list that names more channels than the document has shows what it could.
    }

    m_layout = std::make_unique<CLayout>(m_opener.controller, nullptr);
    m_filler = std::make_unique<CLayoutFillFromNInformation>();
    m_filler->SetProperties(m_opener.properties);
    m_filler->SetUserDocument(m_opener.userDocument);
    m_filler->SetUserSystem(m_opener.userSystem);
    // The channel coloration is built in either case but becomes the source only when there is no
    // record. It is then a mere display, so editing is off whatever "LockEdit" might say.
    if (m_opener.information) {
        m_filler->SetSource(static_cast<NColorBaseXML*>(m_opener.information));
        m_editable = !IsLocked(*m_opener.information);
    } else {
        m_filler->SetSource(static_cast<NColorBaseXML*>(m_channelColoration.get()));
        m_editable = false;
    }
    // The path is only read here; the template is loaded when the window shows, by which time the
    // view and the buttons it updates exist.
    m_templatePath = ColorationsPrefs::ReadText(ColorationsKeys::kIDataLayoutPath, "");
    m_autofill = ColorationsPrefs::ReadFlag(ColorationsKeys::kIDataAutoFill, true);

    const GlobalsADMItem globals;
    ScaleDialogToScreen(m_dialog);
    sADMDialog.SetFont(m_dialog, ADMFont(kDialogFont));
    _t_ADMRect local{};
    // The minimum size is read after scaling and before the stored bounds are restored, so it is
    // the scaled design size and not the size the user last left.
    sADMDialog.GetLocalRect(m_dialog, &local);
    sADMDialog.SetMinWidth(m_dialog, local.right - local.left);
    sADMDialog.SetMinHeight(m_dialog, local.bottom - local.top);
    StyleDialogItems(m_dialog);
    if (wxControl* title = sADMDialog.GetItem(m_dialog, kTemplateTitle))
        sADMItem.SetJustify(title, ADMJustify(1));

    if (wxControl* item = sADMDialog.GetItem(m_dialog, kView)) {
        m_view = new ViewItemPane(item, m_opener.controller, nullptr, nullptr, nullptr);
        m_view->SetBackgroundColor(*GetPanelColor(18));
        m_view->SetBodyColor(*GetPanelColor(11));
        m_view->SetFieldTextColor(*GetPanelColor(kTextColor));
        m_view->SetColourFields(true);
        m_view->SetEditingAllowed(m_editable);
        m_view->SetUserFieldsOnly(true);
    }
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kScrollBar)) {
        m_scrollBar = new ScrollBarVPane(item, nullptr);
        if (m_view) {
            // View and scroll bar listen to each other, so scrolling on either side reaches the
            // other. View and editor are joined in the same way below.
            m_scrollBar->AddListener(m_view);
            m_view->AddListener(m_scrollBar);
        }
    }
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kEditor)) {
        m_editor = new EditLayoutTextPane(item, nullptr);
        if (m_view) {
            m_view->AddListener(m_editor);
            m_editor->AddListener(m_view);
        }
    }
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kAutofill))
        m_autofillBox = new CheckBoxPane(item, m_autofill ? 1 : 0, nullptr);
    // Both arrays run in step: the pane for ids[i] goes into *buttons[i], so an entry added to or
    // moved in one must be matched in the other.
    PushButtonPane** buttons[4] = {&m_import, &m_export, &m_template, &m_done};
    const int32_t ids[4] = {kImport, kExport, kTemplate, kDone};
    for (int i = 0; i < 4; ++i)
        if (wxControl* item = sADMDialog.GetItem(m_dialog, ids[i]))
            *buttons[i] = new PushButtonPane(item, nullptr);
    // Both work on the fields of a loaded template, so they stay disabled until LoadTemplate
    // succeeds and calls EnableFileButtons.
    for (int32_t id : {kImport, kExport})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
            sADMItem.Enable(item, 0);
    // Lets the show notification load the template once for each Init; later show notifications
    // find it true and leave the fields alone.
    m_shown = false;
    // "Done" is also the cancel item, so cancelling goes to the same button and not to a separate
    // way out.
    sADMDialog.SetCancelItemID(m_dialog, kDone);

    RestoreDialogBounds(m_dialog, kInfoDialogPositionKey);
    sADMDialog.GetLocalRect(m_dialog, &m_lastRect);
    ArrangeItems();
    SetPanelBackground(m_dialog);
    return BaseADMDialog::Init();
}

void ColorationInfoDialog::Redraw()
{
    if (m_view)
        sADMItem.Invalidate(m_view->GetItem());
}

// Import needs only a template, as it may bring in the record itself. Export also needs a record
// and the opener's permission.
void ColorationInfoDialog::EnableFileButtons()
{
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kImport))
        sADMItem.Enable(item, 1);
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kExport))
        sADMItem.Enable(item, m_opener.information && m_opener.exportAllowed ? 1 : 0);
}

// Replaces the template but does not fill it: the caller runs the filler and hands it back to the
// view. On failure the old layout, the view and the buttons are left as they were, because the
// file is first read into a separate layout.
int16_t ColorationInfoDialog::LoadTemplate(const std::string& path)
{
    // The file is read only as a layout template: one that does not parse is refused.
    auto loaded = std::make_unique<CLayout>(m_opener.controller, nullptr);
    const int16_t result = LoadLayoutFile(m_opener.controller, loaded.get(), PathOf(path));
    if (result != 0) {
        Alert(kTemplateFailedText, result);
        return result;
    }
    // The view lets go of the old template before it goes.
    std::unique_ptr<CLayout> old = std::move(m_layout);
    m_layout = std::move(loaded);
    if (m_view) {
        m_view->SetFiller(nullptr);
        m_view->SetLayoutOnly(m_layout.get());
    }
    old.reset();
    EnableFileButtons();
    if (wxControl* title = sADMDialog.GetItem(m_dialog, kTemplateTitle)) {
        std::string text = m_layout->GetTitle();
        // A title can start with the UTF-8 mark, which would otherwise become part of the text
        // shown.
        if (text.rfind("\xEF\xBB\xBF", 0) == 0)
            text.erase(0, 3);
        sADMItem.SetText(title, text.c_str());
    }
    // A template wider than the view widens the dialog by the difference, and that
    // becomes its least width.
    if (m_view && m_layout->GetBody()) {
        PaneRect view{};
        m_view->GetBounds(view);
        const int32_t width = int32_t(std::lround(m_layout->GetBody()->GetWidth(1.0)));
        // The difference is measured on the view but added to the dialog, which works because
        // ArrangeItems widens the view by as much as the dialog grows. A body 620.4 wide rounds to
        // 620; in a view 400 wide that adds 220 to the dialog. A narrower template gives a
        // negative number and changes nothing.
        const int32_t grow = width - (view.right - view.left);
        if (grow > 0) {
            _t_ADMRect bounds{};
            sADMDialog.GetBoundsRect(m_dialog, &bounds);
            bounds.right += grow;
            sADMDialog.SetBoundsRect(m_dialog, &bounds);
            sADMDialog.SetMinWidth(m_dialog, bounds.right - bounds.left);
            // If setting the bounds has already led to an arrangement through Notify, this call
            // finds no difference and moves nothing.
            ArrangeItems();
        }
    }
    Redraw();
    return 0;
}

int16_t ColorationInfoDialog::ExportInformation(const std::string& path)
{
    if (!m_layout)
        return -108;
    // The leading colons pick the free function; without them the name would find this method
    // first. The same holds for the import below.
    const int16_t result = ::ExportInformation(*m_layout, PathOf(path));
    if (result != 0)
        Alert(kExportFailedText, result);
    return result;
}

// Reads the file into the fields of the current layout, then lets the opener supply the record
// that belongs to them. A failed read is alerted and leaves record and filler untouched.
int16_t ColorationInfoDialog::ImportInformation(const std::string& path)
{
    if (!m_layout)
        return -108;
    const int16_t result = ::ImportInformation(*m_layout, PathOf(path));
    if (result != 0) {
        Alert(kImportFailedText, result);
        return result;
    }
    if (m_opener.recordSource)
        if (NIData* record = m_opener.recordSource(*m_layout)) {
            m_opener.information = record;
            // The filler has to follow the new record, or "Done" would write the fields into the
            // previous one. There is no refill here, since the layout already holds the imported
            // values.
            m_filler->SetSource(static_cast<NColorBaseXML*>(record));
            if (wxControl* item = sADMDialog.GetItem(m_dialog, kExport))
                sADMItem.Enable(item, m_opener.exportAllowed ? 1 : 0);
        }
    Redraw();
    return 0;
}

NPath ColorationInfoDialog::GetDefaultsPath()
{
    return GetInformationDefaultsPath();
}

int16_t ColorationInfoDialog::SaveDefaults()
{
    // Without a layout the code comes back with no alert; only a failed write is reported to the
    // user.
    if (!m_layout)
        return -108;
    const int16_t result = SaveInformationDefaults(*m_layout);
    if (result != 0)
        Alert(kDefaultsFailedText, result);
    return result;
}

int16_t ColorationInfoDialog::LoadDefaults()
{
    // The result is left to the caller. The show handler ignores it, so a failed load does not
    // hold up the dialog.
    return m_layout ? LoadInformationDefaults(*m_layout) : int16_t(-108);
}

// Title "Poster.psd" and record name "Spot 3/4" give "Poster_Spot 3_4.dat". Without a title the
// underscore is left out too, and without a record the name part stays empty.
std::string ColorationInfoDialog::ProposedExportName() const
{
    std::string name;
    if (!m_opener.documentTitle.empty()) {
        std::string title = m_opener.documentTitle;
        const size_t dot = title.rfind('.');
        // Only the last extension is cut, so "a.b.psd" becomes "a.b". A dot in first place is
        // kept, because cutting there would leave an empty title.
        if (dot != std::string::npos && dot > 0)
            title.resize(dot);
        name = title + "_";
    }
    if (m_opener.information) {
        NString recordName;
        // The name is taken from the record's own value first and from the information entry of
        // that name only if the first is missing.
        if (m_opener.information->GetString("Name", recordName) ||
            m_opener.information->GetInfo(NString("Name"), recordName, nullptr))
            name += recordName.GetUtf8();
    }
    // The proposal is a file name: nothing of it may lead elsewhere.
    std::replace(name.begin(), name.end(), '/', '_');
    return name + ".dat";
}

// Moves and stretches the items by how much the dialog's size has changed since the previous call.
// Going from 400 by 300 to 450 by 320 gives dx 50 and dy 20. The new size is remembered at once,
// so a second call for the same size does nothing and shifts cannot add up.
void ColorationInfoDialog::ArrangeItems()
{
    _t_ADMRect now{};
    sADMDialog.GetLocalRect(m_dialog, &now);
    const int32_t dx = (now.right - now.left) - (m_lastRect.right - m_lastRect.left);
    const int32_t dy = (now.bottom - now.top) - (m_lastRect.bottom - m_lastRect.top);
    m_lastRect = now;
    if (dx == 0 && dy == 0)
        return;
    // The first two distances move the item and the last two stretch it to the right and
    // downwards; an item the dialog lacks is skipped.
    const auto moveItem = [this](int32_t id, int32_t h, int32_t v, int32_t w, int32_t hgt) {
        wxControl* item = sADMDialog.GetItem(m_dialog, id);
        if (!item)
            return;
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(item, &r);
        r.left += h;
        r.right += h + w;
        r.top += v;
        r.bottom += v + hgt;
        sADMItem.SetBoundsRect(item, &r);
    };
    // These keep their distance from the right edge and their height from the top, while the
    // template button follows the lower right corner and the title takes up the added width.
    for (int32_t id : {kDone, kImport, kExport, kAutofill})
        moveItem(id, dx, 0, 0, 0);
    moveItem(kTemplate, dx, dy, 0, 0);
    moveItem(kTemplateTitle, 0, 0, dx, 0);
    if (m_view)
        m_view->ResizeBy(dx, dy);
    else
        moveItem(kView, 0, 0, dx, dy);
    // The scroll bar moves sideways with the view's right edge and grows by the same dy, so it
    // stays as tall as the view's change requires. Without a pane the bare item gets the same
    // change.
    if (m_scrollBar) {
        m_scrollBar->MoveBy(dx, 0);
        m_scrollBar->ResizeBy(0, dy);
    } else {
        moveItem(kScrollBar, dx, 0, 0, dy);
    }
}

void ColorationInfoDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    wxControl* item = notifiers.GetItem(notifier);
    if (!item && notifiers.IsNotifierType(notifier, kADMShowWindowNotifier) && !m_shown) {
        if (!m_templatePath.empty()) {
            // A template that does not load is forgotten: "Done" removes its key.
            if (LoadTemplate(m_templatePath) != 0) {
                m_templatePath.clear();
            } else {
                // The order matters: the source fills the fields first, and the defaults are
                // loaded after it, so they work on fields that already have their values.
                if (m_layout->GetBody())
                    m_filler->FillContainer(0, m_layout->GetBody(), 0);
                if (m_autofill)
                    LoadDefaults();
                // The fields stay as filled: the view takes the filler without a refill.
                if (m_view)
                    m_view->SetFiller(m_filler.get());
            }
        }
        m_shown = true;
    } else if (!item && notifiers.IsNotifierType(notifier, kADMBoundsChangedNotifier)) {
        ArrangeItems();
    } else if (item && notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        switch (sADMItem.GetID(item)) {
        case kDone:
            // Fields go back into the record only if there is one, it is not locked and the layout
            // has a body; the last argument 1 selects this direction, where 0 fills the layout.
            // This comes first, while the layout still has the edited fields.
            if (m_layout && m_layout->GetBody() && m_opener.information && m_editable)
                m_filler->FillContainer(0, m_layout->GetBody(), 1);
            // A failure here is alerted by SaveDefaults itself and does not keep the dialog open;
            // the preferences are still written.
            SaveDefaults();
            if (m_templatePath.empty())
                ColorationsPrefs::Remove(ColorationsKeys::kIDataLayoutPath);
            else
                ColorationsPrefs::WriteText(ColorationsKeys::kIDataLayoutPath, m_templatePath);
            ColorationsPrefs::WriteFlag(ColorationsKeys::kIDataAutoFill, m_autofill);
            sADMDialog.EndModal(m_dialog, kDone, 0);
            return;
        case kImport: {
            std::string path;
            if (Choose(FileChoice::kImport, path))
                ImportInformation(path);
            break;
        }
        case kExport: {
            std::string path = ProposedExportName();
            if (Choose(FileChoice::kExport, path)) {
                std::filesystem::path chosen(path);
                // The extension is forced whatever was typed: "report" and "report.txt" both
                // become "report.dat".
                chosen.replace_extension(".dat");
                ExportInformation(chosen.string());
            }
            break;
        }
        case kTemplate: {
            std::string path = m_templatePath;
            // The path is remembered only after the template has loaded. If the choice is
            // cancelled or refused, the previous template stays in use and its path is the one
            // "Done" stores.
            if (Choose(FileChoice::kTemplate, path) && LoadTemplate(path) == 0) {
                m_templatePath = path;
                if (m_layout->GetBody())
                    m_filler->FillContainer(0, m_layout->GetBody(), 0);
                if (m_view)
                    m_view->SetFiller(m_filler.get());
            }
            break;
        }
        case kAutofill:
            // Only the flag changes. The defaults are loaded when the dialog first shows, so a new
            // setting takes effect the next time it opens.
            m_autofill = sADMItem.GetBooleanValue(item) != 0;
            break;
        default:
            break;
        }
    }
    BaseADMDialog::Notify(notifier);
}

// Tears down in order of use: the panes go before the layout and the filler that the view points
// to, and the filler goes before the channel coloration that may be its source.
void ColorationInfoDialog::OnDestroy()
{
    for (PushButtonPane** pane : {&m_done, &m_import, &m_export, &m_template}) {
        delete *pane;
        *pane = nullptr;
    }
    delete m_autofillBox;
    m_autofillBox = nullptr;
    // Needs the dialog, so it runs before the base class finishes the teardown.
    SaveDialogBounds(m_dialog, kInfoDialogPositionKey);
    delete m_editor;
    m_editor = nullptr;
    delete m_scrollBar;
    m_scrollBar = nullptr;
    delete m_view;
    m_view = nullptr;
    m_layout.reset();
    m_filler.reset();
    m_channelColoration.reset();
    BaseADMDialog::OnDestroy();
}
