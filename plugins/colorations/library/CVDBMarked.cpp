/*
 * Maps list positions to database records through a view sorted by code, and keeps the marks as
 * record ids. Index-based calls turn the position into an id with RecordIdAt and then use the
 * id-based methods, so marks stay with their records when the view is rebuilt. The view is made on
 * first need, even from const methods, and NewItem replaces it after adding a record.
 */
#include "plugins/colorations/library/CVDBMarked.h"

#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFields.h"

#include <algorithm>

CVDBMarked::CVDBMarked(const VDBDatabaseRef& database) : m_database(database) {}

CVDBMarked::~CVDBMarked() = default;

void CVDBMarked::SetDatabase(const VDBDatabaseRef& database)
{
    m_database = database;
}

VDBTableRef CVDBMarked::GetColorTable() const
{
    // A database exception becomes an empty reference, so callers need only test for that.
    try {
        return m_database ? VDBGetOrCreateColorLibTable(m_database) : VDBTableRef();
    } catch (const fbl::xException&) {
        return {};
    }
}

int32_t CVDBMarked::GetCount() const
{
    if (!m_database)
        return 0;
    if (m_view)
        return static_cast<int32_t>(std::min<uint64_t>(m_view->get_Count(), INT32_MAX));
    // Without a view the table's own count serves, which spares a sort just for counting.
    const VDBTableRef table = GetColorTable();
    return table ? static_cast<int32_t>(std::min<uint64_t>(table->get_RecordCount(), INT32_MAX)) : 0;
}

bool CVDBMarked::EnsureView() const
{
    if (m_view)
        return true;
    const VDBTableRef table = GetColorTable();
    if (!table)
        return false;
    // Sorted into a local first: after a failure m_view stays empty and the next call tries again.
    VDBArraySetRef sorted;
    if (VDBSortRecordsByCode(sorted, table, nullptr) != 0 || !sorted)
        return false;
    m_view = sorted;
    return true;
}

void CVDBMarked::EnsureMarkedSet()
{
    const VDBTableRef table = GetColorTable();
    const uint64_t records = table ? table->get_RecordCount() : 0;
    if (!m_marked)
        m_marked = VDBArraySetRef(new fbl::ArraySet(records));
    else
        m_marked->Tune(records);
}

fbl::REC_ID CVDBMarked::RecordIdAt(int32_t index) const
{
    // Id 0 stands for no record; the marking methods refuse it, so a bad index marks nothing.
    if (!m_database || index < 1 || !EnsureView())
        return 0;
    return m_view->get_ItemAt(static_cast<uint64_t>(index));
}

int32_t CVDBMarked::IndexOfRecord(fbl::REC_ID id) const
{
    if (!m_database || !EnsureView())
        return -1;
    return static_cast<int32_t>(std::min<uint64_t>(m_view->FindIndex(id), INT32_MAX));
}

bool CVDBMarked::IsRecordMarked(fbl::REC_ID id) const
{
    return m_marked && id != 0 && m_marked->FindIndex(id) != 0;
}

bool CVDBMarked::MarkRecord(fbl::REC_ID id, int32_t bits)
{
    if (!m_database || (bits & kSelected) == 0 || id == 0)
        return false;
    EnsureMarkedSet();
    return m_marked->Include(id);
}

int32_t CVDBMarked::UnmarkRecord(fbl::REC_ID id, int32_t bits)
{
    if (!m_database || (bits & kSelected) == 0 || !m_marked || id == 0)
        return 0;
    return m_marked->Remove(id) ? 1 : 0;
}

bool CVDBMarked::IsMarked(int32_t index, int32_t bits) const
{
    return (bits & kSelected) != 0 && IsRecordMarked(RecordIdAt(index));
}

int32_t CVDBMarked::Mark(int32_t index, int32_t bits)
{
    if (!m_database || (bits & kSelected) == 0)
        return 0;
    if (index == kAllEntries) {
        const int64_t before = m_marked ? static_cast<int64_t>(m_marked->get_Count()) : 0;
        m_marked.reset();
        const VDBTableRef table = GetColorTable();
        VDBArraySetRef all;
        if (!table || VDBSortRecordsByCode(all, table, nullptr) != 0 || !all)
            return 0;
        m_marked = all;
        // Only the gain is answered: with 3 of 10 records marked before, the result is 7.
        return static_cast<int32_t>(static_cast<int64_t>(m_marked->get_Count()) - before);
    }
    return MarkRecord(RecordIdAt(index), bits) ? 1 : 0;
}

int32_t CVDBMarked::Unmark(int32_t index, int32_t bits)
{
    if (!m_database || (bits & kSelected) == 0 || !m_marked)
        return 0;
    if (index == kAllEntries) {
        const auto count = static_cast<int32_t>(std::min<uint64_t>(m_marked->get_Count(), INT32_MAX));
        m_marked.reset();
        return count;
    }
    return UnmarkRecord(RecordIdAt(index), bits);
}

int32_t CVDBMarked::NewItem()
{
    try {
        const VDBTableRef table = GetColorTable();
        if (!table)
            return -1;
        const uint32_t code = VDBGetMaxCode(table) + 1;
        // The defaults go in before code and status, which they could otherwise overwrite. A
        // failed write returns before AddRecord, so no record is added.
        VDBSetRecordDefaults(table);
        const uint8_t status = 1;
        if (VDBWriteField(table, VDBGetCodeFieldIndex(table), kVDBModeNewRecord, &code, 4) != 1 ||
            VDBWriteField(table, VDBGetStatusFieldIndex(table), kVDBModeNewRecord, &status, 1) != 1)
            return -1;
        const fbl::REC_ID id = table->AddRecord();
        table->Flush();
        VDBArraySetRef sorted;
        // The old view lacks the new record and would give it index 0. If this sort fails the view
        // is left empty, and IndexOfRecord tries once more through EnsureView.
        m_view = VDBSortRecordsByCode(sorted, table, nullptr) == 0 ? sorted : VDBArraySetRef();
        return IndexOfRecord(id);
    } catch (const fbl::xException&) {
        return -1;
    }
}
