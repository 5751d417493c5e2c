#pragma once
// What the tests of list views share: entries of a marked list, a marked-state model
// with put and take hooks and undo counters, a filler whose fields show
// "<name>:<entry id>" until a value is stored for them, and one that keeps colour chips.

#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/separation/CListMarked.h"
#include "libs/geometric/CMarker.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CList.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace panetest {

struct Entry : CMarker
{
    explicit Entry(int32_t id) : id(id) {}
    int32_t id;
};

inline constexpr uint32_t kModelType = 0x6D646C20u; // 'mdl '

// A marked list with put and take hooks and undo counters.
class FakeModel : public CListMarked
{
public:
    explicit FakeModel(CList* list) : CListMarked(list) {}
    int32_t GetReservedIndex() const override { return reserved; }
    int16_t AddDragData(int32_t index, CDataContainer& drag, int32_t, const unsigned char* name, int32_t,
                        int32_t*, unsigned char*) override
    {
        putNames.push_back(name ? std::string(reinterpret_cast<const char*>(name + 1), name[0]) : "");
        return drag.AddRecord(kModelType, 0, "", &index, sizeof index);
    }
    bool CanAcceptDrop(int32_t index, CDataContainer&, int32_t) override { return accepts.count(index) > 0; }
    int16_t ReceiveDrop(int32_t index, CDataContainer& drag, int32_t, const unsigned char*) override
    {
        takes.push_back(index);
        int32_t from = -1;
        uint32_t length = sizeof from;
        drag.GetRecordData(kModelType, 0, 1, &from, &length);
        return refusedFrom.count(from) ? int16_t(-1) : int16_t(0);
    }
    int16_t SaveUndoState(bool) override
    {
        ++saves;
        return 0;
    }
    int16_t Undo() override { return undoResult; }
    int16_t Redo() override { return undoResult; }

    int32_t reserved = -1;
    std::set<int32_t> accepts;
    std::set<int32_t> refusedFrom;
    std::vector<int32_t> takes;
    std::vector<std::string> putNames;
    int saves = 0;
    int16_t undoResult = 0;
};

// Fills each field with "<name>:<entry id>" or what was stored for that entry.
class TestFiller : public CLayoutFillData
{
public:
    void SetSource(void* source) override { list = static_cast<CList*>(source); }
    bool FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t) override
    {
        auto* field = dynamic_cast<CLayoutFieldItem*>(child);
        if (!field)
            return true;
        const std::string key = std::to_string(record) + field->GetNameUTF8();
        if (direction == 0) {
            const auto found = stored.find(key);
            field->SetText(found != stored.end()
                               ? found->second.c_str()
                               : (field->GetNameUTF8() + ":" + std::to_string(record)).c_str());
        } else {
            stored[key] = field->GetTextUTF8();
        }
        return true;
    }
    CList* list = nullptr;
    std::map<std::string, std::string> stored;
};

// Colour chips show the colour kept for their entry (entry n: red n * 10 until one is
// stored); fields as the test filler shows them.
class ColorFiller : public TestFiller
{
public:
    bool FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t column) override
    {
        auto* chip = dynamic_cast<CLayoutFilterColorItem*>(child);
        if (!chip)
            return TestFiller::FillItem(record, child, direction, column);
        if (direction == 0) {
            const auto found = colors.find(record);
            const std::array<uint8_t, 4> shown =
                found != colors.end() ? found->second : std::array<uint8_t, 4>{uint8_t(record * 10), 0, 0, 0};
            chip->SetColor8(shown.data(), 0, "", nullptr, nullptr);
        } else {
            std::array<uint8_t, 4> kept{};
            int16_t space = 0;
            char name[256];
            chip->GetColor8(kept.data(), space, name, sizeof name);
            colors[record] = kept;
        }
        return true;
    }
    std::map<int32_t, std::array<uint8_t, 4>> colors;
};

// A colour chip at 0 and a name at 24 in a 40 x 20 cell.
inline constexpr char kChipAndName[] =
    "<BODY WIDTH=\"40\" HEIGHT=\"20\" "
    "<FILTERCOLOR NAME=\"Chip\" LEFT=\"0\" TOP=\"0\" WIDTH=\"20\" HEIGHT=\"20\">"
    "<FIELD NAME=\"Name\" TYPE=\"19\" LEFT=\"24\" TOP=\"0\" WIDTH=\"16\" HEIGHT=\"20\">>";

} // namespace panetest
