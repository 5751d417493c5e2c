// The groups of the separation editor's left column on real dialog items: the separation
// list's group and the filter list's group wired both ways, their geometry, the
// preferences button, and the edit group that gives the lists the dialog's extra height.
#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/panes/CommanderDialog.h"
#include "framework/panes/EditLayoutTextPane.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/ScrollBarVPane.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/CSeparationMarked.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/modules/PluginHost.h"
#include "plugins/kalidor/ChainHistogramRun.h"
#include "plugins/kalidor/KalidorAutoPreferencesDialog.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/KalidorPreferences.h"
#include "plugins/kalidor/SepItemNewBtnPane.h"
#include "plugins/kalidor/SepItemViewGroup.h"
#include "plugins/kalidor/SeparationAutomaticDialog.h"
#include "plugins/kalidor/SeparationEditGroup.h"
#include "plugins/kalidor/SeparationNewBtnPane.h"
#include "plugins/kalidor/SeparationPrefBtnPane.h"
#include "plugins/kalidor/SeparationViewGroup.h"
#include "plugins/kalidor/tests/AreaHistogramRun.h"
#include "plugins/kalidor/tests/EditorTestSupport.h"
#include "plugins/kalidor/tests/FabricAnalysis.h"
#include "plugins/kalidor/tests/FabricExample.h"
#include "plugins/kalidor/tests/PicturePlaces.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include <wx/app.h>
#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

using namespace panetest;
using Msg = KalidorMessages;

namespace {

PaneRect Bounds(ItemPane* pane)
{
    PaneRect r{};
    pane->GetBounds(r);
    return r;
}

// The two list groups over the left column of the editor's dialog (16000).
class LeftColumn : public kalidortest::EditorListsTest
{
protected:
    LeftColumn() : EditorListsTest("sepgroups") {}
    void SetUp() override
    {
        EditorListsTest::SetUp();
        const auto [separationPictures, filterPictures] = PictureBases();
        SeparationViewGroup::Setup s;
        s.dialog = main->GetDialog();
        s.controller = &controller;
        s.data = data.get();
        s.layout = layout.get();
        s.fill = &fill;
        s.texts = {"S", "Copia", kalidortest::TestAutoNames()};
        s.listPictureBase = separationPictures;
        separationGroup = std::make_unique<SeparationViewGroup>(s);
        SepItemViewGroup::Setup f;
        f.dialog = main->GetDialog();
        f.controller = &controller;
        f.layout = layout.get();
        f.fill = &fill;
        f.kindNames = {"HSL", "HSB", "CMY", "Negro", "Blanco", "Canal", "Sep.", "Indx.", "Mediana", "Lab"};
        f.copyWord = "Copia";
        f.listPictureBase = filterPictures;
        filterGroup = std::make_unique<SepItemViewGroup>(f);
        // The editor's link between the two lists.
        separationGroup->GetList()->AddListener(filterGroup->GetList());
        filterGroup->GetList()->AddListener(separationGroup->GetList());
        separationGroup->GetList()->AddListener(&heard);
        separationGroup->GetPrefButton()->AddListener(&heard);
    }
    void TearDown() override
    {
        filterGroup.reset();
        separationGroup.reset();
        EditorListsTest::TearDown();
    }
    // The lists' check pictures (separations, filters), as on light panels.
    virtual std::pair<int32_t, int32_t> PictureBases() const
    {
        return {SeparationViewListPane::kLightPictureBase, SepItemViewListPane::kLightPictureBase};
    }
    // On light panels the dark set's first pictures, and the other way round.
    static int32_t OtherSet(int32_t base) { return base < 19000 ? base + 1000 : base - 1000; }
    void ExpectCheckPictures();
    _t_ADMRect ItemBounds(int32_t id) const
    {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(Item(id), &r);
        return r;
    }
    Recorder heard;
    std::unique_ptr<SeparationViewGroup> separationGroup;
    std::unique_ptr<SepItemViewGroup> filterGroup;
};

TEST_F(LeftColumn, MembersTalkToTheirListBothWays)
{
    SeparationViewListPane* list = separationGroup->GetList();
    // The new button's key reaches the list, and the list's new item enables the contrast
    // button (one current item) and shows the item in the filter list, whose button
    // follows.
    EXPECT_FALSE(sADMItem.IsEnabled(Item(24)));
    EXPECT_FALSE(sADMItem.IsEnabled(Item(29)));
    EXPECT_TRUE(Key('N', 0x40));
    ASSERT_EQ(separation->GetCount(), 1);
    EXPECT_TRUE(sADMItem.IsEnabled(Item(24)));
    EXPECT_EQ(filterGroup->GetList()->GetShownItem(), separation->GetSepItem(0));
    EXPECT_TRUE(sADMItem.IsEnabled(Item(29)));
    EXPECT_TRUE(Key('L', 0x40 | 0x80)) << "the filter button's key";
    EXPECT_EQ(separation->GetSepItem(0)->GetCount(), 1);

    // The name editor opens on the list's request and its answer renames the item as one
    // step; a command while it is open takes its text first.
    auto edit = [&](int32_t row) {
        ViewCellRecord record;
        record.cell = row;
        record.element.kind = kLayoutKindField;
        std::strcpy(record.element.dataName, "Name");
        list->BroadcastItemEdit(record);
        return record.accepted != 0;
    };
    ASSERT_TRUE(edit(0));
    EXPECT_TRUE(separationGroup->GetNameEditor()->IsActive());
    SetItemTextUTF8(Item(98), "Rojo");
    EXPECT_TRUE(Key('N', 0x40));
    EXPECT_FALSE(separationGroup->GetNameEditor()->IsActive());
    ASSERT_EQ(separation->GetCount(), 2);
    EXPECT_EQ(separation->GetSepItem(0)->Name(), "Rojo");
    EXPECT_EQ(separation->GetSepItem(1)->Name(), "S-2");

    // Asked to open the editor of the selected row (no payload), then of row 0 by its
    // record; a command applies what was typed.
    data->Unmark(CContainerMarked::kAllEntries, CContainerMarked::kSelected);
    data->Mark(1, CContainerMarked::kSelected);
    list->ListenToMessage(Msg::kSepOpenEditor, nullptr);
    ASSERT_TRUE(separationGroup->GetNameEditor()->IsActive());
    EXPECT_EQ(separationGroup->GetNameEditor()->GetRecord().cell, 1);
    SetItemTextUTF8(Item(98), "Verde");
    int32_t first = 0;
    list->ListenToMessage(Msg::kSepOpenEditor, &first);
    EXPECT_EQ(separation->GetSepItem(1)->Name(), "Verde") << "the open edit ended first";
    EXPECT_EQ(separationGroup->GetNameEditor()->GetRecord().cell, 0);
    SetItemTextUTF8(Item(98), "Rosa");
    EXPECT_TRUE(Key('N', 0x40));
    EXPECT_EQ(separation->GetSepItem(0)->Name(), "Rosa");

    // Two items selected: no current item, the contrast button goes off.
    data->Mark(0, CContainerMarked::kSelected);
    list->BroadcastCellSelected(0);
    EXPECT_FALSE(sADMItem.IsEnabled(Item(24)));
    EXPECT_EQ(filterGroup->GetList()->GetShownItem(), nullptr);
}

// Each list's check column shows the module's pictures from the base its set-up names:
// the checked one (base + 1) on the row of an enabled item or filter, none of the other
// panel brightness's set.
void LeftColumn::ExpectCheckPictures()
{
    namespace fs = std::filesystem;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const fs::path pictures = fs::path(TVRK_TEST_DATA).parent_path().parent_path() / "resources" / "images";
    for (int id : {18000, 18001, 18002, 18003, 19000, 19001, 19002, 19003})
        fs::copy_file(pictures / (std::to_string(id) + ".png"),
                      TestPluginImages() / (std::to_string(id) + ".png"),
                      fs::copy_options::overwrite_existing);
    const auto picture = [&](int id) {
        wxImage image;
        image.LoadFile(wxString((pictures / (std::to_string(id) + ".png")).string()), wxBITMAP_TYPE_PNG);
        return image;
    };
    // The picture's places in the check column of a list drawn into an offscreen.
    const auto places = [](SeparationEditorListPane* list, const wxImage& image) {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(list->GetItem(), &r);
        OffscreenDrawer target(r.right - r.left, r.bottom - r.top);
        list->Draw(target.drawer);
        const auto shown = [&target](int x, int y) {
            const uint32_t p = target.Pixel(x, y);
            return kalidortest::Rgba{Red(p), Green(p), Blue(p), 255};
        };
        return kalidortest::PicturePlaces(image.GetWidth(), image.GetHeight(), kalidortest::PixelsOf(image),
                                          r.right - r.left, r.bottom - r.top, shown, 40)
            .size();
    };
    const auto [separationBase, filterBase] = PictureBases();
    ASSERT_TRUE(Key('N', 0x40)) << "a new item, made current";
    ASSERT_TRUE(Key('L', 0x40 | 0x80)) << "an HSL filter in it";
    SeparationEditorListPane* separations = separationGroup->GetList();
    SeparationEditorListPane* filters = filterGroup->GetList();
    EXPECT_EQ(places(separations, picture(separationBase + 1)), 1u);
    EXPECT_EQ(places(filters, picture(filterBase + 1)), 1u);
    EXPECT_EQ(places(separations, picture(OtherSet(separationBase) + 1)), 0u);
    EXPECT_EQ(places(filters, picture(OtherSet(filterBase) + 1)), 0u);
}

class LeftColumnOnDarkPanels : public LeftColumn
{
protected:
    std::pair<int32_t, int32_t> PictureBases() const override { return {19000, 19002}; }
};

TEST_F(LeftColumn, ListsDrawTheCheckPicturesOfTheirBases)
{
    ExpectCheckPictures();
}

TEST_F(LeftColumnOnDarkPanels, ListsDrawTheCheckPicturesOfTheirBases)
{
    ExpectCheckPictures();
}

TEST_F(LeftColumn, ListGroupsFollowTheirListsEdges)
{
    const int32_t editorLeft = ItemBounds(98).left;
    for (EditorListGroup* group :
         std::initializer_list<EditorListGroup*>{separationGroup.get(), filterGroup.get()}) {
        SCOPED_TRACE(group == separationGroup.get() ? "separation" : "filters");
        ItemPane* list = group == separationGroup.get() ? static_cast<ItemPane*>(separationGroup->GetList())
                                                        : filterGroup->GetList();
        ItemPane* scroll = group == separationGroup.get()
                               ? static_cast<ItemPane*>(separationGroup->GetScrollBar())
                               : filterGroup->GetScrollBar();
        ItemPane* button = group == separationGroup.get()
                               ? static_cast<ItemPane*>(separationGroup->GetPrefButton())
                               : filterGroup->GetButton();
        const PaneRect l0 = Bounds(list), s0 = Bounds(scroll), b0 = Bounds(button), g0 = Bounds(group);
        EXPECT_EQ(g0.top, l0.top);
        EXPECT_EQ(g0.right, s0.right);
        EXPECT_EQ(g0.bottom, b0.bottom);
        group->ResizeBy(10, 100);
        const PaneRect l1 = Bounds(list), s1 = Bounds(scroll), b1 = Bounds(button);
        EXPECT_EQ(l1.bottom - l1.top, l0.bottom - l0.top + 100);
        EXPECT_EQ(l1.right - l1.left, l0.right - l0.left + 10);
        EXPECT_EQ(s1.left, s0.left + 10) << "the scroll bar keeps to the list's right edge";
        EXPECT_EQ(s1.bottom, s0.bottom + 100);
        EXPECT_EQ(s1.top, s0.top);
        EXPECT_EQ(b1.top, b0.top + 100) << "the buttons keep to the list's bottom edge";
        EXPECT_EQ(b1.left, b0.left);
        group->MoveTo(l1.left + 7, l1.top - 3);
        EXPECT_EQ(Bounds(button).left, b1.left + 7);
        EXPECT_EQ(Bounds(scroll).top, s1.top - 3);
        group->Show(false);
        EXPECT_FALSE(group->IsVisible());
        EXPECT_FALSE(list->IsVisible());
        EXPECT_FALSE(button->IsVisible());
    }
    // The name editors are never moved by their group.
    EXPECT_EQ(ItemBounds(98).left, editorLeft);
}

TEST_F(LeftColumn, EditGroupGivesTheListsTheExtraHeight)
{
    PushButtonPane chip(Item(30), nullptr);
    PushButtonPane values(Item(25), nullptr);
    SeparationEditGroup::Members members;
    members.profileChip = &chip;
    members.valueText = &values;
    members.filterListGroup = filterGroup.get();
    members.separationGroup = separationGroup.get();
    SeparationEditGroup edit(main.get(), members);
    const PaneRect list0 = Bounds(separationGroup->GetList()), filters0 = Bounds(filterGroup->GetList());
    const PaneRect button0 = Bounds(separationGroup->GetNewButton()), chip0 = Bounds(&chip);
    const _t_ADMRect line0 = ItemBounds(73), line72 = ItemBounds(72), ok0 = ItemBounds(1),
                     frame0 = ItemBounds(141);
    edit.ResizeBy(40, 100);
    const PaneRect list1 = Bounds(separationGroup->GetList()), filters1 = Bounds(filterGroup->GetList());
    EXPECT_EQ(list1.bottom, list0.bottom + 100);
    EXPECT_EQ(list1.right, list0.right) << "the width does not change";
    EXPECT_EQ(filters1.bottom, filters0.bottom + 100);
    EXPECT_EQ(Bounds(separationGroup->GetNewButton()).top, button0.top + 100);
    EXPECT_EQ(Bounds(&chip).top, chip0.top + 100);
    EXPECT_EQ(Bounds(&values).left, Bounds(&values).left);
    EXPECT_EQ(ItemBounds(73).top, line0.top + 100);
    EXPECT_EQ(ItemBounds(72).top, line72.top + 100);
    EXPECT_EQ(ItemBounds(1).top, ok0.top) << "the buttons at the top stay";
    // Grown, the column still holds its parts apart: the lists side by side under the
    // dialog's buttons, each list's buttons under it, then the line and the read-outs.
    const PaneRect newButton = Bounds(separationGroup->GetNewButton()),
                   filterButton = Bounds(filterGroup->GetButton());
    EXPECT_LE(ItemBounds(1).bottom, list1.top);
    EXPECT_LE(Bounds(separationGroup->GetScrollBar()).right, filters1.left);
    EXPECT_GE(newButton.top, list1.bottom);
    EXPECT_GE(filterButton.top, filters1.bottom);
    EXPECT_GE(ItemBounds(72).top, std::max(newButton.bottom, filterButton.bottom));
    EXPECT_GE(Bounds(&chip).top, ItemBounds(72).bottom);
    // The frame stands for the column.
    PaneRect frame{};
    edit.GetBounds(frame);
    EXPECT_EQ(frame.bottom, frame0.bottom + 100);
    // Geometry messages reach the groups like every pane.
    const PanePoint down{20, 0};
    separationGroup->ListenToMessage(Msg::kMoveBy, const_cast<PanePoint*>(&down));
    EXPECT_EQ(Bounds(separationGroup->GetList()).top, list1.top + 20);
}

TEST_F(LeftColumn, PreferencesButtonSendsTheCurvePathOnOk)
{
    PrefSetText(kalidor_prefs::kProductionCurvePath, "/curves/press.amp");
    struct Case
    {
        int32_t button;
        int broadcasts;
    };
    // The path lives only during the broadcast.
    struct PathListener : CListener
    {
        PathListener() : CListener(GetGlobalDataController()) {}
        void ListenToMessage(int32_t message, void* parameter) override
        {
            if (message == Msg::kLoadProductionCurve)
                paths.push_back(static_cast<const char*>(parameter));
        }
        std::vector<std::string> paths;
    } curve;
    separationGroup->GetPrefButton()->AddListener(&curve);
    for (const Case& c :
         {Case{KalidorAutoPreferencesDialog::kCancel, 0}, Case{KalidorAutoPreferencesDialog::kOK, 1}}) {
        curve.paths.clear();
        kalidortest::WithModal([&](wxDialog* d) { Click(d, c.button); },
                               [&] { EXPECT_TRUE(Key('K', 0x40)); });
        EXPECT_EQ(curve.paths, std::vector<std::string>(size_t(c.broadcasts), "/curves/press.amp"))
            << c.button;
    }
    // The click runs the same dialog.
    kalidortest::WithModal([&](wxDialog* d) { Click(d, KalidorAutoPreferencesDialog::kOK); },
                           [&] { separationGroup->GetPrefButton()->Broadcast(); });
    EXPECT_EQ(curve.paths.size(), 2u);
}

// Answers the list's file dialogs with one path, as a user who chose it, while it lives;
// it keeps what the save dialog was offered.
class FileAnswer
{
public:
    explicit FileAnswer(std::string path)
    {
        Path() = std::move(path);
        Offered().clear();
        SeparationViewListPane::SetFileChooser(&Choose);
    }
    ~FileAnswer() { SeparationViewListPane::SetFileChooser(nullptr); }
    static std::vector<std::string>& Offered()
    {
        static std::vector<std::string> offered;
        return offered;
    }

private:
    static std::string& Path()
    {
        static std::string path;
        return path;
    }
    static int16_t Choose(wxWindow*, std::string& path, bool save)
    {
        Offered().push_back(save ? path : std::string());
        path = Path();
        return 0;
    }
};

// The channel-ports suite of the test's host while it lives.
class PortsScope
{
public:
    PortsScope()
    {
        const void* suite = nullptr;
        if (sSPBasic->AcquireSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion, &suite) == 0)
            ports = static_cast<const PSChannelPortsSuite3*>(suite);
    }
    ~PortsScope()
    {
        CPSLayerProcs::FreeStaticTileBuffers();
        if (ports)
            sSPBasic->ReleaseSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion);
    }
    const PSChannelPortsSuite3* ports = nullptr;
};

// The separation editor's lists end to end on the bundled example: its stored separation,
// the automatic separation through the lists' own run over the document (the options
// dialog answered OK), a save, a load and an undo, through the keys and commands a user
// gives.
TEST_F(LeftColumn, FabricSeparatedSavedLoadedAndUndone)
{
    tvrk::host::Host& h = host.Get();
    ASSERT_TRUE(h.Modules().LoadModule(PIXLANE_MODULE));
    h.OpenDocument(KALIDOR_EXAMPLES "/fabric.psd");
    ASSERT_NE(h.TargetDocument(), nullptr);
    const tvrk::host::ImageResource* stored = h.TargetDocument()->doc->Resources().Find(FourCC("Sep "), 1);
    ASSERT_NE(stored, nullptr);
    const std::vector<uint8_t> record = tvrk::host::ImageResourceBlock::PayloadOf(*stored);
    int32_t read = 0;
    ASSERT_EQ(separation->ReadFromStream(record.data(), int32_t(record.size()), &read), 0);
    SeparationViewListPane* list = separationGroup->GetList();
    list->UpdateScrollBars();
    std::vector<std::string> inks;
    for (int32_t i = 0; i < kalidortest::kFabricInks; ++i)
        inks.push_back(kalidortest::FabricInks()[size_t(i)].name);
    auto names = [&] {
        std::vector<std::string> out;
        for (int32_t i = 0; i < separation->GetCount(); ++i)
            out.push_back(separation->GetSepItem(i)->Name());
        return out;
    };
    ASSERT_EQ(names(), inks);

    PortsScope ports;
    ASSERT_NE(ports.ports, nullptr);
    SeparationViewListPane::DocumentAnalysis analysis;
    analysis.histograms = kalidortest::AnalyseFabric(ports.ports, controller);
    analysis.width = analysis.height = kalidortest::kFabricSize;
    auto run = std::make_unique<ChainHistogramRun>(ports.ports, &controller, kalidortest::FabricPixels(),
                                                   kalidortest::kFabricSize, kalidortest::kFabricSize);
    run->Reader().SetRepeatInfo(kalidortest::FabricRepeat());
    list->SetDocument(analysis, std::move(run));
    list->AutoOptions().mode = 1;

    // Ctrl+Shift+A: the options dialog, answered OK. The inks made by hand stay first; one
    // automatic item comes for each flat area of the design at least.
    kalidortest::WithModal([](wxDialog* d) { Click(d, SeparationAutomaticDialog::kOK); },
                           [&] { EXPECT_TRUE(Key('A', 0x40 | 0x20)); });
    const std::vector<std::string> separated = names();
    ASSERT_GE(separated.size(), inks.size() + 4);
    EXPECT_EQ(std::vector<std::string>(separated.begin(), separated.begin() + 3), inks);
    for (size_t i = inks.size(); i < separated.size(); ++i) {
        EXPECT_EQ(separated[i].rfind("Auto-", 0), 0u) << separated[i];
        EXPECT_TRUE(separation->GetSepItem(int32_t(i))->IsAutomatic());
    }

    // Ctrl+S saves to the file the dialog gives; a new item after it; Ctrl+O loads the file
    // back, and one undo takes the load back.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tvrk-editor-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "fabric.spt").string();
    {
        FileAnswer answer(file);
        EXPECT_TRUE(Key('S', 0x40));
        EXPECT_EQ(FileAnswer::Offered(), std::vector<std::string>{separation->Name() + ".spt"})
            << "the separation's stored name";
    }
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(Key('N', 0x40));
    std::vector<std::string> withNew = separated;
    withNew.push_back("S-" + std::to_string(separated.size() + 1));
    EXPECT_EQ(names(), withNew);
    {
        FileAnswer answer(file);
        EXPECT_TRUE(Key('O', 0x40));
        EXPECT_EQ(FileAnswer::Offered().size(), 1u);
    }
    EXPECT_EQ(names(), separated);
    int32_t undo = SeparationViewListPane::kUndo;
    list->ListenToMessage(Msg::kSepCommand, &undo);
    EXPECT_EQ(names(), withNew);

    // A file that does not load changes nothing and says so, naming the file.
    const std::string broken = (folder / "broken.spt").string();
    {
        std::ofstream out(broken, std::ios::binary);
        out << "not a separation";
    }
    for (const std::string& path : {broken, (folder / "missing.spt").string()}) {
        SCOPED_TRACE(path);
        FileAnswer answer(path);
        wxTEST_DIALOG(EXPECT_TRUE(Key('O', 0x40)), wxExpectModal<wxMessageDialog>(wxID_OK));
        EXPECT_EQ(names(), withNew);
    }
    const std::string text = SeparationViewListPane::LoadFailureText(broken, -36);
    EXPECT_NE(text.find("\"broken.spt\""), std::string::npos) << text;
    EXPECT_NE(text.find("no es una separaci"), std::string::npos) << text;
    EXPECT_NE(SeparationViewListPane::LoadFailureText("/x/missing.spt", -1).find("no se puede leer"),
              std::string::npos);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace
