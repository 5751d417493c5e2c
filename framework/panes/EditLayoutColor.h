#pragma once
// The colour editor of list views: it answers an edit request on a FILTERCOLOR element
// (the cell's colour) or on one level of a GRADIENT element through the shared colour
// picker (PickColor), modally, inside the request's broadcast. The answer (the edited
// message with the cell record) has change flags 1 when the colour or the ink data
// changed and 0 when the user picked the colour that was there; a cancelled pick sends
// no answer. A changed gradient level becomes a stop (with Shift, the only stop between
// it and the top level) and the whole table is rebuilt through the gradient record.
//
// Colours in the record follow the element's field type: one colour or a gradient
// table of 256 entries, each four bytes, four 16-bit values or four floats, in the
// space (type - 100) mod 7.

#include "framework/layout/ViewCellRecord.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"

#include <cstddef>
#include <cstdint>

class EditLayoutColor : public CBroadcaster, public CListener
{
public:
    EditLayoutColor();
    ~EditLayoutColor() override;

    // The edited message with the record, own listening off.
    virtual void BroadcastEdited();
    virtual EditLayoutColor* Clone();
    // The three message numbers.
    virtual void CopyFrom(const EditLayoutColor& other);
    virtual void RemapMessage(int32_t oldMessage, int32_t newMessage);
    void ListenToMessage(int32_t message, void* parameter) override;

    const ViewCellRecord& GetRecord() const { return m_record; }

    // Components a colour mode uses: 1 gray, 4 CMYK and unknown (-1), 3 the others.
    static int32_t ComponentsOfMode(int32_t mode);
    // Which tables RebuildGradientTable writes: the pickers' preview tables, or the 256-level
    // tables colour libraries store (both CMYK inverted).
    enum class GradientTables {
        Preview,
        Library,
    };
    // Rebuilds the 256 entries of a gradient table of that depth (8, 16 or 32) and
    // mode from its stops (entries whose stop byte is 255) through the gradient
    // record, CMYK in the tables' convention (the maximum is no ink); the profile name
    // may be empty. The gradient record's result.
    static int RebuildGradientTable(uint8_t* table, int32_t depth, int32_t mode, const char* profileName,
                                    GradientTables tables = GradientTables::Preview);

protected:
    // The bytes of one stored colour or gradient entry at the depth.
    static size_t EntryBytes(int32_t depth);
    // Four components from one stored colour (bytes, 16-bit values or floats); those past
    // the mode's count are 0.
    static void ReadColor(const uint8_t* stored, int32_t depth, int32_t mode, float components[4]);
    static void WriteColor(uint8_t* stored, int32_t depth, int32_t mode, const float components[4]);

    ViewCellRecord& Record() { return m_record; }
    int32_t EditRequestMessage() const { return m_editRequestMessage; }

private:
    void EditColor(bool gradient);

    ViewCellRecord m_record;
    int32_t m_editRequestMessage = 18204;
    int32_t m_editedMessage = 18075;
    int32_t m_endEditMessage = 18076;
};
