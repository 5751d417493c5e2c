// Library records in tagged data containers: what a drag writes and in which order, what
// a drop takes first, colours converted into the receiving field, broken streams, the
// references that stand in for addresses, the colour and gradient readers that fall back
// on each other, ink levels with the scheme's preview colour, and coloration items built
// from and matched to library records.
#include "plugins/colorations/library/LibraryContainers.h"
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/LibraryColorations.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBLibrary.h"
#include "plugins/colorations/library/VDBRecordStream.h"
#include "plugins/colorations/tests/LibraryTestSupport.h"

#include "framework/cms/CStConvertColor.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/InkSchemeTable.h"
#include "libs/color/NColor.h"
#include "libs/color/NColorLibData.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/geometric/CStreamData.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using libcontainer::Tag;

// Turns a tag back into its four letters, most significant byte first, the reverse of TagOf.
std::string TagText(uint32_t tag)
{
    return {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)};
}

// Every item of a container in storage order, as "tag:size".
std::vector<std::string> Items(CDataContainer& container)
{
    // Walks the raw records between Lock and Unlock. The sizes are copied into strings on the way,
    // so nothing in the result points into the container once it is unlocked.
    std::vector<std::string> out;
    auto* record = static_cast<unsigned char*>(container.Lock());
    const auto* end = record + container.GetUsedBytes();
    while (record != nullptr && record < end) {
        uint32_t type = 0;
        int16_t id = 0;
        unsigned char name[256];
        int32_t size = 0;
        void* data = nullptr;
        const int32_t step = container.ReadRecordAt(record, &type, &id, name, &size, &data);
        // A step of zero or less would leave the walk in place or send it backwards, so it ends
        // the list.
        if (step <= 0)
            break;
        out.push_back(TagText(type) + ":" + std::to_string(size));
        record += step;
    }
    container.Unlock();
    return out;
}

// Packs four letters with the first one on top. The casts through uint8_t keep a letter above 127
// from being sign-extended over the other bytes.
uint32_t TagOf(const char* text)
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

// A failed ASSERT leaves this helper and not the calling test, which goes on with the item
// missing.
void Put(CDataContainer& container, const char* tag, const void* data, size_t size)
{
    ASSERT_EQ(container.AddRecord(TagOf(tag), 0, "", data, static_cast<uint32_t>(size)), 0);
}

// Float colour items are four floats, 16 bytes. Shorter lists are padded with zeros, since an item
// of another size counts as missing to the readers.
void PutFloats(CDataContainer& container, const char* tag, std::vector<float> values)
{
    values.resize(4, 0.0f);
    Put(container, tag, values.data(), 16);
}

// A profile item is a fixed 256 bytes filled with zeros, so the name may take 255 at most to keep
// its terminator.
void PutProfile(CDataContainer& container, const std::string& name)
{
    char item[256] = {};
    std::memcpy(item, name.data(), name.size());
    Put(container, "fvPf", item, sizeof item);
}

// Produces colour XML by writing it into a throwaway container and copying the item out. An absent
// item gives an empty string.
std::string XMLOf(const NColor& colour)
{
    CNewDataController memory;
    CDataContainer c(&memory);
    const unsigned char name[1] = {0};
    EXPECT_EQ(PutColorXML(c, name, colour), 0);
    const auto bytes = libcontainer::Item(c, Tag("cXML"));
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

struct Field
{
    const char* name;
    int32_t type;
};

// Holds the libraries of a test side by side. Library() appends to m_dbs, m_tables and m_infos
// together, so one index, counted in order of creation, stands for a library in all three, and
// Marked() takes that index.
class Containers : public colorlibtest::FolderTest
{
protected:
    void TearDown() override
    {
        // The global folder points at a member of this fixture, and each database at an object in
        // m_infos. Both links are cut first; then the marked lists, tables and databases go before
        // the infos, and the base class cleans up last.
        NInkSchemeFolder::SetGlobal(nullptr);
        for (auto& db : m_dbs)
            VDBSetForeignPluginObject(db, nullptr);
        m_marked.clear();
        m_tables.clear();
        m_dbs.clear();
        m_infos.clear();
        FolderTest::TearDown();
    }
    // A library of the fields with "__Code" and "__Status", no profile.
    VDBTableRef Library(const std::vector<Field>& fields, const std::string& ripScheme = "")
    {
        auto db = fbl::CreateDatabase(1, false);
        // The file name uses the count before this database is added, so the libraries become
        // l0.vdb, l1.vdb and so on.
        db->put_Location(fbl::CreateDiskLocation(
            tvrk::base::Utf::Utf8ToUtf16(Path("l" + std::to_string(m_dbs.size()) + ".vdb"))));
        db->Create();
        VDBTableRef table = db->CreateTable(fbl::String("VDBMS ColorLib"), 0, 0, 1);
        m_dbs.push_back(db);
        m_tables.push_back(table);
        EXPECT_TRUE(VDBSetProfileName(db, ""));
        for (const Field& f : fields)
            EXPECT_NE(VDBCreateField(table, f.name, f.type, 0, f.type == 19 ? 64 : 0), 0) << f.name;
        // The system fields are added after the caller's, so the caller's fields start at index 1.
        // The tests look up code and status by function and not by a fixed index.
        EXPECT_TRUE(VDBEnsureSystemFields(table));
        m_infos.push_back(std::make_unique<CVDBColorManagementInfo>(nullptr, nullptr, 0));
        // Ink levels are matched against the scheme named here. An empty name leaves these
        // settings as they are.
        if (!ripScheme.empty()) {
            m_infos.back()->SetRipSettingsName(ripScheme.c_str());
            m_infos.back()->SetRipSettingsEnable(1);
        }
        // The database gets a bare pointer while m_infos owns the object. Because the vector holds
        // unique_ptrs, the object stays put when later libraries make it grow.
        VDBSetForeignPluginObject(db, m_infos.back().get());
        return table;
    }
    // The reference stays valid for the rest of the test, as the object is held by pointer. An
    // index without a library throws from at().
    CVDBMarked& Marked(size_t library)
    {
        m_marked.push_back(std::make_unique<CVDBMarked>(m_dbs.at(library)));
        return *m_marked.back();
    }
    // A record with the code, each value written by its field's name.
    fbl::REC_ID Add(const VDBTableRef& table, uint32_t code,
                    const std::vector<std::pair<const char*, std::vector<uint8_t>>>& values,
                    uint8_t status = 1)
    {
        VDBSetRecordDefaults(table);
        EXPECT_EQ(VDBWriteField(table, VDBGetCodeFieldIndex(table), 1, &code, 4), 1);
        EXPECT_EQ(VDBWriteField(table, VDBGetStatusFieldIndex(table), 1, &status, 1), 1);
        for (const auto& [name, bytes] : values) {
            // Looked up by base name, so the callers write "Color" whatever kind suffix the field
            // carries.
            const uint16_t index = VDBFindFieldByName(table, name, false);
            EXPECT_EQ(VDBWriteField(table, index, 1, bytes.data(), static_cast<uint32_t>(bytes.size())), 1)
                << name;
        }
        const fbl::REC_ID id = table->AddRecord();
        table->Flush();
        return id;
    }
    // Reads a field's leading bytes, with zeros after a shorter value. It leaves the record
    // current, and some tests go on to read further fields from it.
    static std::vector<uint8_t> Bytes(const VDBTableRef& table, fbl::REC_ID id, const char* field,
                                      size_t size)
    {
        std::vector<uint8_t> out(size);
        EXPECT_TRUE(table->put_RecID(id));
        EXPECT_EQ(VDBReadField(table, VDBFindFieldByName(table, field, false), out.data(),
                               static_cast<uint32_t>(size)),
                  1)
            << field;
        return out;
    }
    static std::vector<uint8_t> Text(const std::string& text)
    {
        std::vector<uint8_t> out(text.begin(), text.end());
        out.push_back(0);
        return out;
    }
    // Ink text is a length byte and the characters in a fixed 256 bytes, so the text may take 255
    // at most.
    static std::vector<uint8_t> InkText(const std::string& text)
    {
        std::vector<uint8_t> out(256, 0);
        out[0] = static_cast<uint8_t>(text.size());
        std::memcpy(out.data() + 1, text.data(), text.size());
        return out;
    }
    // A print scheme "Test Inks" of cyan (0, 181, 255) and magenta (255, 0, 255), in the
    // process-wide folder.
    void InstallInks()
    {
        InkSchemeTable table{};
        ResetInkTable(table, InkSchemeTable::kKindRGB);
        table.count = 2;
        const char* names[2] = {"C", "M"};
        const uint8_t colours[2][3] = {{0, 181, 255}, {255, 0, 255}};
        for (int i = 0; i < 2; ++i) {
            // Ids start at 1 and follow the table: C is 1, M is 2. The tests that build ink-level
            // blocks by hand rely on these numbers.
            table.ids[i] = static_cast<uint8_t>(i + 1);
            std::strcpy(table.shortNames[i], names[i]);
            std::strcpy(table.longNames[i], names[i]);
            std::memcpy(table.colors[i], colours[i], 3);
        }
        auto* scheme = new NInkScheme(table, nullptr);
        // Libraries find the scheme through this name, so it must equal the one passed to
        // Library().
        scheme->SetCString("Name", "Test Inks");
        m_folder.Add(scheme);
        NInkSchemeFolder::SetGlobal(&m_folder);
    }

    CStConvertColor m_converter;
    CNewDataController m_memory;
    NInkSchemeFolder m_folder;
    std::vector<std::unique_ptr<CVDBColorManagementInfo>> m_infos;
    std::vector<fbl::smart_ptr<fbl::I_Database>> m_dbs;
    std::vector<VDBTableRef> m_tables;
    std::vector<std::unique_ptr<CVDBMarked>> m_marked;
};

const std::vector<uint8_t> kRed = {255, 0, 0, 0};

} // namespace

// Drags one record from each of three libraries and compares the tags in storage order. A fourth
// library then checks the content of the ink-level item.
TEST_F(Containers, DragWritesItsItemsInOrder)
{
    InstallInks();
    struct Case
    {
        const char* what;
        std::vector<Field> fields;
        std::string inks;
        bool extras;
        std::vector<std::string> items;
    };
    // The expected lists fix the order as well as the set of items. 66 bytes of "fIkL" are a
    // two-byte count, 32 ids and 32 levels.
    const Case cases[] = {
        {"a colour with ink levels and extras",
         {{"Color", 100}, {"InkLevels", 92}, {"Name", 19}},
         "C=128|M=255",
         true,
         {"cXML", "fIkL:66", "fIkC:2372", "gPrL:4", "gPrS:256", "fvBO"}},
        {"two colour fields: the first alone", {{"Color", 100}, {"Other", 100}}, "", false, {"cXML", "fvBO"}},
        {"a gradient and no ink text", {{"Gradient", 107}, {"InkLevels", 92}}, "", false, {"gXML", "fvBO"}},
    };
    size_t library = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VDBTableRef table = Library(c.fields, "Test Inks");
        std::vector<std::pair<const char*, std::vector<uint8_t>>> values;
        if (!c.inks.empty())
            values.push_back({"InkLevels", InkText(c.inks)});
        Add(table, 1, values);
        // The counter steps along with Library(), so it is the index of the library created in
        // this pass and, after the loop, of the next one.
        CVDBMarked& marked = Marked(library++);
        CDataContainer drag(&m_memory);
        const int32_t extra = 7;
        // The extra number and text are handed over in all three cases, and the flag alone decides
        // whether they are written: the last two cases show no "gPrL" or "gPrS".
        ASSERT_EQ(marked.WriteItemToDrag(1, drag, !c.extras, &extra, "extra"), 0);
        std::vector<std::string> items = Items(drag);
        for (std::string& item : items)
            if (item.rfind("cXML", 0) == 0 || item.rfind("gXML", 0) == 0 || item.rfind("fvBO", 0) == 0)
                item.resize(4); // text and stream lengths vary
        EXPECT_EQ(items, c.items);
        const auto stream = libcontainer::Item(drag, Tag("fvBO"));
        ASSERT_TRUE(stream);
        EXPECT_EQ(VDBCheckRecordStream(stream->data(), static_cast<int32_t>(stream->size())), 0);
    }
    // The ink-level record against the scheme: ids 1 and 2 at 128 and 255, count first.
    const VDBTableRef table = Library({{"InkLevels", 92}}, "Test Inks");
    // The text names M before C, yet the block follows the scheme's order: C first with 50% as
    // 128, then M with 255.
    Add(table, 1, {{"InkLevels", InkText("M=255|C=50%")}});
    CDataContainer drag(&m_memory);
    ASSERT_EQ(Marked(library).WriteItemToDrag(1, drag, true, nullptr, nullptr), 0);
    const auto levels = libcontainer::Item(drag, Tag("fIkL"), 1, 66);
    ASSERT_TRUE(levels);
    TInkLevelBlock block{};
    ASSERT_TRUE(libcontainer::InkLevelsFromItem(*levels, block));
    EXPECT_EQ(block.count, 2);
    EXPECT_EQ((*levels)[0], 2) << "the count little-endian";
    EXPECT_EQ(block.levels[0], 128);
    EXPECT_EQ(block.levels[1], 255);
}

// Writes a record with four kinds of field into a container and checks the items. It then fills a
// library that shares just the name field.
TEST_F(Containers, RecordToContainerCarriesEveryForm)
{
    InstallInks();
    const VDBTableRef table =
        Library({{"Color", 100}, {"Gradient", 107}, {"InkLevels", 92}, {"Name", 19}}, "Test Inks");
    const fbl::REC_ID id =
        Add(table, 1, {{"Color", kRed}, {"InkLevels", InkText("C=128")}, {"Name", Text("Rojo")}});
    CDataContainer container(&m_memory);
    ASSERT_EQ(LibraryRecordToContainer(table, id, container), 0);
    std::vector<std::string> items = Items(container);
    for (std::string& item : items)
        if (item.rfind("fIkL", 0) != 0 && item.rfind("fvPf", 0) != 0)
            item.resize(4);
    // One colour and one gradient field give two "cXML" and two "gXML" items. The name has no item
    // of its own and travels inside the stream. "fvPf" is there at its full 256 bytes although the
    // library's profile name is empty.
    EXPECT_EQ(items,
              (std::vector<std::string>{"fvPf:256", "cXML", "gXML", "gXML", "cXML", "fIkL:66", "fvBO"}));
    EXPECT_EQ(LibraryRecordToContainer(table, 999, container), 0) << "a record that cannot be reached";
    EXPECT_EQ(Items(container).size(), items.size()) << "adds nothing";

    // Into another library through the stream alone.
    const VDBTableRef other = Library({{"Name", 19}});
    other->SetBlank(2);
    // Record id 0 with mode 1 fills the blank buffer opened just before, so the caller still has
    // to add the record.
    ASSERT_EQ(ContainerToLibraryRecord(other, 0, container, 1, 1, nullptr), 0);
    other->AddRecord();
    char name[80] = {};
    VDBReadField(other, VDBFindFieldByName(other, "Name", false), name, sizeof name);
    // Texts read back with a byte order mark in front, so the name is searched for and not
    // compared whole.
    EXPECT_NE(std::string(name).find("Rojo"), std::string::npos);
}

// Sends each float colour through both readers, the marked drop and the container reader, into
// separate libraries, and expects the same stored bytes from both.
TEST_F(Containers, DroppedColoursConvertIntoTheField)
{
    struct Case
    {
        const char* what;
        int32_t fieldType;
        const char* tag;
        std::vector<float> values;
        std::vector<uint8_t> stored; // the field's first bytes
    };
    // Sixteen-bit values are listed low byte first: 0.5 is 32767.5 of 65535 and must round up to
    // 0x8000, bytes 00 80. With 0x7FFF the bytes would be FF 7F, far outside the tolerance of 1.
    // In 8-bit Lab, L 100 is 255 and a neutral a or b is 128.
    const Case cases[] = {
        {"Lab white onto RGB", 100, "fLab", {100, 0, 0}, {255, 255, 255}},
        {"Lab black onto RGB", 100, "fLab", {0, 0, 0}, {0, 0, 0}},
        {"RGB red onto RGB", 100, "fRGB", {1, 0, 0}, {255, 0, 0}},
        {"RGB onto 16-bit RGB", ColorTypeCode(0, 16), "fRGB", {1, 0.5f, 0}, {0xFF, 0xFF, 0x00, 0x80, 0, 0}},
        {"RGB white onto 8-bit Lab", ColorTypeCode(3, 8), "fRGB", {1, 1, 1}, {255, 128, 128}},
    };
    size_t library = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VDBTableRef table = Library({{"Color", c.fieldType}});
        const fbl::REC_ID id = Add(table, 1, {});
        CDataContainer drop(&m_memory);
        PutFloats(drop, c.tag, c.values);
        CVDBMarked& marked = Marked(library++);
        ASSERT_TRUE(marked.CanAcceptDrag(drop));
        EXPECT_EQ(marked.ReadItemFromDrag(1, drop, 0), 0);
        const std::vector<uint8_t> bytes = Bytes(table, id, "Color", 16);
        for (size_t i = 0; i < c.stored.size(); ++i)
            EXPECT_NEAR(bytes[i], c.stored[i], 1) << "byte " << i;

        // The container reader of coloration records gives the same value.
        const VDBTableRef again = Library({{"Color", c.fieldType}});
        // This library needs no marked list, but it takes up an index, so the counter has to step
        // for it too.
        ++library;
        again->SetBlank(2);
        ASSERT_EQ(ContainerToLibraryRecord(again, 0, drop, 1, 1, nullptr), 0);
        // AddRecord stores the record and its id goes straight to Bytes, which fetches it again
        // from the table.
        const std::vector<uint8_t> same = Bytes(again, again->AddRecord(), "Color", 16);
        for (size_t i = 0; i < c.stored.size(); ++i)
            EXPECT_NEAR(same[i], c.stored[i], 1) << "byte " << i;
    }

    // A Lab colour onto a Lab gradient field: a one-colour gradient of it (the colour at
    // level 0, paper at the end).
    const VDBTableRef table = Library({{"Gradient", GradientTypeCode(3, 32)}});
    const fbl::REC_ID id = Add(table, 1, {});
    CDataContainer drop(&m_memory);
    PutFloats(drop, "fLab", {50, 20, -10});
    // Five cases with two libraries each leave the counter at 10, the index of the gradient
    // library created above.
    ASSERT_EQ(Marked(library).ReadItemFromDrag(1, drop, 0), 0);
    ASSERT_TRUE(table->put_RecID(id));
    NGradient gradient;
    ASSERT_TRUE(VDBReadGradient(table, VDBFindFieldByName(table, "Gradient", false), gradient));
    const NColor colour = gradient.GetColorAt(0);
    EXPECT_NEAR(colour.GetValue(0), 50, 0.5);
    EXPECT_NEAR(colour.GetValue(1), 20, 0.5);
    EXPECT_NEAR(colour.GetValue(2), -10, 0.5);
    EXPECT_NEAR(gradient.GetColorAt(255).GetValue(0), 100, 0.5);
}

// Drops a container whose stream and float colour disagree, then one whose stream is damaged, to
// show which source sets the fields and what the target keeps.
TEST_F(Containers, StreamFirstAndBrokenStreamsLoseNothing)
{
    const VDBTableRef source = Library({{"Color", 100}, {"Name", 19}});
    const fbl::REC_ID from = Add(source, 5, {{"Color", {10, 200, 30, 0}}, {"Name", Text("Verde")}});
    CDataContainer good(&m_memory);
    ASSERT_EQ(LibraryRecordBlobToContainer(source, from, good, 0), 0);
    // Red against the stream's 10, 200, 30: the stored bytes tell which of the two was used.
    PutFloats(good, "fRGB", {1, 0, 0}); // the stream wins over the other forms

    const VDBTableRef target = Library({{"Color", 100}, {"Name", 19}});
    const fbl::REC_ID to = Add(target, 9, {{"Color", {1, 2, 3, 0}}, {"Name", Text("Viejo")}}, 0);
    CVDBMarked& marked = Marked(1);
    EXPECT_EQ(marked.ReadItemFromDrag(1, good, 0), 0);
    EXPECT_EQ(Bytes(target, to, "Color", 4), (std::vector<uint8_t>{10, 200, 30, 0}));
    // Both start at values other than the expected 9 and 0, so a read that writes nothing would
    // fail the test.
    uint32_t code = 0;
    uint8_t status = 7;
    // Works on the current record, which the Bytes call above has just made the target's.
    VDBReadField(target, VDBGetCodeFieldIndex(target), &code, 4);
    VDBReadField(target, VDBGetStatusFieldIndex(target), &status, 1);
    EXPECT_EQ(code, 9u) << "the record keeps its own code";
    EXPECT_EQ(status, 0) << "and status";

    // A stream whose entry length lies: the other forms set the fields, the stream's
    // error is answered, and the name is not touched by half a stream.
    auto stream = *libcontainer::Item(good, Tag("fvBO"));
    // The index comes to 16: 13 bytes run up to the end of the name "Library", and this is the
    // fourth byte of what follows.
    stream[4 + 1 + 1 + 7 + 3] = 0x7F; // "Library"'s length passes the stream
    CDataContainer broken(&m_memory);
    Put(broken, "fvBO", stream.data(), stream.size());
    PutFloats(broken, "fRGB", {0, 0, 1});
    // The fields are still set from the float colour when the stream is refused, so -36 does not
    // mean that the record was left alone.
    EXPECT_EQ(marked.ReadItemFromDrag(1, broken, 0), -36);
    EXPECT_EQ(Bytes(target, to, "Color", 4), (std::vector<uint8_t>{0, 0, 255, 0}));
    char name[80] = {};
    VDBReadField(target, VDBFindFieldByName(target, "Name", false), name, sizeof name);
    // "Verde" came with the first drop. Finding it here shows that the damaged stream did not get
    // as far as the name.
    EXPECT_NE(std::string(name).find("Verde"), std::string::npos);
    // The coloration reader takes the stream alone and refuses a broken one whole.
    EXPECT_EQ(ContainerToLibraryRecord(target, to, broken, 1, 2, nullptr), -36);
    EXPECT_EQ(Bytes(target, to, "Color", 4), (std::vector<uint8_t>{0, 0, 255, 0}));
}

// Sends one CMYK gradient along two ways, container functions and marked drag, and expects all
// 1504 bytes back unchanged, stop mask included.
TEST_F(Containers, GradientRecordsComeBackTheSame)
{
    const int32_t type = GradientTypeCode(2, 8);
    const VDBTableRef source = Library({{"Gradient", type}});
    NGradient ramp(256, kSpaceCMYK, false, nullptr);
    const double cyan[4] = {0.8, 0.1, 0.0, 0.05}, paper[4] = {0, 0, 0, 0}, mid[4] = {0.2, 0.6, 0.3, 0.1};
    ramp.SetColorAt(0, NColor(kSpaceCMYK, 4, cyan), 0);
    // A stop between the ends makes sure that the table is carried as it is: a blend of the first
    // and last colours alone would differ.
    ramp.SetColorAt(90, NColor(kSpaceCMYK, 4, mid), 0);
    ramp.SetColorAt(255, NColor(kSpaceCMYK, 4, paper), 0);
    VDBSetRecordDefaults(source);
    ASSERT_TRUE(VDBWriteGradient(source, VDBFindFieldByName(source, "Gradient", false), 1, ramp));
    const fbl::REC_ID from = source->AddRecord();
    const std::vector<uint8_t> table = Bytes(source, from, "Gradient", 1504);

    for (const bool throughDrag : {false, true}) {
        SCOPED_TRACE(throughDrag ? "marked drag and drop" : "coloration container");
        const VDBTableRef target = Library({{"Gradient", type}});
        const fbl::REC_ID to = Add(target, 1, {});
        CDataContainer container(&m_memory);
        if (throughDrag) {
            const VDBTableRef again = Library({{"Gradient", type}});
            Add(again, 1, {{"Gradient", table}});
            ASSERT_EQ(Marked(m_dbs.size() - 1).WriteItemToDrag(1, container, true, nullptr, nullptr), 0);
            // The target was created before the second source, so it is the last library but one
            // and the source is the last.
            ASSERT_EQ(Marked(m_dbs.size() - 2).ReadItemFromDrag(1, container, 0), 0);
        } else {
            ASSERT_EQ(LibraryRecordToContainer(source, from, container), 0);
            ASSERT_EQ(ContainerToLibraryRecord(target, to, container, 1, 2, nullptr), 0);
        }
        EXPECT_EQ(Bytes(target, to, "Gradient", 1504), table);
    }
}

// Drops a float table on a library with a gradient and a colour field, both of which are filled
// from the one item.
TEST_F(Containers, GradientTablesDroppedKeepEveryStop)
{
    // A three-stop RGB table dropped onto an RGB gradient field.
    NGradient ramp(256, kSpaceRGB, false, nullptr);
    const uint8_t a[3] = {255, 0, 0}, b[3] = {0, 255, 0}, c[3] = {0, 0, 255};
    ramp.SetColorAt(0, NColor(kSpaceRGB, 3, a), 0);
    ramp.SetColorAt(100, NColor(kSpaceRGB, 3, b), 0);
    ramp.SetColorAt(255, NColor(kSpaceRGB, 3, c), 0);
    std::vector<float> table(libcontainer::kFloatTableCount);
    ASSERT_TRUE(FloatTableOfGradient(ramp, table.data()));
    CDataContainer drop(&m_memory);
    Put(drop, "gRGB", table.data(), libcontainer::kFloatTableSize);

    const VDBTableRef library = Library({{"Gradient", GradientTypeCode(0, 8)}, {"Color", 100}});
    const fbl::REC_ID id = Add(library, 1, {});
    ASSERT_EQ(Marked(0).ReadItemFromDrag(1, drop, 0), 0);
    const std::vector<uint8_t> stored = Bytes(library, id, "Gradient", 1504);
    // The stop mask starts at byte 1024, so the byte for level 100 is at 1124. Its colour is at
    // 100 x 4 = 400.
    EXPECT_EQ(stored[1024 + 100], 0xFF) << "the middle stop is kept";
    EXPECT_EQ(std::vector<uint8_t>(stored.begin() + 400, stored.begin() + 403),
              (std::vector<uint8_t>{0, 255, 0}));
    EXPECT_EQ(Bytes(library, id, "Color", 4), (std::vector<uint8_t>{255, 0, 0, 0}))
        << "the colour is level 0";
}

// Each container holds a reference and an XML colour. The reader may follow a reference that this
// very container was given; otherwise it takes the XML, and the blue channel shows which it was.
TEST_F(Containers, ReferencesNameOnlyWhatThisContainerWasGiven)
{
    const uint8_t green[3] = {0, 255, 0}, blue[3] = {0, 0, 255};
    const NColor xmlColour(kSpaceRGB, 3, green);
    CDataContainer own(&m_memory);
    // The reference is blue and the XML green, so a blue of 255 can come from the reference alone.
    ASSERT_EQ(PutContainerColorReference(own, NColor(kSpaceRGB, 3, blue)), 0);
    const std::string xml = XMLOf(xmlColour);
    Put(own, "cXML", xml.data(), xml.size());

    CDataContainer copied(&m_memory);
    const auto token = libcontainer::Item(own, Tag("cPTR"), 1, 8);
    ASSERT_TRUE(token);
    // The token's eight bytes are copied exactly, so what makes it fail here is the container it
    // sits in and not its value.
    Put(copied, "cPTR", token->data(), 8);
    Put(copied, "cXML", xml.data(), xml.size());

    CDataContainer address(&m_memory);
    const NColor* here = &xmlColour;
    Put(address, "cPTR", &here, sizeof here);
    Put(address, "cXML", xml.data(), xml.size());

    struct Case
    {
        const char* what;
        CDataContainer* container;
        uint8_t expectedBlue;
    };
    const Case cases[] = {{"this container's reference", &own, 255},
                          {"its token in another container", &copied, 0},
                          {"an address from outside", &address, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NColor read;
        // The read succeeds in all three cases, since a reference that is not accepted gives way
        // to the XML colour.
        ASSERT_TRUE(ReadContainerColorXML(100, *c.container, 1, read));
        uint8_t bytes[3] = {};
        read.GetBytes(3, bytes);
        EXPECT_EQ(bytes[2], c.expectedBlue);
    }
    NGradient gradient;
    CDataContainer none(&m_memory);
    const uint64_t noise = 0x1122334455667788ull;
    Put(none, "gPTR", &noise, sizeof noise);
    // There is no gradient XML to fall back on here, so the unknown token makes the whole read
    // fail.
    EXPECT_FALSE(ReadContainerGradientXML(107, none, 1, gradient)) << "a token that names nothing";
}

// The colour reader can use gradient items and the gradient reader colour items. With neither kind
// present both must answer false and not keep handing the request to each other.
TEST_F(Containers, ColourAndGradientReadersEndWhenNeitherHasTags)
{
    const uint8_t orange[3] = {255, 128, 0};
    const std::string colourXML = XMLOf(NColor(kSpaceRGB, 3, orange));
    NGradient ramp(256, NColor(kSpaceRGB, 3, orange), false, nullptr);
    std::vector<float> table(libcontainer::kFloatTableCount);
    ASSERT_TRUE(FloatTableOfGradient(ramp, table.data()));

    struct Case
    {
        const char* what;
        bool withColourXML, withTable;
        bool colour, gradient;
    };
    // A single item of either kind serves both readers: a colour becomes a flat gradient, and a
    // table gives up a colour.
    const Case cases[] = {{"nothing at all", false, false, false, false},
                          {"colour XML only", true, false, true, true},
                          {"a gradient table only", false, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDataContainer container(&m_memory);
        if (c.withColourXML)
            Put(container, "cXML", colourXML.data(), colourXML.size());
        if (c.withTable)
            Put(container, "gRGB", table.data(), libcontainer::kFloatTableSize);
        // Colour and gradient codes go to both readers alike, and the codes for 16-bit Lab (117)
        // and 32-bit CMYK (137) make them convert as well.
        for (const int32_t type : {100, 107, ColorTypeCode(3, 16), GradientTypeCode(2, 32)}) {
            float colour[4] = {};
            std::vector<float> gradient(libcontainer::kFloatTableCount);
            EXPECT_EQ(ContainerColorOfFieldType(type, container, 1, colour, ""), c.colour) << type;
            EXPECT_EQ(ContainerGradientOfFieldType(type, container, 1, gradient.data(), ""), c.gradient)
                << type;
            // Checked for code 100 alone, because the other spaces and forms have other numbers.
            // In the float table gradient[1] is the second channel of level 0.
            if (c.colour && type == 100) {
                EXPECT_NEAR(colour[0], 1.0f, 1e-3);
                EXPECT_NEAR(colour[1], 128 / 255.0f, 2e-3);
                EXPECT_NEAR(gradient[1], 128 / 255.0f, 2e-3) << "a gradient of it";
            }
        }
    }
    // A float tag of the wrong size counts as missing.
    CDataContainer short16(&m_memory);
    // Three floats are 12 bytes where the reader wants 16.
    const float three[3] = {1, 0, 0};
    Put(short16, "fRGB", three, sizeof three);
    float colour[4] = {};
    EXPECT_FALSE(ContainerColorOfFieldType(100, short16, 1, colour, ""));
}

// Runs the same ink levels along three ways into a record and expects each to store the text and
// to set the colour and gradient fields from the mix of the inks.
TEST_F(Containers, InkLevelsMixTheSchemePreviewColour)
{
    InstallInks();
    struct Case
    {
        const char* what;
        const char* scheme;
        uint16_t count;
        bool stored;
    };
    const Case cases[] = {{"a known scheme", "Test Inks", 2, true},
                          {"an unknown scheme", "Other Inks", 2, false},
                          {"a count past 32 held to 32", "Test Inks", 300, true}};
    size_t library = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TInkLevelBlock levels{};
        levels.count = c.count;
        // Id 255 is not in the scheme, so the slots after the first two add nothing to the text
        // even when the count is cut from 300 to 32.
        std::memset(levels.ids, 255, sizeof levels.ids);
        levels.ids[0] = 1, levels.levels[0] = 128;
        levels.ids[1] = 2, levels.levels[1] = 255;
        const std::vector<uint8_t> item = libcontainer::InkLevelItemBytes(levels);
        for (const char* path : {"coloration records", "marked drop", "record stream"}) {
            SCOPED_TRACE(path);
            const VDBTableRef table =
                Library({{"Color", 100}, {"Gradient", 107}, {"InkLevels", 92}}, c.scheme);
            const fbl::REC_ID id = Add(table, 1, {{"Color", {1, 2, 3, 0}}});
            CDataContainer drop(&m_memory);
            Put(drop, "fIkL", item.data(), item.size());
            // The first letter of the path picks the branch: m for the marked drop, c for the
            // coloration records, the rest for the stream.
            if (path[0] == 'm') {
                EXPECT_EQ(Marked(library).ReadItemFromDrag(1, drop, 0), 0);
            } else if (path[0] == 'c') {
                EXPECT_EQ(ContainerToLibraryRecord(table, id, drop, 1, 2, nullptr), 0);
            } else {
                // The levels as the text a record stream carries.
                std::vector<unsigned char> stream(512, 0);
                stream[3] = 4;
                CStreamData writer(512);
                // WriteRecord makes the entry and returns the place of its 256 data bytes, which
                // are filled in afterwards as a length byte and the text.
                unsigned char* data = writer.WriteRecord(
                    92, colorlibtest::P(colorlibtest::Pascal("InkLevels")), 256, stream.data());
                ASSERT_NE(data, nullptr);
                // A stream carries text and no ids, so the unknown scheme is represented by an
                // empty text, which must leave the colour alone too.
                const std::string text = c.stored ? "C=128|M=255" : "";
                data[0] = static_cast<unsigned char>(text.size());
                std::memcpy(data + 1, text.data(), text.size());
                ASSERT_TRUE(table->put_RecID(id));
                EXPECT_EQ(VDBReadRecordFromStream(table.get(), stream.data(), 512, 2, nullptr), 0);
                // Reading from the stream fills the current record's buffer only. Without this
                // call the record fetched again by Bytes would still have its old values.
                table->UpdateRecord();
            }
            // Each path creates its own library, so the counter steps once per path and not once
            // per case.
            ++library;
            const std::vector<uint8_t> text = Bytes(table, id, "InkLevels", 256);
            const std::vector<uint8_t> colour = Bytes(table, id, "Color", 4);
            // With no scheme the record stays as it was: no ink text, and the colour it was
            // created with.
            if (!c.stored) {
                EXPECT_EQ(text[0], 0);
                EXPECT_EQ(colour, (std::vector<uint8_t>{1, 2, 3, 0}));
                continue;
            }
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data()) + 1, text[0]), "C=128|M=255");
            // Cyan at 128 and magenta at 255 over white.
            EXPECT_NEAR(colour[0], 127, 2);
            // Full magenta has no green at all, so cyan's 181 cannot show through. Red is cut by
            // cyan alone, 255 - 128 = 127, and blue stays full in both inks.
            EXPECT_NEAR(colour[1], 0, 2);
            EXPECT_NEAR(colour[2], 255, 2);
            const std::vector<uint8_t> gradient = Bytes(table, id, "Gradient", 1504);
            EXPECT_NEAR(gradient[0], 127, 2) << "and the gradient";
        }
    }
}

// Fills coloration items from a whole record, from a bare float colour and straight from a record
// stream, and checks which fields become text entries.
TEST_F(Containers, ColorationItemsFromContainers)
{
    const VDBTableRef table = Library({{"Color", 100}, {"Name", 19}, {"Count", 9}, {"Done", 2}});
    const uint32_t count = 42;
    const fbl::REC_ID id =
        Add(table, 1,
            {{"Color", {0, 0, 255, 0}}, {"Name", Text("Azul")}, {"Count", {42, 0, 0, 0}}, {"Done", {1}}});
    (void)count;
    NColoration coloration(kSpaceRGB, nullptr);
    auto* item = new NColorationItem(kSpaceRGB, &coloration);
    coloration.AddItem(item, false);

    CDataContainer container(&m_memory);
    ASSERT_EQ(LibraryRecordToContainer(table, id, container), 0);
    EXPECT_EQ(ContainerToColorationItem(container, *item), 0);
    uint8_t rgb[3] = {};
    // The library has no gradient field, so the item's gradient is made from the colour field and
    // shows that colour at level 0.
    item->GetGradient().GetColorAt(0).GetBytes(3, rgb);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 3), (std::vector<uint8_t>{0, 0, 255}));
    NColorLibData& data = item->GetColorLibData();
    // Every entry is kept as text: the number becomes decimal digits and the one-byte flag "Y".
    const std::pair<const char*, const char*> entries[] = {{"Name", "Azul"}, {"Count", "42"}, {"Done", "Y"}};
    for (const auto& [key, value] : entries) {
        NString text;
        ASSERT_TRUE(data.GetInfo(NString(key), text, nullptr)) << key;
        EXPECT_EQ(text.GetUtf8(), value) << key;
    }
    NString skipped;
    // The colour is already in the item's gradient, and neither it nor the profile is repeated
    // among the text entries.
    EXPECT_FALSE(data.GetInfo(NString("Color"), skipped, nullptr));
    EXPECT_FALSE(data.GetInfo(NString("Profile"), skipped, nullptr));

    // Only a float colour and a profile name: a flat gradient of that colour.
    auto* second = new NColorationItem(kSpaceRGB, &coloration);
    coloration.AddItem(second, false);
    CDataContainer flat(&m_memory);
    PutFloats(flat, "fRGB", {0, 1, 0});
    PutProfile(flat, "");
    EXPECT_EQ(ContainerToColorationItem(flat, *second), 0);
    second->GetGradient().GetColorAt(0).GetBytes(3, rgb);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 3), (std::vector<uint8_t>{0, 255, 0}));

    // The name suffix of the extra fields.
    std::vector<unsigned char> stream(static_cast<size_t>(VDBRecordStreamSize(table.get(), nullptr)));
    // The stream is written from the current record, so the record has to be fetched before the
    // call.
    ASSERT_TRUE(table->put_RecID(id));
    ASSERT_EQ(
        VDBWriteRecordToStream(table.get(), stream.data(), static_cast<int32_t>(stream.size()), nullptr), 0);
    NColorLibData suffixed;
    CopyRecordExtraFieldsToItem(stream.data(), stream.size(), "x", suffixed);
    NString name;
    ASSERT_TRUE(suffixed.GetInfo(NString("Name"), name, nullptr));
    EXPECT_EQ(name.GetUtf8(), "Azul-x");
    NColorLibData shortStream;
    // The buffer is longer than the 40 bytes announced. The name entry is not complete within
    // them, so it must be left out.
    CopyRecordExtraFieldsToItem(stream.data(), 40, "", shortStream);
    EXPECT_FALSE(shortStream.GetInfo(NString("Name"), name, nullptr)) << "nothing past the bytes given";
}

// Five records spread over colorations of two items each need three of them, and the last has one
// item to spare.
TEST_F(Containers, ColorationsBuiltFromALibrary)
{
    const VDBTableRef table = Library({{"Color", 100}, {"Name", 19}});
    for (uint32_t code = 1; code <= 5; ++code)
        Add(table, code,
            {{"Color", {uint8_t(code * 40), 0, 0, 0}}, {"Name", Text("N" + std::to_string(code))}});
    NColorations colorations(kSpaceRGB);
    // The set-up callback adds the items, so their number decides how many records each coloration
    // takes: 2, 2 and 1 here.
    const LibraryColorationSetup twoItems = [](NColoration& coloration, bool, int32_t) -> int16_t {
        for (int i = 0; i < 2; ++i)
            coloration.AddItem(new NColorationItem(kSpaceRGB, &coloration), false);
        return 0;
    };
    ASSERT_EQ(BuildColorationsFromLibrary(nullptr, table, colorations, twoItems, NString("base"), 0), 0);
    ASSERT_EQ(colorations.GetColorationCount(), 3u);
    const char* names[3] = {"base", "base-1", "base-2"};
    for (int i = 0; i < 3; ++i) {
        NString name;
        ASSERT_TRUE(colorations.GetColorationAt(i)->GetString("Name", name));
        EXPECT_EQ(name.GetUtf8(), names[i]);
    }
    NColoration* last = colorations.GetColorationAt(2);
    NString method;
    ASSERT_TRUE(last->GetItemAt(0)->GetString("Method", method));
    EXPECT_EQ(method.GetUtf8(), "Multiply");
    // The sixth place has no record left, and the item there is switched off instead of being
    // removed.
    ASSERT_TRUE(last->GetItemAt(1)->GetString("Method", method));
    EXPECT_EQ(method.GetUtf8(), "Disable");
    uint8_t rgb[3] = {};
    last->GetItemAt(0)->GetGradient().GetColorAt(0).GetBytes(3, rgb);
    // Record codes run from 1 to 5 with red at 40 times the code, so 200 identifies the fifth
    // record.
    EXPECT_EQ(rgb[0], 200) << "the fifth record by code";

    NColorations none(kSpaceRGB);
    // The callback reports success but adds no item, so no record could ever be placed; the build
    // answers -108.
    const LibraryColorationSetup noItems = [](NColoration&, bool, int32_t) -> int16_t { return 0; };
    EXPECT_EQ(BuildColorationsFromLibrary(nullptr, table, none, noItems, NString("base"), 0), -108)
        << "a set-up without items ends the build";
    EXPECT_EQ(BuildColorationsFromLibrary(nullptr, VDBTableRef(), none, twoItems, NString("base"), 0), -109);
}

// Matches items with library records, first by nearest colour to fetch the names, then by name to
// fetch the colours. Both calls report the items without a match as a bit mask.
TEST_F(Containers, SyncByNameAndByColour)
{
    const VDBTableRef table = Library({{"Color", 100}, {"Name", 19}});
    // The stored colours use 250 where the items use 255, so a match needs the nearest record and
    // not an equal one.
    Add(table, 1, {{"Color", {250, 0, 0, 0}}, {"Name", Text("Rojo")}});
    Add(table, 2, {{"Color", {0, 250, 0, 0}}, {"Name", Text("Verde")}}, 0);
    Add(table, 3, {{"Color", {0, 0, 250, 0}}, {"Name", Text("Azul")}});
    // The same blue as record 3, to force a tie between "Azul" and "Azul2".
    Add(table, 4, {{"Color", {0, 0, 250, 0}}, {"Name", Text("Azul2")}});

    NColoration coloration(kSpaceRGB, nullptr);
    const uint8_t colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (const auto& c : colours) {
        auto* item = new NColorationItem(kSpaceRGB, &coloration);
        item->SetGradient(NGradient(256, NColor(kSpaceRGB, 3, c), false, nullptr));
        coloration.AddItem(item, false);
    }
    uint32_t missing = 0;
    ASSERT_EQ(SyncColorationWithLibraryByColor(table, coloration, missing, 0), 0);
    // Bit i stands for item i, so 2 is item 1 alone.
    EXPECT_EQ(missing, 2u) << "the green record's status is off";
    const char* expected[3] = {"Rojo", nullptr, "Azul2"};
    for (int i = 0; i < 3; ++i) {
        NString name;
        const bool has = coloration.GetItemAt(i)->GetColorLibData().GetInfo(NString("Name"), name, nullptr);
        EXPECT_EQ(has, expected[i] != nullptr) << i;
        if (has && expected[i] != nullptr) {
            EXPECT_EQ(name.GetUtf8(), expected[i]) << "the last record at the minimum wins";
        }
    }

    // By name: only the second item has a name the library holds.
    NColoration named(kSpaceRGB, nullptr);
    // "verde" differs in case from the stored "Verde" and still matches, even though that record's
    // status is 0; only the search by colour passes it over.
    const char* names[3] = {"Nada", "verde", nullptr};
    for (const char* n : names) {
        auto* item = new NColorationItem(kSpaceRGB, &named);
        // The third item gets no name entry at all and counts as missing, just like the unknown
        // name of the first.
        if (n != nullptr)
            item->GetColorLibData().SetInfo(NString("Name"), NString(n), 19);
        named.AddItem(item, false);
    }
    missing = 0;
    ASSERT_EQ(SyncColorationWithLibraryByName(table, named, missing), 0);
    // Bits 0 and 2 are set, 1 + 4, for the first and third items.
    EXPECT_EQ(missing, 5u);
    uint8_t rgb[3] = {};
    named.GetItemAt(1)->GetGradient().GetColorAt(0).GetBytes(3, rgb);
    EXPECT_EQ(rgb[1], 250);

    // A library with neither a colour nor a name field gives both searches nothing to compare,
    // which is answered with -50; a null table gives -109.
    const VDBTableRef plain = Library({{"Code", 9}});
    EXPECT_EQ(SyncColorationWithLibraryByColor(plain, coloration, missing, 0), -50);
    EXPECT_EQ(SyncColorationWithLibraryByName(plain, coloration, missing), -50);
    EXPECT_EQ(SyncColorationWithLibraryByName(VDBTableRef(), coloration, missing), -109);
}

// Reads the same dropped gradient without and with the opacity flag. ReadGradientFromDrag fills a
// gradient object and leaves the library record alone.
TEST_F(Containers, OpacityOfDroppedGradients)
{
    const VDBTableRef table = Library({{"Gradient", GradientTypeCode(0, 8)}});
    Add(table, 1, {});
    const uint8_t red[3] = {255, 0, 0};
    // Declared before the container that uses it, so that it is destroyed after it.
    CNewDataController memory;
    CDataContainer drop(&memory);
    const unsigned char name[1] = {0};
    ASSERT_EQ(PutGradientXML(drop, name, NGradient(256, NColor(kSpaceRGB, 3, red), false, nullptr)), 0);
    const int32_t opacity = 0;
    Put(drop, "cOpt", &opacity, 4);
    CVDBMarked& marked = Marked(0);
    for (const int32_t flags : {0, libcontainer::kApplyOpacity}) {
        NGradient gradient;
        ASSERT_TRUE(marked.ReadGradientFromDrag(107, flags, drop, gradient));
        uint8_t rgb[3] = {};
        gradient.GetColorAt(0).GetBytes(3, rgb);
        // Without the flag the opacity of 0 is ignored and green stays 0, as in pure red. With it
        // the check is limited to the gradient keeping its 256 levels.
        if (flags == 0)
            EXPECT_EQ(rgb[1], 0) << "opacity not applied";
        else
            EXPECT_EQ(gradient.GetLevels(), 256u);
    }
}
