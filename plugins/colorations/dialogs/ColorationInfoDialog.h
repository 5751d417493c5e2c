#pragma once
// "Information" (dialog 16060): a coloration's information record shown and edited
// through a layout template the user chooses ("Template...", kept as "IData.LayoutPath"),
// imported from and exported to a ".dat" file, and kept on "Done" as the defaults that
// fill the next coloration when "Autofill" is on ("IData.AutoFill").
//
// Without an information record the template shows a coloration made from the document's
// channels, read-only, and "Export..." stays disabled; a record whose "LockEdit" is true
// is read-only too. "Done" stores the fields into the record, always rewrites the
// defaults, and stores the template path (removed when the template did not load) and
// the autofill flag. Every file failure is an alert of the operation's text and the code
// (16011 template, 16012 export, 16013 import, 16014 defaults); a damaged ".dat" changes
// no field. The dialog ends with 1.

#include "framework/filters/PSChannelInfo.h"
#include "framework/panes/BaseADMDialog.h"
#include "libs/adm/ADMRecords.h"
#include "libs/utilities/NPath.h"
#include "platform/psapi/ChannelSelection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDataContainer;
class CLayout;
class CLayoutFillFromNInformation;
class CMemoryController;
class CPSProperties;
class CheckBoxPane;
class EditLayoutTextPane;
class NColoration;
class NColorations;
class NIData;
class PushButtonPane;
class ScrollBarVPane;
class ViewItemPane;

inline constexpr int32_t kInfoDialogID = 16060;
inline constexpr char kInfoDialogPositionKey[] = "Interface.DialogPosition.IData";

class ColorationInfoDialog : public BaseADMDialog
{
public:
    enum Item : int32_t {
        kDone = 1,
        kEditor = 2,
        kImport = 3,
        kExport = 4,
        kView = 5,
        kScrollBar = 6,
        kTemplate = 7,
        kTemplateTitle = 8,
        kAutofill = 9,
    };
    static constexpr int32_t kTemplateFailedText = 16011, kExportFailedText = 16012,
                             kImportFailedText = 16013, kDefaultsFailedText = 16014;
    // The files the dialog asks for.
    enum class FileChoice { kImport, kExport, kTemplate };

    struct Opener
    {
        CMemoryController* controller = nullptr;
        // Read for "UseCompositeChannels".
        NColorations* colorations = nullptr;
        // The record to edit, or none.
        NIData* information = nullptr;
        // Passed to the information filler.
        CPSProperties* properties = nullptr;
        CDataContainer* userDocument = nullptr;
        CDataContainer* userSystem = nullptr;
        // The record of the layout after an import (none: the record stays).
        std::function<NIData*(CLayout& layout)> recordSource;
        // The document's channels, for the coloration shown without a record.
        ChannelSelection selection{};
        std::vector<PSChannelInfo> channels;
        std::string channelName;
        bool exportAllowed = true;
        // The host document's title (at most 64 characters are used).
        std::string documentTitle;
    };

    explicit ColorationInfoDialog(Opener opener);
    ~ColorationInfoDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    virtual void ArrangeItems();
    // 0, or the code of the failure (alerted).
    virtual int16_t LoadTemplate(const std::string& path);
    virtual int16_t ExportInformation(const std::string& path);
    virtual int16_t ImportInformation(const std::string& path);
    virtual NPath GetDefaultsPath();
    virtual int16_t SaveDefaults();
    // Without an alert; the code.
    virtual int16_t LoadDefaults();

    // The file dialogs: the proposed path in, the chosen one out; false when cancelled.
    // The system's open and save dialogs unless replaced.
    std::function<bool(FileChoice choice, std::string& path)> chooseFile;

    const std::string& TemplatePath() const { return m_templatePath; }
    bool Autofill() const { return m_autofill; }
    NIData* Information() const { return m_opener.information; }
    CLayout* Layout() const { return m_layout.get(); }
    ViewItemPane* View() const { return m_view; }
    bool Editable() const { return m_editable; }
    // The name "Export..." proposes: the document title without its extension and "_",
    // then the record's "Name", with ".dat".
    std::string ProposedExportName() const;

private:
    bool Choose(FileChoice choice, std::string& path);
    void Alert(int32_t text, int32_t code);
    void EnableFileButtons();
    void Redraw();

    Opener m_opener;
    std::string m_templatePath;
    bool m_autofill = true;
    bool m_editable = false;
    bool m_shown = false;
    std::unique_ptr<NColoration> m_channelColoration;
    std::unique_ptr<CLayout> m_layout;
    std::unique_ptr<CLayoutFillFromNInformation> m_filler;
    ViewItemPane* m_view = nullptr;
    ScrollBarVPane* m_scrollBar = nullptr;
    EditLayoutTextPane* m_editor = nullptr;
    PushButtonPane* m_done = nullptr;
    PushButtonPane* m_import = nullptr;
    PushButtonPane* m_export = nullptr;
    PushButtonPane* m_template = nullptr;
    CheckBoxPane* m_autofillBox = nullptr;
    _t_ADMRect m_lastRect{};
};
