#pragma once
// A colour library as the list views' marked container: the records numbered 1, 2, 3 ...
// in the order of their "__Code" (a view sorted on first need and again after a record
// is added), the marked records as a set of record ids in marking order, and new records
// with the next code. Only the selection mark (bit 0 of the flags) exists: marking with
// that bit clear changes nothing and answers 0. kAllEntries marks or unmarks every
// record. Records cannot be moved. Drags and drops carry one record in a tagged data
// container (LibraryContainers.h): the base's drag slots call WriteItemToDrag,
// CanAcceptDrag and ReadItemFromDrag.

#include "framework/separation/CContainerMarked.h"
#include "plugins/colorations/library/VDBLibrary.h"
#include "plugins/colorations/library/VDBOrdering.h"

#include <cstdint>

class NColor;
class NGradient;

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

    // The record at the index into the container: per field in field order 'fIkL' and
    // 'fIkC' for ink levels of a known RIP ink scheme, 'gXML' of the first gradient field,
    // 'cXML' of the first colour field; then, unless noExtras, 'gPrL' and 'gPrS' when
    // given; 'fvPf' when the library has a profile name; 'fvBO' last. 0 (nothing written)
    // when the record cannot be reached, else 0 or the first container error (the items
    // before it stay); -108 when the record stream cannot be made.
    int16_t WriteItemToDrag(int32_t index, CDataContainer& container, bool noExtras,
                            const int32_t* extraValue, const char* extraText);
    // 'fvBO', or a colour or gradient form when the table has a colour or gradient field.
    bool CanAcceptDrag(CDataContainer& container) const;
    // Sets the record at the index from the container and stores it: from 'fvBO' alone
    // when its stream holds together; otherwise (and then answering the stream's error)
    // each colour, gradient and ink-level field from the container's other forms, a field
    // without a source keeping its value. flags: kApplyOpacity applies 'cOpt' to a dropped
    // gradient. 0 when the record cannot be reached.
    int16_t ReadItemFromDrag(int32_t index, CDataContainer& container, int32_t flags);
    // 'cPTR' (this process's reference), then 'cXML'.
    bool ReadColorFromDrag(int32_t type, int32_t flags, CDataContainer& container, NColor& out) const;
    // 'gPTR', then 'gXML'; with kApplyOpacity a 'cOpt' other than 255 gives a copy of the
    // gradient at that opacity, at 256 levels.
    bool ReadGradientFromDrag(int32_t type, int32_t flags, CDataContainer& container, NGradient& out) const;
    // A float colour, converted into the type's space and the profile named.
    bool ReadColorValuesFromDrag(int32_t type, int32_t unused, CDataContainer& container, float out[4],
                                 const char* profileName) const;
    // A float table (4576 bytes), converted likewise and made again through a gradient of
    // 256 levels with the profile named, so that stops, mask and inversion agree.
    bool ReadGradientTableFromDrag(int32_t type, int32_t unused, CDataContainer& container, float* out,
                                   const char* profileName) const;

    int16_t AddDragData(int32_t index, CDataContainer& drag, int32_t modifiers = 0,
                        const unsigned char* name = nullptr, int32_t reserved = 0,
                        int32_t* gradientPart = nullptr, unsigned char* gradientLabel = nullptr) override;
    bool CanAcceptDrop(int32_t index, CDataContainer& drag, int32_t flags) override;
    int16_t ReceiveDrop(int32_t index, CDataContainer& drag, int32_t flags,
                        const unsigned char* name = nullptr) override;

private:
    bool EnsureView() const;
    void EnsureMarkedSet();

    VDBDatabaseRef m_database;
    mutable VDBArraySetRef m_view;
    VDBArraySetRef m_marked;
};
