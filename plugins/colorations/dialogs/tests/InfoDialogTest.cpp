// The information dialog run modally on the plug-in's resource: what is editable with and
// without a record, "Done" with its defaults and preferences, a template that does not
// load, a ".dat" taken out and back in, damaged files, and the items following a resize.
#include "plugins/colorations/dialogs/ColorationInfoDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/LayoutFieldValues.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/color/NIData.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/dialogs/ColorationInfoFiles.h"
#include "plugins/colorations/panes/ViewItemPane.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

using namespace panetest;
namespace fs = std::filesystem;

namespace {

using Dialog = ColorationInfoDialog;

// The fields stand in the order Client, Article, and that order is the index the vectors of Values
// and SetValues use. The title is what the template title item must show.
constexpr char kTemplate[] =
    "<TITLE STRING=\"Ficha\"><BODY WIDTH=\"200\" HEIGHT=\"60\" "
    "<FIELD NAME=\"Client\" TYPE=\"19\" TOP=\"0\" LEFT=\"0\" WIDTH=\"190\" HEIGHT=\"12\">"
    "<FIELD NAME=\"Article\" TYPE=\"19\" TOP=\"14\" LEFT=\"0\" WIDTH=\"190\" HEIGHT=\"12\">>";

// Gives each test its own folder, configuration path and preferences, plus a record that fills
// both template fields. Make builds the dialog with its file chooser replaced by prepared answers,
// and Run opens it and carries out the step while it is modal.
class InfoDialog : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("colorations", COLORATIONS_XRC));
        // The process number keeps test processes that run at the same time out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("tvrk-info-dialog-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // An optional tells a variable that was not set from one set to an empty text, so TearDown
        // can either restore it or remove it.
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            savedConfig = old;
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        // Made after the variable points into the test folder and released before it is put back,
        // so the scope lives entirely with the test's configuration path.
        prefs = std::make_unique<PrefsScope>("info-dialog");
        Put(folder / "ficha.id", kTemplate);
        record.SetInfo(NString("Client"), NString("Textil Sur"), 0);
        record.SetInfo(NString("Article"), NString("Flores 12"), 0);
    }
    void TearDown() override
    {
        prefs.reset();
        if (savedConfig)
            ::setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        // With an error code the removal reports a failure instead of throwing, so the base
        // TearDown still runs.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        DialogTest::TearDown();
    }
    static void Put(const fs::path& path, const std::string& bytes)
    {
        // The temporary stream is closed at the end of the statement, so the bytes can be read
        // back on the next line.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Bytes(const fs::path& path)
    {
        // A file that cannot be opened gives an empty string, not an error; a test that compares
        // contents has to check separately that there were some.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The dialog over the record (or none), its template stored as the preference.
    std::unique_ptr<Dialog> Make(NIData* information, const std::string& templatePath = "")
    {
        // An empty path leaves the stored preference alone, so a later dialog in the same test
        // opens with the template stored before.
        if (!templatePath.empty())
            ColorationsPrefs::WriteText(ColorationsKeys::kIDataLayoutPath, templatePath);
        Dialog::Opener opener;
        opener.controller = &controller;
        // May be null, which is the case without a record.
        opener.information = information;
        opener.channelName = "Fondo";
        opener.documentTitle = "design.psd";
        // Reads the member each time it is called, so a test can set sourced after the dialog has
        // been made.
        opener.recordSource = [this](CLayout&) { return sourced; };
        auto dialog = std::make_unique<Dialog>(opener);
        // Stands in for the file chooser. The path holds the dialog's proposal on entry, so it is
        // recorded before being replaced. Each call uses up one answer, and with none left it
        // returns false, as when no file is chosen.
        dialog->chooseFile = [this](Dialog::FileChoice choice, std::string& path) {
            chosen.emplace_back(choice, path);
            if (answers.empty())
                return false;
            path = answers.front();
            answers.erase(answers.begin());
            return true;
        };
        return dialog;
    }
    int32_t Run(Dialog& dialog, std::function<void(wxDialog*)> step)
    {
        // The step is registered first because Modal blocks until the dialog closes, so each step
        // ends with a click on "Done".
        WhenModal(std::move(step));
        return dialog.Modal(TestPlugin(), nullptr, kInfoDialogID, 0, 0, nullptr);
    }
    // Texts in the order of the body's children. A missing layout or body gives an empty vector,
    // which differs from two empty fields. The cast needs every child to be a field item, as in
    // kTemplate.
    static std::vector<std::string> Values(CLayout* layout)
    {
        std::vector<std::string> values;
        if (!layout || !layout->GetBody())
            return values;
        for (int32_t i = 0; i < layout->GetBody()->GetChildCount(); ++i)
            values.push_back(static_cast<CLayoutFieldItem*>(layout->GetBody()->GetChild(i))->GetTextUTF8());
        return values;
    }
    // The layout needs a body with at least as many children as there are values, since neither is
    // checked here.
    static void SetValues(CLayout* layout, const std::vector<std::string>& values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            static_cast<CLayoutFieldItem*>(layout->GetBody()->GetChild(int32_t(i)))
                ->SetText(values[i].c_str());
    }
    static bool Enabled(wxDialog* d, int32_t id)
    {
        return sADMItem.IsEnabled(sADMDialog.GetItem(d, id)) != 0;
    }

    CNewDataController controller;
    fs::path folder;
    std::optional<std::string> savedConfig;
    std::unique_ptr<PrefsScope> prefs;
    NIData record;
    // The record that the opener's record source hands out; null until a test sets it.
    NIData* sourced = nullptr;
    // Each request to choose a file, with the path proposed at that moment.
    std::vector<std::pair<Dialog::FileChoice, std::string>> chosen;
    std::vector<std::string> answers;
};

TEST_F(InfoDialog, WhatIsEditableAndWhatExportsFollowsTheRecord)
{
    // This record has no "Article", so that field must come out empty, and the lock stops editing
    // while export stays available.
    NIData locked;
    locked.SetInfo(NString("Client"), NString("Cerrado SA"), 0);
    locked.SetCString("LockEdit", "Y");
    struct Case
    {
        const char* what;
        NIData* information;
        bool editable, exportEnabled;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        // Without a record the channels' coloration shows, which fills none of these.
        {"no record", nullptr, false, false, {"", ""}},
        {"a record", &record, true, true, {"Textil Sur", "Flores 12"}},
        {"a locked record", &locked, false, true, {"Cerrado SA", ""}},
    };
    // Without autofill the fields show the record alone.
    ColorationsPrefs::WriteFlag(ColorationsKeys::kIDataAutoFill, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dialog = Make(c.information, (folder / "ficha.id").string());
        // No step here asks for a file, so the dialog runs without the prepared chooser.
        dialog->chooseFile = nullptr;
        // The expectations sit inside the step, and a step that never ran would pass unnoticed;
        // this flag shows that it did.
        bool seen = false;
        const int32_t result = Run(*dialog, [&](wxDialog* d) {
            seen = true;
            EXPECT_EQ(dialog->Editable(), c.editable);
            EXPECT_TRUE(Enabled(d, Dialog::kImport)) << "a template is loaded";
            EXPECT_EQ(Enabled(d, Dialog::kExport), c.exportEnabled);
            EXPECT_EQ(Values(dialog->Layout()), c.shown);
            EXPECT_EQ(ItemText(d, Dialog::kTemplateTitle), "Ficha");
            Click(d, Dialog::kDone);
        });
        EXPECT_TRUE(seen);
        EXPECT_EQ(result, 1);
    }
}

TEST_F(InfoDialog, DoneStoresTheFieldsRewritesTheDefaultsAndTheTemplatePath)
{
    const fs::path defaults = GetInformationDefaultsPath().ToStdString();
    auto dialog = Make(&record, (folder / "ficha.id").string());
    // Written after the dialog object exists but before it opens; the first check in the step
    // expects the new value, so the preference has to be read at opening.
    ColorationsPrefs::WriteFlag(ColorationsKeys::kIDataAutoFill, false);
    Run(*dialog, [&](wxDialog* d) {
        EXPECT_FALSE(dialog->Autofill());
        SetValues(dialog->Layout(), {"Textil Norte", "Hojas"});
        // Turns autofill from off to on, so "Done" has a changed setting to store.
        ToggleCheck(d, Dialog::kAutofill);
        Click(d, Dialog::kDone);
    });
    NString client;
    ASSERT_TRUE(record.GetInfo(NString("Client"), client, nullptr));
    EXPECT_EQ(client.GetUtf8(), "Textil Norte");
    ASSERT_TRUE(fs::exists(defaults));
    EXPECT_EQ(ColorationsPrefs::ReadText(ColorationsKeys::kIDataLayoutPath), (folder / "ficha.id").string());
    // The fallback is false, so a true result can only come from the stored flag.
    EXPECT_TRUE(ColorationsPrefs::ReadFlag(ColorationsKeys::kIDataAutoFill, false));

    // With autofill on the next dialog starts from those defaults, and "Done" writes them
    // again even when nothing changed.
    NIData fresh;
    // Removes the file left by the first "Done", so the bytes read below were written by the next
    // one.
    fs::remove(defaults);
    // No template path is given: the one the first "Done" stored is used again.
    auto first = Make(&fresh);
    Run(*first, [&](wxDialog* d) {
        SetValues(first->Layout(), {"Textil Norte", "Hojas"});
        Click(d, Dialog::kDone);
    });
    const std::string written = Bytes(defaults);
    // Needed because Bytes also returns an empty string for a missing file, and two missing files
    // would compare equal at the end.
    EXPECT_FALSE(written.empty());
    NIData next;
    auto second = Make(&next);
    Run(*second, [&](wxDialog* d) {
        // The record is new and empty, so these texts can only have come from the defaults file.
        EXPECT_EQ(Values(second->Layout()), (std::vector<std::string>{"Textil Norte", "Hojas"}));
        // Deleted after it has been read and before "Done", without a change to the fields; if the
        // file exists afterwards, "Done" wrote it.
        fs::remove(defaults);
        Click(d, Dialog::kDone);
    });
    EXPECT_EQ(Bytes(defaults), written);
}

TEST_F(InfoDialog, ATemplateThatDoesNotLoadIsForgotten)
{
    // A file too large to be a template, one that is not there and a folder.
    Put(folder / "huge.id", kTemplate);
    // Stretches the file to 17 * 1048576 = 17825792 bytes. It still begins with a valid template,
    // so the size is what makes it fail.
    fs::resize_file(folder / "huge.id", uint64_t(17) << 20);
    fs::create_directories(folder / "folder.id");
    for (const fs::path& path : {folder / "huge.id", folder / "missing.id", folder / "folder.id"}) {
        SCOPED_TRACE(path.string());
        // Made anew for each path, so the count below is the number of messages for that file
        // alone.
        MessageBoxAnswers boxes;
        boxes.answer = wxID_OK;
        auto dialog = Make(&record, path.string());
        Run(*dialog, [&](wxDialog* d) {
            // The path is already dropped while the dialog is open, and without a template there
            // is nothing to import into.
            EXPECT_TRUE(dialog->TemplatePath().empty());
            EXPECT_FALSE(Enabled(d, Dialog::kImport));
            Click(d, Dialog::kDone);
        });
        ASSERT_EQ(boxes.messages.size(), 1u);
        EXPECT_NE(boxes.messages[0].find("plantilla"), std::string::npos) << boxes.messages[0];
        // The fallback text comes back only when no path is stored; a path left behind would be
        // returned in its place.
        EXPECT_EQ(ColorationsPrefs::ReadText(ColorationsKeys::kIDataLayoutPath, "gone"), "gone")
            << "the key is removed";
    }
}

TEST_F(InfoDialog, ADatFileTakenOutComesBackAndADamagedOneChangesNothing)
{
    auto dialog = Make(&record, (folder / "ficha.id").string());
    // Has no extension on purpose, so the export has to add ".dat" to the chosen name.
    const std::string exported = (folder / "out").string();
    NIData replaced;
    MessageBoxAnswers boxes;
    boxes.answer = wxID_OK;
    Run(*dialog, [&](wxDialog* d) {
        // The proposal is the document's name and the record's, as a ".dat" beside nothing.
        answers = {exported};
        Click(d, Dialog::kExport);
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(chosen[0].first, Dialog::FileChoice::kExport);
        // The document name loses ".psd", and the record's part after the underscore is empty.
        EXPECT_EQ(chosen[0].second, "design_.dat") << "the record has no \"Name\"";
        ASSERT_TRUE(fs::exists(exported + ".dat")) << "the extension is set again";

        // Overwrites both fields, so the import must really bring the exported texts back.
        SetValues(dialog->Layout(), {"otro", "otro"});
        // Set before the import, which is when the dialog takes its record from the source.
        sourced = &replaced;
        answers = {exported + ".dat"};
        Click(d, Dialog::kImport);
        EXPECT_EQ(Values(dialog->Layout()), (std::vector<std::string>{"Textil Sur", "Flores 12"}));
        EXPECT_EQ(dialog->Information(), &replaced) << "the record source gives the record";
        EXPECT_TRUE(boxes.messages.empty());

        const std::string good = Bytes(exported + ".dat");
        // Cuts the last three bytes off, so the contents end too early.
        Put(folder / "truncated.dat", good.substr(0, good.size() - 3));
        std::string corrupted = good;
        // Keeps the full length and changes one byte, so this file is damaged without being
        // shorter.
        corrupted[11] = char(0x7F);
        Put(folder / "corrupted.dat", corrupted);
        SetValues(dialog->Layout(), {"kept", "kept"});
        for (const char* name : {"truncated.dat", "corrupted.dat"}) {
            // Filled again in each round, since the chooser has used up the previous answer.
            answers = {(folder / name).string()};
            Click(d, Dialog::kImport);
            EXPECT_EQ(Values(dialog->Layout()), (std::vector<std::string>{"kept", "kept"})) << name;
        }
        Click(d, Dialog::kDone);
    });
    // One message for each damaged file and none for the good import before them.
    ASSERT_EQ(boxes.messages.size(), 2u);
    for (const std::string& message : boxes.messages) {
        EXPECT_NE(message.find("importando"), std::string::npos) << message;
        // Both files are reported with the same code, also the one whose length is unchanged.
        EXPECT_NE(message.find(std::to_string(kLayoutFieldValuesTruncated)), std::string::npos) << message;
    }
}

TEST_F(InfoDialog, AResizeMovesTheButtonsAndGrowsTheView)
{
    auto dialog = Make(&record, (folder / "ficha.id").string());
    Run(*dialog, [&](wxDialog* d) {
        // The rectangles before the resize, by item number; the differences below are taken
        // against them.
        std::map<int32_t, _t_ADMRect> before;
        for (int32_t id = 1; id <= 9; ++id)
            sADMItem.GetBoundsRect(sADMDialog.GetItem(d, id), &before[id]);
        _t_ADMRect bounds{};
        sADMDialog.GetBoundsRect(d, &bounds);
        // 40 wider and 30 taller: two different amounts, so a mix-up of width and height would
        // show.
        bounds.right += 40;
        bounds.bottom += 30;
        sADMDialog.SetBoundsRect(d, &bounds);
        // The items must be arranged before their rectangles are read again.
        dialog->ArrangeItems();
        // The four numbers are the changes of the left, top, right and bottom edges. Equal changes
        // on opposite edges mean the item moved; a change on the right or bottom alone means it
        // grew.
        const auto moved = [&](int32_t id, int32_t dl, int32_t dt, int32_t dr, int32_t db) {
            _t_ADMRect now{};
            sADMItem.GetBoundsRect(sADMDialog.GetItem(d, id), &now);
            const _t_ADMRect& was = before[id];
            EXPECT_EQ(now.left - was.left, dl) << "item " << id;
            EXPECT_EQ(now.top - was.top, dt) << "item " << id;
            EXPECT_EQ(now.right - was.right, dr) << "item " << id;
            EXPECT_EQ(now.bottom - was.bottom, db) << "item " << id;
        };
        // These follow the right edge and keep their height in the window.
        for (int32_t id : {Dialog::kDone, Dialog::kImport, Dialog::kExport, Dialog::kAutofill})
            moved(id, 40, 0, 40, 0);
        // Follows the bottom right corner without changing its size.
        moved(Dialog::kTemplate, 40, 30, 40, 30);
        // Grows in width only, while the view below grows both ways.
        moved(Dialog::kTemplateTitle, 0, 0, 40, 0);
        moved(Dialog::kView, 0, 0, 40, 30);
        // Stays at the right edge and gains the same 30 in height as the view.
        moved(Dialog::kScrollBar, 40, 0, 40, 30);
        Click(d, Dialog::kDone);
    });
}

} // namespace
