// A colour library as the list views' marked container: records numbered by "__Code",
// the marked set with its one mark and its all-records index, and new records with the
// next code.
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/VDBFields.h"
#include "plugins/colorations/tests/LibraryTestSupport.h"

#include <cstring>
#include <vector>

namespace {

// Builds a small colour table and checks the marked container that CVDBMarked lays over the same
// database. The tests add records through m_table with chosen codes, then construct CVDBMarked
// from m_db and query it by index. Record ids tie the two sides together: RecordIdAt gives an id,
// and CodeOf makes that record current in m_table to read its code.
class MarkedRecords : public colorlibtest::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        m_colour = VDBCreateField(m_table, "Color", 100, 0, 0);
        ASSERT_TRUE(VDBEnsureSystemFields(m_table));
    }
    // Writes only the code and a status of 0, so the colour field of these records is never set.
    fbl::REC_ID Add(uint32_t code)
    {
        m_table->SetBlank(2);
        const uint8_t status = 0;
        EXPECT_EQ(VDBWriteField(m_table, VDBGetCodeFieldIndex(m_table), kVDBModeNewRecord, &code, 4), 1);
        EXPECT_EQ(VDBWriteField(m_table, VDBGetStatusFieldIndex(m_table), kVDBModeNewRecord, &status, 1), 1);
        return m_table->AddRecord();
    }
    uint32_t CodeOf(fbl::REC_ID id)
    {
        EXPECT_TRUE(m_table->put_RecID(id));
        uint32_t code = 0;
        EXPECT_EQ(VDBReadField(m_table, VDBGetCodeFieldIndex(m_table), &code, 4), 1);
        return code;
    }
    uint16_t m_colour = 0;
};

} // namespace

TEST_F(MarkedRecords, IndexesFollowTheCodes)
{
    // The codes are out of order on purpose: 7 is added first but must come out at index 4, which
    // tells code order from insertion order.
    const uint32_t codes[] = {7, 3, 10, 1, 5};
    for (uint32_t code : codes)
        Add(code);
    CVDBMarked marked(m_db);
    EXPECT_EQ(marked.GetFirstIndex(), 1);
    EXPECT_EQ(marked.GetCount(), 5);
    std::vector<uint32_t> order;
    for (int32_t index = 1; index <= marked.GetCount(); ++index)
        order.push_back(CodeOf(marked.RecordIdAt(index)));
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 3, 5, 7, 10}));
    // Indexes run from 1 to 5 here, so 0, -1, 6 and the all-records constant each give record id 0
    // and not some neighbouring record.
    for (int32_t index : {0, -1, 6, CContainerMarked::kAllEntries})
        EXPECT_EQ(marked.RecordIdAt(index), 0u) << index;
    EXPECT_EQ(marked.IndexOfRecord(marked.RecordIdAt(4)), 4);
    EXPECT_EQ(marked.IndexOfRecord(999999), 0);
    EXPECT_FALSE(marked.MoveItem(1, 2));

    // Without a database the container is empty, but IndexOfRecord answers -1, while an unknown
    // record in a real library gives 0.
    CVDBMarked none(VDBDatabaseRef{});
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.RecordIdAt(1), 0u);
    EXPECT_EQ(none.IndexOfRecord(1), -1);
    EXPECT_EQ(none.Mark(1, 1), 0);
}

TEST_F(MarkedRecords, OneMarkAndTheAllIndex)
{
    for (uint32_t code = 1; code <= 10; ++code)
        Add(code);
    CVDBMarked marked(m_db);
    EXPECT_EQ(marked.Mark(3, 2), 0) << "only the selection mark exists";
    EXPECT_EQ(marked.CountMarked(1), 0);
    EXPECT_EQ(marked.Mark(3, 1), 1);
    EXPECT_EQ(marked.Mark(3, 1), 0) << "already marked";
    // The value 3 includes the selection mark 1 beside the unknown 2, and that is enough to mark
    // the record.
    EXPECT_EQ(marked.Mark(8, 3), 1);
    EXPECT_TRUE(marked.IsMarked(3, 1));
    EXPECT_FALSE(marked.IsMarked(3, 2));
    EXPECT_FALSE(marked.IsMarked(4, 1));
    EXPECT_EQ(marked.CountMarked(1), 2);
    EXPECT_EQ(marked.FirstMarked(1), 3);
    EXPECT_EQ(marked.NextMarked(3, 1), 8);

    // Records 3 and 8 are marked already, so 10 - 2 = 8 are new.
    EXPECT_EQ(marked.Mark(CContainerMarked::kAllEntries, 1), 8) << "the records newly marked";
    EXPECT_EQ(marked.CountMarked(1), 10);
    EXPECT_EQ(marked.Unmark(5, 2), 0);
    EXPECT_EQ(marked.Unmark(5, 1), 1);
    EXPECT_EQ(marked.Unmark(5, 1), 0);
    // One of the ten was unmarked just before, hence 9.
    EXPECT_EQ(marked.Unmark(CContainerMarked::kAllEntries, 1), 9) << "the former count";
    EXPECT_EQ(marked.Unmark(CContainerMarked::kAllEntries, 1), 0) << "no marked set left";
    EXPECT_EQ(marked.CountMarked(1), 0);
}

TEST_F(MarkedRecords, ANewRecordTakesTheNextCode)
{
    Add(41);
    Add(12);
    CVDBMarked marked(m_db);
    EXPECT_EQ(marked.GetCount(), 2);
    // The highest code is 41, so the new record gets 42 and sorts last, at index 3, although 12
    // was added after 41.
    const int32_t index = marked.NewItem();
    EXPECT_EQ(index, 3) << "the last index";
    EXPECT_EQ(marked.GetCount(), 3);
    const fbl::REC_ID id = marked.RecordIdAt(index);
    EXPECT_EQ(CodeOf(id), 42u);
    uint8_t status = 0;
    ASSERT_EQ(VDBReadField(m_table, VDBGetStatusFieldIndex(m_table), &status, 1), 1);
    EXPECT_EQ(status, 1);
    uint8_t colour[4] = {};
    ASSERT_EQ(VDBReadField(m_table, m_colour, colour, 0), 1);
    EXPECT_EQ(std::vector<uint8_t>(colour, colour + 3), (std::vector<uint8_t>{255, 255, 255})) << "white";
}
