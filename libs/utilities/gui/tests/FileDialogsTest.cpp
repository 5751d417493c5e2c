/*
 * Checks the file dialog helpers at two levels. The pure ones, which build filter texts, result
 * paths, default extensions and centred positions, are compared with exact values. The functions
 * that run dialogs are driven without a user: wxWidgets' modal hooks answer in place of the
 * dialog, so the tests can check the return code, the caller's path and the arguments the dialog
 * received.
 */
#include "libs/utilities/gui/FileDialogs.h"
#include "libs/utilities/NPath.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/testing.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

FileDialogFilter Filter(const char* description, const char* extension)
{
    FileDialogFilter f;
    // Zeroing first matters: strncpy copies at most size - 1 bytes, so the last byte stays zero
    // and even a cut-off text is terminated.
    std::memset(&f, 0, sizeof f);
    std::strncpy(f.description, description, sizeof f.description - 1);
    std::strncpy(f.extension, extension, sizeof f.extension - 1);
    return f;
}

const std::string kBOM = "\xEF\xBB\xBF";

} // namespace

TEST(FileDialogs, FilterTextListsEveryRecordAndEndsWithTwoZeros)
{
    const FileDialogFilter filters[] = {Filter("amp", "amp"), Filter("*.*", "*")};
    const std::u16string text = BuildFileDialogFilterText(filters, 2);
    // The length is given because the text holds zeros that would end a plain literal. 20 is 4 + 6
    // for the first record, 4 + 4 for the second and two closing zeros, the last being the
    // literal's own terminator.
    EXPECT_EQ(text, std::u16string(u"amp\0*.amp\0*.*\0*.*\0\0", 20));
    EXPECT_EQ(BuildFileDialogWildcard(filters, 2), wxString("amp|*.amp|*.*|*.*"));

    EXPECT_EQ(BuildFileDialogFilterText(nullptr, 0), std::u16string(u"\0\0", 2));
    EXPECT_EQ(BuildFileDialogFilterText(filters, 0), std::u16string(u"\0\0", 2));
    EXPECT_TRUE(BuildFileDialogWildcard(filters, 0).empty());
}

TEST(FileDialogs, FilterRecordTextsAreReadByTheirMarks)
{
    FileDialogFilter utf16;
    std::memset(&utf16, 0, sizeof utf16);
    // FF FE marks UTF-16 with the low byte first, so E9 00 is U+00E9. The zeroed rest of the field
    // ends the text.
    const unsigned char description[] = {0xFF, 0xFE, 'T', 0, 0xE9, 0, 'x', 0};
    std::memcpy(utf16.description, description, sizeof description);
    std::memcpy(utf16.extension, "\xEF\xBB\xBFtif", 6);
    FileDialogFilter full = Filter("", "");
    // With both fields full, only their sizes can stop the reader; the expected text therefore has
    // exactly 256 and 32 characters.
    std::memset(full.description, 'a', sizeof full.description); // no terminating zero
    std::memset(full.extension, 'b', sizeof full.extension);
    const FileDialogFilter filters[] = {utf16, full};

    const std::u16string text = BuildFileDialogFilterText(filters, 2);
    const std::u16string expected = std::u16string(u"T\u00E9x\0*.tif\0", 10) + std::u16string(256, u'a') +
                                    u'\0' + u"*." + std::u16string(32, u'b') + std::u16string(3, u'\0');
    EXPECT_EQ(text, expected);
    EXPECT_EQ(ReadFileDialogFilterText(utf16.description, sizeof utf16.description), "T\xC3\xA9x");
}

TEST(FileDialogs, ResultPathsCarryTheUtf8Mark)
{
    const std::string bytes = FileDialogResultPath(wxString::FromUTF8("/tmp/\xC3\xA9t\xC3\xA9.tif"));
    EXPECT_EQ(bytes, kBOM + "/tmp/\xC3\xA9t\xC3\xA9.tif");
    // NPath takes the encoding from the mark and leaves it out of the plain string.
    const NPath path(bytes);
    EXPECT_EQ(path.GetEncoding(), NString::kEncodingUTF8);
    EXPECT_EQ(path.GetStdString(), "/tmp/\xC3\xA9t\xC3\xA9.tif");
}

TEST(FileDialogs, DefaultExtensionOnlyForNamesWithoutOne)
{
    EXPECT_EQ(AddDefaultExtension("/tmp/design", "tif"), wxString("/tmp/design.tif"));
    EXPECT_EQ(AddDefaultExtension("/tmp/design.psd", "tif"), wxString("/tmp/design.psd"));
    EXPECT_EQ(AddDefaultExtension("/tmp/design", "*"), wxString("/tmp/design"));
    EXPECT_EQ(AddDefaultExtension("/tmp/design", ""), wxString("/tmp/design"));
    // The dot in the folder v1.2 must not count as an extension of the file name.
    EXPECT_EQ(AddDefaultExtension("/tmp/v1.2/design", "tif"), wxString("/tmp/v1.2/design.tif"));
}

TEST(FileDialogs, CentringArithmeticRoundsHalvesTowardZero)
{
    int32_t left = 0, top = 0;
    // Owner left, top, width and height, then dialog width and height. Left is 100 + 401 / 2 - 200
    // / 2 = 200, top is 50 + 301 / 2 - 101 / 2 = 150.
    CenteredDialogPosition(100, 50, 401, 301, 200, 101, left, top);
    EXPECT_EQ(left, 100 + 200 - 100);
    EXPECT_EQ(top, 50 + 150 - 50);
    // Left is -10 + 50 - 150 = -110. Rounding the halved difference (100 - 301) / 2 downward would
    // give -111 instead.
    CenteredDialogPosition(-10, -20, 100, 100, 301, 401, left, top); // larger than its owner
    EXPECT_EQ(left, -10 + 50 - 150);
    EXPECT_EQ(top, -20 + 50 - 200);
}

TEST(FileDialogs, CenterDialogHookNeedsAnOwner)
{
    EXPECT_EQ(CenterDialogHook(nullptr), 0);
    wxFrame* owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(100, 80), wxSize(400, 300));
    wxDialog* orphan = new wxDialog(nullptr, wxID_ANY, "orphan", wxPoint(0, 0), wxSize(100, 60));
    EXPECT_EQ(CenterDialogHook(orphan), 0);
    wxDialog* dialog = new wxDialog(owner, wxID_ANY, "child", wxPoint(0, 0), wxSize(100, 60));
    const wxSize size = dialog->GetSize();
    EXPECT_EQ(CenterDialogHook(dialog), 1);
    // The hook may move the dialog but must not resize it.
    EXPECT_EQ(dialog->GetSize(), size);
    orphan->Destroy();
    dialog->Destroy();
    owner->Destroy();
}

TEST(FileDialogs, CancelLeavesThePathAsItWas)
{
    const FileDialogFilter filters[] = {Filter("TIFF", "tif"), Filter("All", "*")};
    std::string path = "/tmp/unchanged.tif";
    int16_t rc = 0;
    // The expectation answers the file dialog with Cancel, and the test fails if no such dialog
    // appears.
    wxTEST_DIALOG(rc = RunOpenFileDialog(nullptr, nullptr, path, filters, 2, 1, nullptr),
                  wxExpectModal<wxFileDialog>("", wxID_CANCEL));
    EXPECT_EQ(rc, -43);
    EXPECT_EQ(path, "/tmp/unchanged.tif");

    wxTEST_DIALOG(rc = RunSaveFileDialog(nullptr, nullptr, path, filters, 2, 1, "Save"),
                  wxExpectModal<wxFileDialog>("", wxID_CANCEL));
    EXPECT_EQ(rc, -43);
    EXPECT_EQ(path, "/tmp/unchanged.tif");

    wxTEST_DIALOG(rc = RunFolderDialog(nullptr, nullptr, path, "Folder"),
                  wxExpectDismissableModal<wxDirDialog>(wxID_CANCEL));
    EXPECT_EQ(rc, -43);
    EXPECT_EQ(path, "/tmp/unchanged.tif");
}

// Looks at each modal dialog as it is about to show, then answers for it.
class CapturingHook : public wxModalDialogHook
{
public:
    // Registration lasts as long as the object, so each hook needs a scope of its own; otherwise
    // an earlier one could still answer a later dialog.
    explicit CapturingHook(int answer) : m_answer(answer) { Register(); }
    ~CapturingHook() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        if (auto* file = dynamic_cast<wxFileDialog*>(dialog)) {
            title = file->GetMessage();
            wildcard = file->GetWildcard();
            filterIndex = file->GetFilterIndex();
            style = file->GetWindowStyleFlag();
        } else if (auto* folder = dynamic_cast<wxDirDialog*>(dialog)) {
            title = folder->GetMessage();
        }
        ++shown;
        // Any value but wxID_NONE keeps the dialog from showing and becomes the result of
        // ShowModal.
        return m_answer;
    }
    void Exit(wxDialog*) override {}

    wxString title, wildcard;
    // -1 tells "no file dialog seen" from the first filter, which is 0.
    int filterIndex = -1;
    long style = 0;
    int shown = 0;

private:
    int m_answer;
};

TEST(FileDialogs, DialogsGetTheirArguments)
{
    const FileDialogFilter filters[] = {Filter("TIFF", "tif"), Filter("All", "*")};
    std::string path = kBOM + "/tmp/f\xC3\xA9/design";
    {
        CapturingHook hook(wxID_CANCEL);
        EXPECT_EQ(RunSaveFileDialog(nullptr, nullptr, path, filters, 2, 2, "Sav\xC3\xA9"), -43);
        EXPECT_EQ(hook.shown, 1);
        EXPECT_EQ(hook.title, wxString::FromUTF8("Sav\xC3\xA9"));
        EXPECT_EQ(hook.wildcard, wxString("TIFF|*.tif|All|*.*"));
        // Callers count filters from 1 and the toolkit from 0, so the 2 passed above arrives as 1.
        EXPECT_EQ(hook.filterIndex, 1);
        EXPECT_TRUE(hook.style & wxFD_SAVE);
        // The save dialog is not to ask about overwriting by itself.
        EXPECT_FALSE(hook.style & wxFD_OVERWRITE_PROMPT);
    }
    {
        CapturingHook hook(wxID_CANCEL);
        EXPECT_EQ(RunOpenFileDialog(nullptr, nullptr, path, filters, 2, 1, nullptr), -43);
        // A null title reaches the dialog as an empty message.
        EXPECT_TRUE(hook.title.empty());
        EXPECT_EQ(hook.filterIndex, 0);
        EXPECT_TRUE(hook.style & wxFD_OPEN);
        EXPECT_TRUE(hook.style & wxFD_FILE_MUST_EXIST);
    }
    {
        CapturingHook hook(wxID_CANCEL);
        std::string folder = "/tmp";
        EXPECT_EQ(RunFolderDialog(nullptr, nullptr, folder, "Folder"), -43);
        EXPECT_EQ(hook.title, wxString("Folder"));
    }
    // Accepted without anything chosen (the toolkit reports no path): as a
    // cancel, the caller's path untouched.
    {
        CapturingHook hook(wxID_OK);
        std::string folder = "/tmp";
        EXPECT_EQ(RunFolderDialog(nullptr, nullptr, folder, nullptr), -43);
        EXPECT_EQ(folder, "/tmp");
    }
}
