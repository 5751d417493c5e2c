// Fields, values, the record buffer, searches, sorts and sets.
#include "platform/dbkit/tests/DbkitTestSupport.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace fbl::test {
namespace {

// Exercises a database table through its public interfaces: typed field values, the add and update
// buffers, searches, sorts and record sets, with the string class at the end. The fixture gives
// each test one database holding one table. A typical test creates fields, fills a blank record
// through a field's add value and calls AddRecord. It then queries the live table, or goes through
// Reopen to see what the file gives back. Reopen replaces both m_db and m_table, so fields needed
// afterwards must be fetched from the table it returns.
class TableTest : public DbkitTest
{
protected:
    void SetUp() override
    {
        DbkitTest::SetUp();
        m_db = CreateAt("table.vdb");
        m_table = m_db->CreateTable(String("VDBMS ColorLib"));
    }
    void TearDown() override
    {
        // References go in the reverse order of SetUp, the table before its database, and both
        // before the base class tears down.
        m_table.reset();
        m_db.reset();
        DbkitTest::TearDown();
    }
    // Closes the database and opens the same file again, so that later reads cannot be answered by
    // the objects that did the writing.
    smart_ptr<I_Table> Reopen()
    {
        m_table.reset();
        // The explicit close is needed: in the assignment below, OpenAt runs before the old m_db
        // is released, so the file would otherwise be opened a second time while still open.
        m_db->Close();
        m_db = OpenAt(Path("table.vdb"));
        m_table = m_db->get_Table(String("VDBMS ColorLib"));
        return m_table;
    }
    // Adds a record in which only this field is set and returns its id. The field must belong to
    // the present m_table, because the blanking and the adding go through that table.
    REC_ID AddText(const smart_ptr<I_Field>& field, const char* text)
    {
        m_table->SetBlank(2);
        field->get_Value(forAdd)->put_String(String(text));
        return m_table->AddRecord();
    }
    // Searches for a text in a field of whatever type. The key is a clone of the field's own
    // value, so put_String converts the text to that type; the value itself cannot be used, since
    // writing to it fails with kErrReadOnly.
    std::vector<REC_ID> Find(const smart_ptr<I_Field>& field, const char* text, int code = 0)
    {
        auto value = field->get_Value()->Clone();
        value->put_String(String(text));
        // Code 0 is not passed on: it selects the overload without a comparison code, which is the
        // plain equality search.
        return Ids(*(code ? field->FindValue(*value, code) : field->FindValue(*value)));
    }

    smart_ptr<I_Database> m_db;
    smart_ptr<I_Table> m_table;
};

// Makes a repeatable byte sequence: 3, 10, 17 and so on, wrapping from 255 at index 36 to 6 at
// index 37. As 7 is odd, the sequence repeats only after 256 bytes, so data shifted by less than
// that does not compare equal.
std::vector<unsigned char> Pattern(size_t size)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    return bytes;
}

TEST_F(TableTest, EveryTypeIsWrittenAndReadBack)
{
    // One type to try: make creates the field, write fills its add value, and check looks at the
    // value after reopening. The second argument of write and check is the field's blob interface,
    // which only the blob case uses.
    struct Case
    {
        const char* name;
        std::function<smart_ptr<I_Field>(I_Table*)> make;
        std::function<void(I_Value&, I_FldBlob*)> write;
        std::function<void(I_Value&, I_FldBlob*)> check;
    };
    // Returns a maker for the given type. The type is captured by copy because the maker outlives
    // this call.
    auto numeric = [](VALUE_TYPE t) {
        return [t](I_Table* table) { return CreateNumericField(table, String("n"), t); };
    };
    // The width of a fixed binary field is not an argument of CreateField; it travels as a
    // maximum-length property in the container.
    auto fixed = [](int64_t size) {
        return [size](I_Table* table) {
            auto props = make_counted<PropertyContainer>();
            props->Add(make_counted<Prop_MaxLen>(size));
            return table->CreateField(String("Gradient|gRGB1"), kTypeFixedBinary, 0, props.get());
        };
    };
    auto blob = [](I_Table* table) { return CreateBLOBField(table, String("Gradient|gRGB "), 1536); };
    const std::string longest = std::string(62, 'x') + "\xC3\xA9";       // 64 bytes
    // The two bytes of é would be bytes 64 and 65, so the limit of 64 falls inside the character.
    // The whole character goes, leaving 63 bytes.
    const std::string tooLong = std::string(63, 'x') + "\xC3\xA9" + "z"; // cut before the é
    // Some values are meant to come back changed: 7 in a boolean is stored as 1, and dates and
    // times lose their leading zeros, so "07:05:09" reads "7:5:9". The numbers sit mostly at the
    // ends of their ranges, where a wrong width or sign would show.
    const std::vector<Case> cases = {
        {"boolean", numeric(kTypeBoolean), [](I_Value& v, I_FldBlob*) { v.put_Long(7); },
         [](I_Value& v, I_FldBlob*) { EXPECT_EQ(*v.begin(), 1); }},
        {"byte", numeric(kTypeByte), [](I_Value& v, I_FldBlob*) { v.put_Byte(255); },
         [](I_Value& v, I_FldBlob*) { EXPECT_EQ(v.get_Byte(), 255); }},
        {"short", numeric(kTypeShort), [](I_Value& v, I_FldBlob*) { v.put_Short(INT16_MIN); },
         [](I_Value& v, I_FldBlob*) { EXPECT_EQ(v.get_Short(), INT16_MIN); }},
        {"ushort", numeric(kTypeUShort), [](I_Value& v, I_FldBlob*) { v.put_UShort(UINT16_MAX); },
         [](I_Value& v, I_FldBlob*) { EXPECT_EQ(v.get_Long(), UINT16_MAX); }},
        {"long", numeric(kTypeLong), [](I_Value& v, I_FldBlob*) { v.put_Long(INT32_MIN); },
         [](I_Value& v, I_FldBlob*) { EXPECT_EQ(v.get_Long(), INT32_MIN); }},
        {"ulong", numeric(kTypeULong), [](I_Value& v, I_FldBlob*) { v.put_ULong(0x0A141E00); },
         [](I_Value& v, I_FldBlob*) {
             EXPECT_EQ(v.get_ULong(), 0x0A141E00u);
             EXPECT_EQ(v.get_LLong(), 0x0A141E00);
         }},
        {"llong", numeric(kTypeLLong), [](I_Value& v, I_FldBlob*) { v.put_LLong(INT64_MIN); },
         [](I_Value& v, I_FldBlob*) { EXPECT_EQ(v.get_LLong(), INT64_MIN); }},
        {"ullong", numeric(kTypeULLong), [](I_Value& v, I_FldBlob*) { v.put_ULLong(UINT64_MAX - 1); },
         [](I_Value& v, I_FldBlob*) {
             EXPECT_EQ(v.get_ULLong(), UINT64_MAX - 1);
             // This number does not fit a signed 64-bit integer; formatted as one, it would read
             // -2.
             EXPECT_EQ(v.get_String(), String("18446744073709551614"));
         }},
        {"float", [](I_Table* t) { return CreateFloatField(t, String("f")); },
         [](I_Value& v, I_FldBlob*) { v.put_Float(std::numeric_limits<float>::max()); },
         [](I_Value& v, I_FldBlob*) { EXPECT_EQ(v.get_Float(), std::numeric_limits<float>::max()); }},
        {"double", [](I_Table* t) { return CreateDoubleField(t, String("d")); },
         [](I_Value& v, I_FldBlob*) { v.put_Double(-1.0 / 3); },
         [](I_Value& v, I_FldBlob*) { EXPECT_EQ(v.get_Double(), -1.0 / 3); }},
        {"date", numeric(kTypeDate), [](I_Value& v, I_FldBlob*) { v.put_String(String("2019/05/021")); },
         [](I_Value& v, I_FldBlob*) { EXPECT_EQ(v.get_String(), String("2019/5/21")); }},
        {"time", numeric(kTypeTime), [](I_Value& v, I_FldBlob*) { v.put_String(String("07:05:09")); },
         [](I_Value& v, I_FldBlob*) { EXPECT_EQ(v.get_String(), String("7:5:9")); }},
        {"text at its maximum", [](I_Table* t) { return CreateStringField(t, String("Name"), 64); },
         [&](I_Value& v, I_FldBlob*) { v.put_String(String(longest.c_str())); },
         [&](I_Value& v, I_FldBlob*) { EXPECT_EQ(v.get_String().toUtf8(), longest); }},
        {"text past its maximum", [](I_Table* t) { return CreateStringField(t, String("Name"), 64); },
         [&](I_Value& v, I_FldBlob*) { v.put_String(String(tooLong.c_str())); },
         [&](I_Value& v, I_FldBlob*) { EXPECT_EQ(v.get_String().toUtf8(), std::string(63, 'x')); }},
        {"text of 256 by default", [](I_Table* t) { return CreateStringField(t, String("Name"), 0); },
         [](I_Value& v, I_FldBlob*) { v.put_String(String(std::string(300, 'q').c_str())); },
         [](I_Value& v, I_FldBlob*) { EXPECT_EQ(v.get_ByteLength(), 256u); }},
        {"blob of 1504", blob, [](I_Value&, I_FldBlob* b) { b->WriteData(Pattern(1504).data(), 1504); },
         [](I_Value&, I_FldBlob* b) {
             // The buffer takes its size from the stored length, so a wrong length fails the
             // comparison as well as wrong bytes do.
             std::vector<unsigned char> read(b->get_DataSize());
             b->ReadData(read.data(), read.size());
             EXPECT_EQ(read, Pattern(1504));
         }},
        {"fixed binary of 2528", fixed(2528),
         [](I_Value& v, I_FldBlob*) {
             // The bytes stay in a local because put_Data takes a begin and an end pointer, and
             // both must point into the same buffer.
             const auto bytes = Pattern(2528);
             v.put_Data(bytes.data(), bytes.data() + bytes.size());
         },
         [](I_Value& v, I_FldBlob*) {
             EXPECT_EQ(std::vector<unsigned char>(v.begin(), v.begin() + v.get_ByteLength()), Pattern(2528));
         }},
        {"fixed binary of 4576, shorter value padded", fixed(4576),
         [](I_Value& v, I_FldBlob*) {
             const auto bytes = Pattern(16);
             v.put_Data(bytes.data(), bytes.data() + bytes.size());
         },
         [](I_Value& v, I_FldBlob*) {
             auto want = Pattern(16);
             // resize appends 4560 zero bytes to the 16 written: a short value is expected back at
             // the full width of the field, filled up with zeros.
             want.resize(4576);
             EXPECT_EQ(std::vector<unsigned char>(v.begin(), v.begin() + v.get_ByteLength()), want);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = c.make(m_table.get());
        m_table->SetBlank(2);
        // The blob interface is a temporary that lives until the end of this statement, long
        // enough for the write.
        c.write(*field->get_Value(forAdd), QueryInterface<I_FldBlob>(field).get());
        const REC_ID id = m_table->AddRecord();
        // Indexes start at 1 and a new field goes last, so the field count is the index of the
        // field just made.
        const uint16_t index = m_table->get_FieldCount();
        // The field belongs to the table that is about to be closed, so it is let go first.
        field.reset();
        auto table = Reopen();
        ASSERT_TRUE(table->put_RecID(id));
        auto reopened = table->get_Field(index);
        EXPECT_FALSE(reopened->get_IsNull());
        c.check(*reopened->get_Value(), QueryInterface<I_FldBlob>(reopened).get());
        // Dropping the field lets the next case reuse a name such as "n". The records of earlier
        // cases stay in the table, which is why each case goes back to its own id.
        table->DropField(reopened);
    }
}

TEST_F(TableTest, FieldIndexesFollowCreateRenameAndDrop)
{
    auto a = CreateStringField(m_table.get(), String("Name"), 0);
    auto b = CreateNumericField(m_table.get(), String("Color|RGB  "), kTypeULong, fNullable | fIndexed);
    auto c = CreateBLOBField(m_table.get(), String("Gradient|gRGB "), 1536);
    EXPECT_EQ(m_table->get_FieldCount(), 3);
    EXPECT_EQ(b->get_Flags(), fNullable | fIndexed);
    EXPECT_EQ(QueryInterface<I_FldBlob>(c)->get_SegmentSize(), 1536u);
    m_table->SetBlank(2);
    c->get_Value(forAdd)->put_Data("xyz", "xyz" + 3);
    const REC_ID id = m_table->AddRecord();

    // The converted field takes the old one's name and the end of the order.
    auto tmp = CreateNumericField(m_table.get(), String("TMP"), kTypeULLong);
    tmp->put_Name(String("Color|RGB16"));
    m_table->DropField(b);
    // A dropped field may still be held, but asking it for a value fails.
    EXPECT_EQ(ErrorOf([&] { b->get_Value(); }), kErrClosed);
    std::vector<std::string> names;
    auto table = Reopen();
    for (uint16_t i = 1; i <= table->get_FieldCount(); ++i)
        names.push_back(table->get_Field(i)->get_Name().toUtf8());
    // Dropping the second of four fields closes the gap: the blob field moves from index 3 to 2
    // and the renamed one from 4 to 3. The trailing space in a name is kept.
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Gradient|gRGB ", "Color|RGB16"}));
    // An index outside 1 to the field count gives a null field, not an error.
    EXPECT_FALSE(table->get_Field(4));
    EXPECT_FALSE(table->get_Field(0));
    ASSERT_TRUE(table->put_RecID(id));
    // The blob data followed its field to the new index: the three bytes are still there.
    EXPECT_EQ(table->get_Field(2)->get_Value()->get_ByteLength(), 3u);
    EXPECT_EQ(ErrorOf([&] { CreateNumericField(table.get(), String("x"), kTypeString); }), kErrUnknownType);
    EXPECT_EQ(ErrorOf([&] { table->CreateField(String("x"), VALUE_TYPE(24)); }), kErrUnknownType);
}

TEST_F(TableTest, RecordBufferAddsWithModeOneAndStoresWithModeTwo)
{
    auto name = CreateStringField(m_table.get(), String("Name"), 0);
    auto color = CreateNumericField(m_table.get(), String("Color|RGB  "), kTypeULong);

    // A value of the current record, with no record current, is a misuse.
    EXPECT_EQ(ErrorOf([&] { name->get_Value(forUpdate); }), kErrNoCurrentRecord);
    EXPECT_EQ(ErrorOf([&] { m_table->UpdateRecord(); }), kErrNoCurrentRecord);
    // Without a mode, get_Value gives a value for reading only.
    EXPECT_EQ(ErrorOf([&] { name->get_Value()->put_String(String("x")); }), kErrReadOnly);

    m_table->SetBlank(2);
    name->get_Value(forAdd)->put_String(String("Red"));
    const REC_ID first = m_table->AddRecord();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(m_table->get_RecID(), first);
    m_table->SetBlank(2);
    // After blanking, the field reads as null although the current record is still the one holding
    // "Red".
    EXPECT_TRUE(name->get_IsNull());
    EXPECT_EQ(m_table->get_RecID(), first) << "blanking keeps the current record";
    name->get_Value(forAdd)->put_String(String("Blue"));
    const REC_ID second = m_table->AddRecord();
    EXPECT_EQ(second, first + 1);

    // Mode 2: change the current record in place, through its value's bytes.
    ASSERT_TRUE(m_table->put_RecID(first));
    EXPECT_TRUE(color->get_IsNull());
    auto value = color->get_Value(forUpdate);
    // The value was null until now. Storing a number first gives it the four bytes that the copy
    // below overwrites.
    value->put_ULong(0);
    const uint32_t rgb = 0x0A141E00;
    std::memcpy(value->begin_writable(), &rgb, 4);
    name->get_Value(forUpdate)->put_String(String("Dark Red"));
    // One call stores the changes made to both fields.
    m_table->UpdateRecord();
    m_table->Flush();
    value.reset();

    auto table = Reopen();
    ASSERT_TRUE(table->put_RecID(first));
    EXPECT_EQ(table->get_Field(1)->get_Value()->get_String(), String("Dark Red"));
    EXPECT_EQ(table->get_Field(2)->get_Value()->get_ULong(), rgb);
    ASSERT_TRUE(table->put_RecID(second));
    // The update reached only the current record; the second one still has no color.
    EXPECT_TRUE(table->get_Field(2)->get_IsNull());
    table->DeleteAllRecords();
    EXPECT_EQ(table->get_RecordCount(), 0u);
    // Record id 0 means that no record is current.
    EXPECT_EQ(table->get_RecID(), 0u);
}

TEST_F(TableTest, EqualityAndPatternSearches)
{
    auto name = CreateStringField(m_table.get(), String("Name"), 0);
    auto number = CreateNumericField(m_table.get(), String("Number"), kTypeLong);
    const REC_ID blue = AddText(name, "Blue");
    const REC_ID darkBlue = AddText(name, "Dark Blue 2");
    const REC_ID red = AddText(name, "Red");
    const REC_ID abc = AddText(name, "abc");
    const REC_ID umlaut = AddText(name, "\xC3\x84pfel"); // Äpfel
    ASSERT_TRUE(m_table->put_RecID(red));
    number->get_Value(forUpdate)->put_Long(1024);
    m_table->UpdateRecord();

    struct Case
    {
        const char* text;
        int code;
        std::vector<REC_ID> found;
    };
    // Both kinds of search ignore case, also beyond ASCII. In a pattern, % stands for any run of
    // characters, and without it the whole text must match, so "Blue" does not find "Dark Blue 2".
    // The underscore is no wildcard: "a_c" does not find "abc".
    const std::vector<Case> cases = {
        {"Blue", 0, {blue}},
        {"Blue", kCompareLike, {blue}},
        {"%Blue%", kCompareLike, {blue, darkBlue}},
        {"RED", 0, {red}},
        {"rEd", kCompareLike, {red}},
        {"a_c", kCompareLike, {}},
        {"a%", kCompareLike, {abc}},
        {"\xC3\xA4PFEL", 0, {umlaut}}, // äPFEL
        {"Green", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Find(name, c.text, c.code), c.found);
    }
    EXPECT_EQ(Find(number, "1024"), std::vector<REC_ID>{red});
    auto pattern = name->get_Value()->Clone();
    pattern->put_String(String("1%"));
    // Patterns are for text: a numeric field refuses the comparison even when the key itself is a
    // text.
    EXPECT_EQ(ErrorOf([&] { number->FindValue(*pattern, kCompareLike); }), kErrBadArgument);
    EXPECT_EQ(ErrorOf([&] { Find(name, "x", 7); }), kErrBadArgument);
}

TEST_F(TableTest, SortedSetsBreakTiesByRecordId)
{
    auto name = CreateStringField(m_table.get(), String("Name"), 0);
    const REC_ID cherry = AddText(name, "cherry");
    const REC_ID apple1 = AddText(name, "apple");
    const REC_ID banana = AddText(name, "Banana");
    const REC_ID apple2 = AddText(name, "APPLE");
    const REC_ID none = AddText(name, "x");
    ASSERT_TRUE(m_table->put_RecID(none));
    // The record is added with a text and then set to null, to give the sort a null value to
    // place.
    name->get_Value(forUpdate)->put_IsNull(true);
    m_table->UpdateRecord();

    // Null sorts first and case is ignored, so "apple" and "APPLE" tie and the lower id comes
    // first.
    EXPECT_EQ(Ids(*m_table->Sort(nullptr, name)),
              (std::vector<REC_ID>{none, apple1, apple2, banana, cherry}));
    // Descending is not the ascending list reversed: null moves to the end, but the tied apples
    // keep their ascending ids.
    EXPECT_EQ(Ids(*m_table->Sort(nullptr, name, false)),
              (std::vector<REC_ID>{cherry, banana, apple1, apple2, none}));
    auto some = make_counted<BitSet>(std::vector<REC_ID>{cherry, apple2});
    // Given a set, the sort returns only its members; the null pointer above stands for the whole
    // table.
    EXPECT_EQ(Ids(*m_table->Sort(some.get(), name)), (std::vector<REC_ID>{apple2, cherry}));
    EXPECT_EQ(Ids(*m_table->SelectAllRecords()), (std::vector<REC_ID>{cherry, apple1, banana, apple2, none}));
}

TEST_F(TableTest, DeletingASetRemovesOnlyItsRecordsAndSurvivesReopening)
{
    auto name = CreateStringField(m_table.get(), String("Name"), 0);
    const REC_ID red = AddText(name, "red");
    const REC_ID green = AddText(name, "green");
    const REC_ID blue = AddText(name, "blue");
    ASSERT_TRUE(m_table->put_RecID(green));
    // An id that was never a record is skipped; the current record goes with its set.
    m_table->DeleteRecords(BitSet(std::vector<REC_ID>{green, blue, 999}));
    m_table->Flush();
    EXPECT_EQ(m_table->get_RecID(), 0u);
    EXPECT_EQ(Ids(*m_table->SelectAllRecords()), (std::vector<REC_ID>{red}));
    // An empty set deletes nothing; it does not mean the whole table.
    m_table->DeleteRecords(ArraySet());
    EXPECT_EQ(Ids(*Reopen()->SelectAllRecords()), (std::vector<REC_ID>{red}));
    // Reopen has replaced m_table, so this asks the reopened table, where the deleted id is still
    // gone.
    EXPECT_FALSE(m_table->put_RecID(blue));
}

TEST_F(TableTest, ArraySetKeepsOrderAndItsIteratorEnds)
{
    // The 4 given here does not become a member, as the listing below shows.
    auto set = make_counted<ArraySet>(4);
    for (REC_ID id : {5u, 3u, 9u})
        set->Append(id);
    // Include adds an id at the end only if it is absent and tells whether it did; Append adds
    // without such an answer.
    EXPECT_FALSE(set->Include(3));
    EXPECT_TRUE(set->Include(1));
    EXPECT_EQ(Ids(*set), (std::vector<REC_ID>{5, 3, 9, 1}));
    // Positions count from 1, which leaves 0 free to mean "not found" here and "no such position"
    // in get_ItemAt.
    EXPECT_EQ(set->FindIndex(9), 3u);
    EXPECT_EQ(set->FindIndex(4), 0u);
    EXPECT_EQ(set->get_ItemAt(1), 5u);
    EXPECT_EQ(set->get_ItemAt(5), 0u);
    EXPECT_TRUE(set->Remove(3));
    EXPECT_FALSE(set->Remove(3));
    EXPECT_EQ(set->get_Count(), 3u);
    // Tune must leave members and order as they are.
    set->Tune(100);
    EXPECT_EQ(Ids(*set), (std::vector<REC_ID>{5, 9, 1}));

    auto it = set->get_Iterator();
    EXPECT_EQ(it->First(), 5u);
    EXPECT_EQ(it->Next(), 9u);
    EXPECT_EQ(it->Next(), 1u);
    // 0 marks the end, and asking again keeps giving 0 instead of starting over.
    EXPECT_EQ(it->Next(), 0u);
    EXPECT_EQ(it->Next(), 0u);
    EXPECT_EQ(make_counted<ArraySet>()->get_Iterator()->First(), 0u);

    auto fromBits = make_counted<ArraySet>(BitSet({7, 2, 4}));
    // A bit set has no order of its own, so its ids arrive ascending.
    EXPECT_EQ(Ids(*fromBits), (std::vector<REC_ID>{2, 4, 7}));
}

TEST_F(TableTest, ArraySetIntersectionKeepsEachCommonIdOnceInItsOwnOrder)
{
    struct Case
    {
        const char* what;
        std::vector<REC_ID> mine, theirs, both;
    };
    const Case cases[] = {
        {"disjoint", {1, 2, 3}, {4, 5}, {}},
        {"empty side", {}, {1, 2}, {}},
        {"own order, not theirs", {9, 3, 7, 1}, {1, 7, 8, 9}, {9, 7, 1}},
        {"duplicates on both sides come once", {4, 4, 2, 4}, {2, 4, 4}, {4, 2}},
        {"all", {6, 5}, {5, 6}, {6, 5}},
    };
    for (const Case& c : cases) {
        ArraySet mine;
        for (REC_ID id : c.mine)
            mine.Append(id);
        ArraySet theirs;
        for (REC_ID id : c.theirs)
            theirs.Append(id);
        // With {4, 4, 2, 4} against {2, 4, 4}, the first 4 is kept, the second skipped, 2 kept and
        // the last 4 skipped, which gives {4, 2}.
        const auto both = mine.Intersection(theirs);
        EXPECT_EQ(Ids(*both), c.both) << c.what;
        // The count is checked apart from the listing, so that the two cannot disagree.
        EXPECT_EQ(both->get_Count(), c.both.size()) << c.what;
        // Neither side changes.
        EXPECT_EQ(Ids(mine), c.mine) << c.what;
        EXPECT_EQ(Ids(theirs), c.theirs) << c.what;
    }
    // A set without order on the other side.
    ArraySet mine;
    for (REC_ID id : {8u, 2u, 5u})
        mine.Append(id);
    EXPECT_EQ(Ids(*mine.Intersection(BitSet({5, 8, 11}))), (std::vector<REC_ID>{8, 5}));
}

TEST_F(TableTest, StringsConvertAndCut)
{
    String s("Color|RGB16");
    EXPECT_EQ(s.find(String("|")), 5);
    EXPECT_EQ(s.left(5), String("Color"));
    EXPECT_EQ(s.right(5), String("RGB16"));
    // A count past the end removes just what is there.
    EXPECT_EQ(String(s).remove(5, 100), String("Color"));
    EXPECT_EQ(String().setInt(-42).parseInt(), -42);
    // Parsing stops at the first character that is not a digit, and a text without leading digits
    // gives 0.
    EXPECT_EQ(String("12abc").parseInt(), 12);
    EXPECT_EQ(String("x").parseInt(), 0);
    // The length counts characters, not bytes: these five bytes are three characters.
    EXPECT_EQ(String("\xC3\xA9t\xC3\xA9").length(), 3);
    // A byte that is not valid UTF-8 becomes the replacement character, three bytes long.
    EXPECT_EQ(String("a\xFF").toUtf8(), "a\xEF\xBF\xBD");
    EXPECT_EQ(ErrorOf([] { String("x", -1, "Latin-9"); }), kErrBadArgument);
    EXPECT_EQ(String("ab") + String("c"), String("abc"));
}

} // namespace
} // namespace fbl::test
