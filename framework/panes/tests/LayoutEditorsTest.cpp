// The in-place editors of list views. The text editor wired both ways to a real list
// view with renumbered messages: opened by a double click over the field, Escape,
// Enter, Tab and leaving the entry, the values stored back in the model; its place at
// the view's right edge; the text the record can take. The colour editor answering
// FILTERCOLOR and gradient-level requests through the colour-picking routine, with the
// host's picker scripted, and wired to a list view beside the text editor.
#include "framework/panes/EditLayoutColor.h"
#include "framework/panes/EditLayoutTextPane.h"

#include "framework/cms/CStConvertColor.h"
#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PickerPreferenceKeys.h"
#include "framework/panes/ViewContainerPaneDD.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/panes/tests/RecordingColorSpace.h"
#include "framework/panes/tests/ViewContainerFixtures.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NGradient.h"
#include "libs/utilities/CNewDataController.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

using namespace panetest;

namespace {

// Keeps every answer (the edited message) it hears.
class Answers : public CListener
{
public:
    // The controller given to the base is the global one, the same that the owner broadcaster of
    // the pane tests uses. The number passed here is the one heard after any remapping: 20075 for
    // the wired text editor, 18075 for a colour editor used alone.
    explicit Answers(int32_t message) : CListener(GetGlobalDataController()), m_message(message) {}
    // The parameter is dereferenced only for the awaited number, because other messages, such as
    // end edit, may carry a null pointer. The record is copied, so later edits by the same editor
    // do not alter what a test has already collected.
    void ListenToMessage(int32_t message, void* parameter) override
    {
        if (message == m_message)
            records.push_back(*static_cast<const ViewCellRecord*>(parameter));
    }
    std::vector<ViewCellRecord> records;

private:
    int32_t m_message;
};

std::string Text(const char* recordText)
{
    return std::string(recordText);
}

// The UTF-8 byte order mark. An editor's answer carries these three bytes ahead of the text, so
// they count against the room in the record, while the value that reaches the filler no longer has
// them.
constexpr char kMark[] = "\xEF\xBB\xBF";

// Two text fields in a 40 x 20 cell: a user field at 0 and a plain one at 24.
const char kTwoFields[] =
    "<BODY WIDTH=\"40\" HEIGHT=\"20\" "
    "<FIELD NAME=\"__USR_DOC_Note\" TYPE=\"19\" LEFT=\"0\" TOP=\"0\" WIDTH=\"20\" HEIGHT=\"20\">"
    "<ITEM LEFT=\"20\" TOP=\"0\" WIDTH=\"4\" HEIGHT=\"20\">"
    "<FIELD NAME=\"Plain\" TYPE=\"19\" LEFT=\"24\" TOP=\"0\" WIDTH=\"16\" HEIGHT=\"20\">>";

// A list view of four entries in a shown dialog, for the editors to work on.
class EditorListTest : public DialogTest
{
protected:
    // The dialog is really shown and the pending events are run before a test starts, so the
    // editors work on realized controls.
    void SetUp() override
    {
        DialogTest::SetUp();
        wxDialog* d = dialog->GetDialog();
        d->SetAffirmativeId(wxID_NONE); // Enter belongs to the entry
        d->Show();
        wxTheApp->Yield(true);
    }
    // The view sits on an item of the dialog, so it has to go while the dialog still exists.
    void TearDown() override
    {
        view.reset();
        DialogTest::TearDown();
    }
    void MakeView(const char* layoutText, CLayoutFillData* fill)
    {
        // The list's elements are pointers, which is why the element size is that of a pointer and
        // AddItems is given the address of p. The entries vector may move its unique_ptrs as it
        // grows, but the Entry objects stay where they are, so the pointers in the list remain
        // good.
        list = std::make_unique<CList>(&controller, int32_t(sizeof(void*)));
        for (int32_t i = 0; i < 4; ++i) {
            entries.push_back(std::make_unique<Entry>(i));
            void* p = entries.back().get();
            list->AddItems(&p, 1);
        }
        model = std::make_unique<FakeModel>(list.get());
        layout = std::make_unique<CLayout>(&controller, nullptr);
        ASSERT_EQ(layout->ParseTemplate(layoutText, nullptr), 0);
        // The item starts at 10, 10 and is 200 wide and 300 high. The expected places of the entry
        // below all begin with that 10.
        view = std::make_unique<ViewContainerPaneDD>(NewItem("ADM User Type", 10, 10, 210, 310), &controller,
                                                     model.get(), layout.get(), fill, nullptr);
        view->Init();
    }
    wxControl* NewItem(const char* type, int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        return NewDialogItem(dialog->GetDialog(), type, left, top, right, bottom);
    }
    // A double click on the cell of a row, h pixels into it.
    void DoubleClick(int32_t row, int32_t h)
    {
        wxControl* item = view->GetItem();
        // One pixel of border, then 21 pixels a row (the 20 of the cell and one between rows),
        // then 10 to land mid-cell. Row 1 gives 32 and row 2 gives 53.
        const int32_t y = 1 + 21 * row + 10;
        // A double click arrives after a complete first click, so the view sees the press and
        // release of the cell before the event that opens the editor.
        MouseAt(item, wxEVT_LEFT_DOWN, 1 + h, y);
        MouseAt(item, wxEVT_LEFT_UP, 1 + h, y);
        MouseAt(item, wxEVT_LEFT_DCLICK, 1 + h, y);
    }

    // Members are destroyed in reverse order, so the controller, whose address the list, the
    // layout and the view are given, goes last, and the entries outlive the model.
    CNewDataController controller;
    std::unique_ptr<CList> list;
    std::vector<std::unique_ptr<Entry>> entries;
    std::unique_ptr<FakeModel> model;
    std::unique_ptr<CLayout> layout;
    std::unique_ptr<ViewContainerPaneDD> view;
};

class TextEditorWiring : public EditorListTest
{
protected:
    void SetUp() override
    {
        EditorListTest::SetUp();
        MakeView(layoutText, &filler);
        editor = std::make_unique<EditLayoutTextPane>(NewItem("ADM Text Edit Type", 0, 0, 10, 10), nullptr);
        entry = dynamic_cast<wxTextCtrl*>(editor->GetItem());
        // The owner's numbers on both sides, connected both ways.
        for (auto [from, to] : {std::pair{18204, 20204}, std::pair{18075, 20075}, std::pair{18076, 20076}}) {
            // The same mapping on both sides is what lets the two meet. 18204 is the request to
            // edit, 18075 the answer with the edited record and 18076 the end of an edit; after
            // this they travel as 20204, 20075 and 20076, and a test calling the editor directly
            // must use the new numbers.
            view->RemapMessage(from, to);
            editor->RemapMessage(from, to);
        }
        // Requests and end edit go from the view to the editor, answers go back from the editor to
        // the view. The answers object only listens in, so a test can check both the record sent
        // and what the view did with it.
        view->AddListener(editor.get());
        editor->AddListener(view.get());
        editor->AddListener(&answers);
    }
    void TearDown() override
    {
        // The editor owns the pane over an entry of the dialog and is connected to the view, so it
        // is released before either of them.
        editor.reset();
        EditorListTest::TearDown();
    }
    _t_ADMRect EntryBounds()
    {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(entry, &r);
        return r;
    }

    // Kept as a member so that a derived fixture can put in another layout before SetUp builds the
    // view from it.
    const char* layoutText = kTwoFields;
    TestFiller filler;
    std::unique_ptr<EditLayoutTextPane> editor;
    wxTextCtrl* entry = nullptr;
    Answers answers{20075};
};

// A number and a text field whose FORMAT adds a unit.
class FormattedTextEditorWiring : public TextEditorWiring
{
protected:
    // The layout is replaced in the constructor because the test framework runs SetUp after it,
    // and SetUp is where the text is parsed. The field places match those of kTwoFields, so a
    // click at 5 hits the first field and one at 30 the second.
    FormattedTextEditorWiring()
    {
        layoutText = "<BODY WIDTH=\"40\" HEIGHT=\"20\" "
                     "<FIELD NAME=\"Ancho\" TYPE=\"8\" FORMAT=\"%d mm\" LEFT=\"0\" TOP=\"0\" WIDTH=\"20\" "
                     "HEIGHT=\"20\">"
                     "<FIELD NAME=\"Nota\" TYPE=\"19\" FORMAT=\"%s mm\" LEFT=\"24\" TOP=\"0\" WIDTH=\"16\" "
                     "HEIGHT=\"20\">>";
    }
};

TEST_F(TextEditorWiring, EscapeRestoresEnterCommitsTabMovesOnAndLeavingCommits)
{
    // Before the first request the entry is parked out of the way and disabled; it must come back
    // to this place after each commit that opens no further field.
    EXPECT_EQ(EntryBounds().left, EditLayoutTextPane::kParked);
    EXPECT_FALSE(sADMItem.IsEnabled(entry));

    // Five pixels into the cell lies inside the first field, which spans 0 to 20.
    DoubleClick(1, 5);
    ASSERT_TRUE(editor->IsActive());
    EXPECT_TRUE(view->IsEditOutstanding()) << "the editor accepted the request";
    // The entry is larger than the field so that its text lies over the cell's: 4 pixels more on
    // the left and right, 3 more at the top and bottom. Here the left is 10 + 1 + 0 - 4 = 7, the
    // top 29, the width 28 and the height 26.
    EXPECT_EQ(EntryBounds().left, 10 + 1 + 0 - 4);
    EXPECT_EQ(EntryBounds().top, 10 + 1 + 21 + 0 - 3);
    EXPECT_EQ(EntryBounds().right - EntryBounds().left, 20 + 8);
    EXPECT_EQ(EntryBounds().bottom - EntryBounds().top, 20 + 6);
    EXPECT_TRUE(sADMItem.IsEnabled(entry));
    EXPECT_EQ(entry->GetValue(), "__USR_DOC_Note:1");

    // ChangeValue replaces the text without sending a text event, so the editor learns of the new
    // text only when a key or a focus change makes it look.
    entry->ChangeValue("Rojo");
    SendKey(entry, WXK_ESCAPE);
    EXPECT_EQ(entry->GetValue(), "__USR_DOC_Note:1") << "Escape puts the text back";
    EXPECT_TRUE(editor->IsActive()) << "and keeps the editor open";
    EXPECT_TRUE(answers.records.empty());

    entry->ChangeValue("Rojo");
    SendKey(entry, WXK_RETURN);
    ASSERT_EQ(answers.records.size(), 1u);
    // The flags tell the view how the edit ended: 1 for a plain commit, 2 for a commit that wants
    // the next field.
    EXPECT_EQ(answers.records[0].changeFlags, 1);
    // The record holds the mark and then the text. The next check shows that the view hands on the
    // bare text, under a key made of the row number and the field name.
    EXPECT_EQ(Text(answers.records[0].value.text), std::string(kMark) + "Rojo");
    EXPECT_EQ(filler.stored["1__USR_DOC_Note"], "Rojo") << "stored back through the view";
    EXPECT_EQ(model->saves, 1) << "with an undo state";
    EXPECT_FALSE(editor->IsActive());
    EXPECT_FALSE(view->IsEditOutstanding());
    EXPECT_EQ(EntryBounds().left, EditLayoutTextPane::kParked);

    // Tab commits with flags 2; the view asks for the next field of the cell.
    DoubleClick(2, 5);
    ASSERT_TRUE(editor->IsActive());
    entry->ChangeValue("Verde");
    SendKey(entry, WXK_TAB);
    ASSERT_GE(answers.records.size(), 2u);
    // The view answers the Tab by sending a new request while it is still handling the commit, so
    // the editor has to finish with the old record before it broadcasts. By the time SendKey
    // returns the entry is already open again.
    EXPECT_EQ(answers.records[1].changeFlags, 2);
    EXPECT_EQ(filler.stored["2__USR_DOC_Note"], "Verde");
    ASSERT_TRUE(editor->IsActive()) << "open over the next field";
    EXPECT_TRUE(view->IsEditOutstanding()) << "the next edit is outstanding";
    // The next field belongs to the same row; only the element changes, from the one at 0 to the
    // one at 24, which puts the left edge at 31.
    EXPECT_EQ(editor->GetRecord().element.index, 2);
    EXPECT_EQ(EntryBounds().left, 10 + 1 + 24 - 4);
    EXPECT_EQ(entry->GetValue(), "Plain:2");

    // Leaving the entry commits as Enter does.
    entry->ChangeValue("Azul");
    // ChangeValue leaves the control marked as unmodified, so the mark is set by hand to look like
    // typing.
    entry->MarkDirty();
    // The focus event is built and delivered by hand, which keeps the test independent of whether
    // the window system really gave the entry the focus.
    wxFocusEvent lost(wxEVT_KILL_FOCUS, entry->GetId());
    lost.SetEventObject(entry);
    entry->GetEventHandler()->ProcessEvent(lost);
    // Exactly three answers for Enter, Tab and leaving: opening and closing the entry must not
    // send a commit of their own.
    ASSERT_EQ(answers.records.size(), 3u);
    EXPECT_EQ(answers.records[2].changeFlags, 1);
    EXPECT_EQ(filler.stored["2Plain"], "Azul");
    EXPECT_FALSE(editor->IsActive());
}

// The entry shows a field as formatted ("12 mm"); committing that text again keeps the
// value, where the unit was read as part of it: a number became 0, a text grew the unit.
TEST_F(FormattedTextEditorWiring, AFormattedValueCommittedInPlaceKeepsItsValue)
{
    // The steps run in order on the same two fields, so each opens on what the one before stored.
    // After "12" is stored as "12 mm", the empty steps commit the shown "12 mm" twice more and
    // must still end with "12 mm", not "0 mm" or "12 mm mm".
    const struct
    {
        int32_t h;
        const char* key;
        const char* typed; // what the user leaves in the entry, empty for what it showed
        const char* stored;
    } steps[] = {
        {5, "1Ancho", "12", "12 mm"},    {5, "1Ancho", "", "12 mm"},    {5, "1Ancho", "", "12 mm"},
        {5, "1Ancho", "15 mm", "15 mm"}, {30, "1Nota", "12", "12 mm"},  {30, "1Nota", "", "12 mm"},
        {30, "1Nota", "", "12 mm"},      {30, "1Nota", "7 mm", "7 mm"},
    };
    for (const auto& step : steps) {
        DoubleClick(1, step.h);
        ASSERT_TRUE(editor->IsActive()) << step.key;
        // For an empty step the entry's own text is put back in, which commits exactly what the
        // formatted field displayed.
        entry->ChangeValue(*step.typed ? wxString::FromUTF8(step.typed) : entry->GetValue());
        SendKey(entry, WXK_RETURN);
        EXPECT_EQ(filler.stored[step.key], step.stored) << step.key << " typed \"" << step.typed << '"';
    }
}

TEST_F(TextEditorWiring, TheEntryIsCutTwoPixelsInsideTheViewsRightEdgeAndOtherKindsAreIgnored)
{
    // The record is filled by hand and sent straight to the editor, so the view's right edge can
    // be varied without resizing a real view.
    ViewCellRecord record;
    record.itemBounds = {10, 10, 310, 0};
    record.cellRect = {1, 1, 21, 41};
    record.element.kind = kLayoutKindField;
    record.element.left = 24;
    record.element.right = 40;
    record.element.top = 0;
    record.element.bottom = 20;
    // The field is 16 wide, so the entry wants 24 pixels from 31 to 55. A view ending at 57 leaves
    // exactly that, as 57 - 2 = 55; at 56 the entry stops at 54 and is 23 wide, and at 40 it stops
    // at 38 and is 7 wide.
    const struct
    {
        int16_t right;
        int32_t width;
    } cases[] = {{300, 24}, {57, 24}, {56, 23}, {40, 7}};
    for (const auto& c : cases) {
        record.itemBounds.right = c.right;
        record.accepted = 0;
        editor->ListenToMessage(20204, &record);
        // The editor reports through the sender's own record that it took the request; the flag is
        // cleared before each case so an old 1 cannot pass for a new one.
        EXPECT_EQ(record.accepted, 1);
        EXPECT_EQ(EntryBounds().left, 31) << c.right;
        EXPECT_EQ(EntryBounds().right - EntryBounds().left, c.width) << "view right " << c.right;
        // Ending the edit closes the entry, so each case opens it afresh. It also sends an answer
        // although nothing was typed, which is why four are counted after the loop.
        editor->ListenToMessage(20076, nullptr); // the view's end edit commits
    }
    EXPECT_EQ(answers.records.size(), 4u);
    // A request for an element that is not text must leave the flag at 0, so that another editor
    // on the same view can deal with it and the view does not wait for this one.
    record.element.kind = kLayoutKindFilterColor;
    record.accepted = 0;
    editor->ListenToMessage(20204, &record);
    EXPECT_EQ(record.accepted, 0);
    EXPECT_FALSE(editor->IsActive());
}

TEST_F(TextEditorWiring, LongEntriesCommitTheirFirst252BytesAtAWholeCharacter)
{
    // The record's text has 256 bytes; the mark takes 3 and the final zero 1, which leaves 252.
    // With "a" before two-byte characters, 125 of them reach byte 251 and the next would be split
    // at 252, so only 251 bytes are kept.
    const struct
    {
        std::string typed;
        size_t kept;
    } cases[] = {{std::string(252, 'a'), 252},
                 {std::string(253, 'a'), 252},
                 {std::string(300, 'a'), 252},
                 {"a" + std::string(150 * 2, 'x'), 252},
                 {"a" +
                      [] {
                          std::string s;
                          for (int i = 0; i < 150; ++i)
                              s += "\xC3\xA9"; // é, two bytes
                          return s;
                      }(),
                  251},
                 {"", 0}};
    for (const auto& c : cases) {
        char record[256];
        // Filling the buffer with a letter first makes a missing final zero show up as a wrong
        // length.
        std::memset(record, 'Z', sizeof record);
        EditLayoutTextPane::StoreCellText(c.typed, record);
        EXPECT_EQ(std::string(record, 3), kMark);
        EXPECT_EQ(std::strlen(record + 3), c.kept) << c.typed.size();
        EXPECT_EQ(std::string(record + 3), c.typed.substr(0, c.kept));
    }
    // Through the entry: a 300-byte text is not lost.
    DoubleClick(0, 5);
    ASSERT_TRUE(editor->IsActive());
    std::string long300;
    for (int i = 0; i < 100; ++i)
        long300 += "\xE2\x82\xAC"; // €, three bytes
    entry->ChangeValue(wxString::FromUTF8(long300));
    SendKey(entry, WXK_RETURN);
    ASSERT_EQ(answers.records.size(), 1u);
    // 100 characters of three bytes make 300. The limit of 252 is exactly 84 of them, so here the
    // cut needs no step back and the stored text is the first 252 bytes.
    EXPECT_EQ(Text(answers.records[0].value.text), kMark + long300.substr(0, 252));
    EXPECT_EQ(filler.stored["0__USR_DOC_Note"], long300.substr(0, 252));
}

// --- The colour editor ------------------------------------------------------------

class ColorEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prefs = std::make_unique<PrefsScope>("ColorEditor");
        // The preference is written after the scope is opened, so it belongs to this test's own
        // preferences. With 1 the editor asks the picker that gScript answers for, and no window
        // waits for a user.
        ASSERT_TRUE(PrefSetLong(kColorPickerTypeKey, 1)); // the host's picker, scripted
        // The script is global, so what an earlier test picked or cancelled has to be cleared.
        gScript = Script{};
        saved = sPSColorSpace;
        // The suite pointer is global as well. It is swapped for the recording one here and must
        // be put back in TearDown, or later tests would go on using it.
        sPSColorSpace = &kRecordingColorSpace;
        editor.AddListener(&answers);
    }
    void TearDown() override
    {
        sPSColorSpace = saved;
        prefs.reset();
    }
    // A request for a gradient level of a ramp of that field type with stops at 0, 100
    // and 255 built through the gradient record.
    ViewCellRecord GradientRequest(uint8_t fieldType, int32_t level)
    {
        ViewCellRecord r;
        r.element.kind = kLayoutKindGradient;
        r.element.fieldType = fieldType;
        r.element.gradientColumn = level;
        // The field type holds both storage and colour mode: below 114 are bytes, below 128 are
        // 16-bit values, the rest are floats, and the remainder by 7 is the mode. So 107, 121 and
        // 135 are all mode 0 in the three storages, and 109 is mode 2 in bytes.
        const int32_t depth = fieldType < 114 ? 8 : fieldType < 128 ? 16 : 32;
        const size_t entry = depth == 8 ? 4 : depth == 16 ? 8 : 16;
        const int32_t mode = (fieldType - 100) % 7;
        // Behind the 256 colours lies one flag byte per level, 255 where the level is a stop. The
        // flags start at 1024, 2048 or 4096, depending on the 4, 8 or 16 bytes of a colour.
        uint8_t* stops = r.value.gradient + 256 * entry;
        for (int32_t stop : {0, 100, 255})
            stops[stop] = 255;
        const float colors[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 1, 1}};
        int k = 0;
        // The stops are visited in the same order as the rows of colors, which k counts through:
        // level 0 gets the first row, 100 the second, 255 the third.
        for (int32_t stop : {0, 100, 255}) {
            float c[4];
            std::memcpy(c, colors[k++], sizeof c);
            uint8_t* at = r.value.gradient + static_cast<size_t>(stop) * entry;
            if (depth == 8) {
                for (int i = 0; i < 4; ++i)
                    at[i] = uint8_t(c[i] * 255);
            } else if (depth == 16) {
                uint16_t v[4];
                for (int i = 0; i < 4; ++i)
                    v[i] = uint16_t(c[i] * 65535);
                // The table is plain bytes, so wider channels are copied in rather than written
                // through a cast pointer.
                std::memcpy(at, v, sizeof v);
            } else {
                std::memcpy(at, c, sizeof c);
            }
        }
        // Only the three stops hold a colour so far; this call fills the levels between them, so
        // the request looks like one from a finished gradient.
        EXPECT_EQ(EditLayoutColor::RebuildGradientTable(r.value.gradient, depth, mode, ""), 0);
        return r;
    }

    std::unique_ptr<PrefsScope> prefs;
    const PSColorSpaceSuite1* saved = nullptr;
    CStConvertColor converter;
    EditLayoutColor editor;
    Answers answers{18075};
};

TEST_F(ColorEditor, AFilterColourAnswersAtOnceWithWhetherItChanged)
{
    ViewCellRecord request;
    request.element.kind = kLayoutKindFilterColor;
    request.element.fieldType = 100; // RGB, bytes
    const uint8_t old[4] = {10, 20, 30, 0};
    std::memcpy(request.value.color, old, 4);

    // The script returns the colour the request already holds. An answer is still sent, but with
    // flags 0, so the receiver knows there is nothing to store.
    gScript.picked = {10, 20, 30, 0};
    editor.ListenToMessage(18204, &request);
    ASSERT_EQ(answers.records.size(), 1u) << "answered inside the request";
    EXPECT_EQ(answers.records[0].changeFlags, 0) << "the same colour";
    EXPECT_EQ(request.accepted, 0) << "the colour editor never keeps an edit outstanding";

    gScript.picked = {200, 100, 50, 0};
    editor.ListenToMessage(18204, &request);
    ASSERT_EQ(answers.records.size(), 2u);
    EXPECT_EQ(answers.records[1].changeFlags, 1);
    EXPECT_EQ((std::array<uint8_t, 3>{answers.records[1].value.color[0], answers.records[1].value.color[1],
                                      answers.records[1].value.color[2]}),
              (std::array<uint8_t, 3>{200, 100, 50}));

    gScript.pickResult = -128;
    editor.ListenToMessage(18204, &request);
    EXPECT_EQ(answers.records.size(), 2u) << "a cancel sends no answer";

    // Other element kinds get no answer; end edit sends the last answer again.
    request.element.kind = kLayoutKindField;
    editor.ListenToMessage(18204, &request);
    EXPECT_EQ(answers.records.size(), 2u);
    // End edit needs no open edit and no parameter: the editor repeats the last answer it has.
    // That repeat is the third record, which puts the answer for the next request at index 3.
    editor.ListenToMessage(18076, nullptr);
    EXPECT_EQ(answers.records.size(), 3u);

    // A float colour of another space is written back in its own storage.
    ViewCellRecord lab;
    lab.element.kind = kLayoutKindFilterColor;
    // 128 + 3 is float storage in mode 3, Lab.
    lab.element.fieldType = 128 + 3;
    const float l[4] = {50, 10, -20, 0};
    std::memcpy(lab.value.color, l, sizeof l);
    // The cancel from above would otherwise stay in force for this pick too.
    gScript.pickResult = 0;
    gScript.pickedSpace = 3;
    gScript.picked = {255, 128, 128, 0};
    editor.ListenToMessage(18204, &lab);
    ASSERT_EQ(answers.records.size(), 4u);
    float back[4];
    std::memcpy(back, answers.records[3].value.color, sizeof back);
    // The picker's bytes are scaled to Lab ranges: 255 becomes a lightness of 100 and 128 becomes
    // 0 on the a axis.
    EXPECT_FLOAT_EQ(back[0], 100);
    EXPECT_FLOAT_EQ(back[1], 0);
}

TEST_F(ColorEditor, ShiftOnAGradientLevelLeavesItAndTheTopAsTheOnlyStopsAbove)
{
    // Level 40 lies between the stops at 0 and 100, so the pick has to make a new stop, and the
    // one at 100 is the one that Shift should remove.
    ViewCellRecord request = GradientRequest(107 + 0, 40); // RGB bytes
    request.modifiers = 32;
    gScript.picked = {0, 0, 255, 0};
    editor.ListenToMessage(18204, &request);
    ASSERT_EQ(answers.records.size(), 1u);
    // This reference and the two pointers below point into the records vector. A further answer
    // can move its storage, so they must not be used after the next request is sent.
    const ViewCellRecord& answer = answers.records[0];
    EXPECT_EQ(answer.changeFlags, 1);
    const uint8_t* table = answer.value.gradient;
    const uint8_t* stops = table + 1024;
    EXPECT_EQ(stops[0], 255) << "stops below the level stay";
    EXPECT_EQ(stops[40], 255);
    EXPECT_EQ(stops[255], 255);
    // The range includes 100, where the request had a stop.
    for (int level = 41; level < 255; ++level)
        ASSERT_EQ(stops[level], 0) << level;
    EXPECT_EQ((std::array<uint8_t, 3>{table[40 * 4], table[40 * 4 + 1], table[40 * 4 + 2]}),
              (std::array<uint8_t, 3>{0, 0, 255}));
    EXPECT_EQ(table[255 * 4], 255) << "the top stays white";

    // Without Shift the other stops stay.
    ViewCellRecord plain = GradientRequest(107 + 0, 40);
    // The script still picks blue. The only difference from the first request is the missing
    // modifier, so the stop at 100 surviving is due to that alone.
    editor.ListenToMessage(18204, &plain);
    EXPECT_EQ(answers.records.back().value.gradient[1024 + 100], 255);
}

TEST_F(ColorEditor, PickingTheOldColourInACmykGradientLeavesTheTableUntouched)
{
    ViewCellRecord request = GradientRequest(107 + 2, 100); // CMYK bytes, 255 no ink
    // The 1024 bytes of colours and the 256 stop flags are copied together, so a new stop or a
    // refilled level would both be noticed.
    const std::vector<uint8_t> before(request.value.gradient, request.value.gradient + 256 * 4 + 256);
    gScript.pickedSpace = 2;
    const uint8_t* old = request.value.gradient + 100 * 4;
    // Level 100 is already a stop, and picking its exact bytes must be recognized as no change.
    // The table then has to come back as it was sent, not rebuilt with slightly different
    // rounding.
    gScript.picked = {old[0], old[1], old[2], old[3]};
    editor.ListenToMessage(18204, &request);
    ASSERT_EQ(answers.records.size(), 1u);
    EXPECT_EQ(answers.records[0].changeFlags, 0);
    EXPECT_EQ(
        std::vector<uint8_t>(answers.records[0].value.gradient, answers.records[0].value.gradient + 1280),
        before);
}

TEST_F(ColorEditor, TablesOfEveryStorageAreRebuiltThroughTheGradient)
{
    for (uint8_t type : {uint8_t(107), uint8_t(121), uint8_t(135)}) {
        // Emptied for each storage, so that index 0 is always the answer for the type being tried.
        answers.records.clear();
        ViewCellRecord request = GradientRequest(type, 40);
        gScript.picked = {0, 0, 255, 0};
        editor.ListenToMessage(18204, &request);
        ASSERT_EQ(answers.records.size(), 1u) << int(type);
        const uint8_t* table = answers.records[0].value.gradient;
        float at40[4] = {}, at70[4] = {};
        if (type == 107) {
            for (int i = 0; i < 3; ++i) {
                at40[i] = table[40 * 4 + i] / 255.0f;
                at70[i] = table[70 * 4 + i] / 255.0f;
            }
        } else if (type == 121) {
            uint16_t v[8];
            // Eight bytes are the four 16-bit channels of one level; the second copy puts level 70
            // into the other half of v.
            std::memcpy(v, table + 40 * 8, 8);
            std::memcpy(v + 4, table + 70 * 8, 8);
            for (int i = 0; i < 3; ++i) {
                at40[i] = v[i] / 65535.0f;
                at70[i] = v[4 + i] / 65535.0f;
            }
        } else {
            std::memcpy(at40, table + 40 * 16, 16);
            std::memcpy(at70, table + 70 * 16, 16);
        }
        EXPECT_NEAR(at40[2], 1, 0.01) << int(type);
        EXPECT_NEAR(at40[0], 0, 0.01) << int(type);
        // Between the new stop (blue) and the one at 100 (green) the ramp was filled.
        EXPECT_GT(at70[1], 0.05f) << int(type);
        EXPECT_GT(at70[2], 0.05f) << int(type);
        const size_t entry = type == 107 ? 4 : type == 121 ? 8 : 16;
        // The picked level has become a stop itself, and the old stop at 100 is kept since no
        // modifier was set.
        EXPECT_EQ(table[256 * entry + 40], 255) << int(type);
        EXPECT_EQ(table[256 * entry + 100], 255) << int(type);
    }
}

TEST_F(ColorEditor, TheTableOfAGradientRecordMatchesTheColourPickersPreview)
{
    // The rebuilt 16-bit table is what the gradient record's own 16-bit preview gives.
    NGradient ramp(256, kSpaceCMYK, false, nullptr);
    const uint8_t ink[4] = {255, 0, 0, 0};
    const uint8_t none[4] = {0, 0, 0, 0};
    ramp.SetColorAt(0, NColor(kSpaceCMYK, 4, ink), 0);
    ramp.SetColorAt(255, NColor(kSpaceCMYK, 4, none), 0);
    // 256 colours of 8 bytes and then the 256 stop flags, 2304 bytes in all.
    std::vector<uint8_t> expected(256 * 8 + 256);
    ASSERT_EQ(ramp.GetPreviewTable16(expected.data()), 0);
    std::vector<uint8_t> table(256 * 8 + 256, 0);
    // Only the colours of levels 0 and 255 are taken over and flagged as stops. Levels 1 to 254
    // start as zero, so a match with the preview proves that the rebuild computed them.
    std::memcpy(table.data(), expected.data(), 8);
    std::memcpy(table.data() + 255 * 8, expected.data() + 255 * 8, 8);
    table[2048] = table[2048 + 255] = 255;
    ASSERT_EQ(EditLayoutColor::RebuildGradientTable(table.data(), 16, 2, ""), 0);
    EXPECT_EQ(table, expected);
}

} // namespace

// --- The colour editor in a list view ------------------------------------------------

class ColorCellWiring : public EditorListTest
{
protected:
    void SetUp() override
    {
        EditorListTest::SetUp();
        prefs = std::make_unique<PrefsScope>("ColorCellWiring");
        ASSERT_TRUE(PrefSetLong(kColorPickerTypeKey, 1)); // the host's picker, scripted
        gScript = Script{};
        saved = sPSColorSpace;
        sPSColorSpace = &kRecordingColorSpace;
        MakeView(kChipAndName, &filler);
        names = std::make_unique<EditLayoutTextPane>(NewItem("ADM Text Edit Type", 0, 0, 10, 10), nullptr);
        // Both editors on the view's numbers, connected both ways.
        for (auto [from, to] : {std::pair{18204, 20204}, std::pair{18075, 20075}, std::pair{18076, 20076}}) {
            // Both editors share the view's numbers, so each hears every request and has to tell
            // by the element kind whether it is meant: the colour editor takes the chip, the text
            // editor the name.
            view->RemapMessage(from, to);
            colors.RemapMessage(from, to);
            names->RemapMessage(from, to);
        }
        view->AddListener(&colors);
        colors.AddListener(view.get());
        view->AddListener(names.get());
        names->AddListener(view.get());
    }
    void TearDown() override
    {
        // The name editor goes first, then the view and the dialog; the colour suite and the
        // preferences are restored only when nothing is left that might use them.
        names.reset();
        EditorListTest::TearDown();
        sPSColorSpace = saved;
        prefs.reset();
    }
    // The colour a row would display: the stored one if there is any, otherwise the filler's
    // default of ten times the row in the first channel. Row 2 without a stored colour gives 20,
    // 0, 0, 0.
    std::array<uint8_t, 4> Shown(int32_t row)
    {
        auto found = filler.colors.find(row);
        return found != filler.colors.end() ? found->second
                                            : std::array<uint8_t, 4>{uint8_t(row * 10), 0, 0, 0};
    }

    std::unique_ptr<PrefsScope> prefs;
    const PSColorSpaceSuite1* saved = nullptr;
    CStConvertColor converter;
    ColorFiller filler;
    EditLayoutColor colors;
    std::unique_ptr<EditLayoutTextPane> names;
};

TEST_F(ColorCellWiring, AColourPickedForAChipIsStoredInItsEntryAndEndingEditsLaterLeavesItAlone)
{
    gScript.picked = {200, 100, 50, 0};
    // The scripted picker returns at once, so asking, picking and storing are all over when this
    // call returns, and no edit is left outstanding.
    DoubleClick(1, 5);
    EXPECT_EQ(Shown(1), (std::array<uint8_t, 4>{200, 100, 50, 0})) << "stored through the view";
    EXPECT_EQ(model->saves, 1) << "with an undo state";
    EXPECT_EQ(Shown(2), (std::array<uint8_t, 4>{20, 0, 0, 0}));
    EXPECT_FALSE(view->IsEditOutstanding());

    // The colour editor sends its last answer again when the view ends an edit: the
    // name edit it heard about since carries no change, so no colour comes back.
    filler.colors.clear();
    // With the stored colours cleared, Shown falls back to the defaults, so 10, 0, 0, 0 in row 1
    // below means that nothing was stored again. The click at 30 lands on the name.
    DoubleClick(2, 30);
    ASSERT_TRUE(names->IsActive());
    ASSERT_TRUE(view->IsEditOutstanding());
    // Both editors hear this. The name editor commits its open entry, while the colour editor
    // repeats a record, and that one must not overwrite a colour.
    view->BroadcastMessage(20076, nullptr);
    EXPECT_EQ(Shown(1), (std::array<uint8_t, 4>{10, 0, 0, 0})) << "the old edit is not applied again";
    EXPECT_EQ(Shown(2), (std::array<uint8_t, 4>{20, 0, 0, 0}));
}

// A name being typed is committed when the chip of another cell is double-clicked, and
// the colour picked then is stored as well.
TEST_F(ColorCellWiring, ANameBeingTypedIsKeptWhenAnotherCellsColourIsEdited)
{
    DoubleClick(2, 30);
    ASSERT_TRUE(names->IsActive());
    auto* entry = dynamic_cast<wxTextCtrl*>(names->GetItem());
    entry->ChangeValue("Rojo");
    gScript.picked = {200, 100, 50, 0};
    // The click on the other cell has to end the name edit before the colour request goes out. If
    // the two were mixed up, the name would be lost or the colour stored in row 2, which the last
    // checks rule out.
    DoubleClick(1, 5);
    EXPECT_FALSE(names->IsActive());
    EXPECT_EQ(filler.stored["2Name"], "Rojo");
    EXPECT_EQ(Shown(1), (std::array<uint8_t, 4>{200, 100, 50, 0}));
    EXPECT_EQ(Shown(2), (std::array<uint8_t, 4>{20, 0, 0, 0}));
}
