#pragma once
// A colour library as the list views' marked container: the records numbered 1, 2, 3 ...
// in the order of their "__Code" (a view sorted on first need and again after a record
// is added), the marked records as a set of record ids in marking order, and new records
// with the next code. Only the selection mark (bit 0 of the flags) exists: marking with
// that bit clear changes nothing and answers 0. kAllEntries marks or unmarks every
// record. Records cannot be moved. The drag-and-drop data of records are not built yet:
// the base's defaults answer.

#include "framework/separation/CContainerMarked.h"
#include "plugins/colorations/library/VDBLibrary.h"
#include "plugins/colorations/library/VDBOrdering.h"

#include <cstdint>

class CVDBMarked : public CContainerMarked
{
public:
    explicit CVDBMarked(const VDBDatabaseRef& database);
    ~CVDBMarked() override;

    CList* GetContainer() const override { return nullptr; }
    // Takes the other marked set's database (through SetDatabase; a list has none).
    void SetContainer(CList*) override {}
    void SetContainer(const CVDBMarked& other) { SetDatabase(other.m_database); }
    int32_t GetFirstIndex() const override { return 1; }
    // 0 without a database; the view's count once it exists, else the table's records.
    int32_t GetCount() const override;
    void* Lock() override { return this; }
    void Unlock() override {}
    bool IsLocked() const override { return false; }
    bool MoveItem(int32_t, int32_t) override { return false; }
    int32_t GetReservedIndex() const override { return -1; }
    int32_t FindIndex(const void*) const override { return -1; }
    bool IsMarked(int32_t index, int32_t bits) const override;
    // The number of records newly marked, or unmarked.
    int32_t Mark(int32_t index, int32_t bits) override;
    int32_t Unmark(int32_t index, int32_t bits) override;

    // Adds a record with the next code (the highest + 1), status 1 and the defaults of
    // its fields; its index, or -1.
    int32_t NewItem();

    VDBDatabaseRef GetDatabase() const { return m_database; }
    void SetDatabase(const VDBDatabaseRef& database);
    VDBTableRef GetColorTable() const;
    VDBArraySetRef GetSortedView() const { return m_view; }
    void SetSortedView(const VDBArraySetRef& view) { m_view = view; }
    VDBArraySetRef GetMarkedSet() const { return m_marked; }
    void SetMarkedSet(const VDBArraySetRef& set) { m_marked = set; }

    // The record id at a 1-based index, 0 outside 1..count or without a database.
    fbl::REC_ID RecordIdAt(int32_t index) const;
    // The 1-based index of a record in the view, 0 when it is not there; -1 without a
    // database or a view.
    int32_t IndexOfRecord(fbl::REC_ID id) const;
    bool IsRecordMarked(fbl::REC_ID id) const;
    bool MarkRecord(fbl::REC_ID id, int32_t bits);
    int32_t UnmarkRecord(fbl::REC_ID id, int32_t bits);

private:
    bool EnsureView() const;
    void EnsureMarkedSet();

    VDBDatabaseRef m_database;
    mutable VDBArraySetRef m_view;
    VDBArraySetRef m_marked;
};
