/*
 * Keeps an ordered list of ink levels beside the record store and converts it to and from XML, a
 * scheme's inks, a byte table and a gradient. Reading moves the "Head" children out of the store
 * into the list, and writing puts them back from the list, so an entry lives in one place only.
 * Entries are owned by the list and are cloned, not shared, when a record is copied.
 */
#include "libs/color/NInkLevels.h"

#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkScheme.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NDataContainerArray.h"

#include <algorithm>
#include <string>

N_IMPLEMENT_DYNCREATE(NInkLevels, NColorBaseXML)

namespace {

std::string IdText(const NColorBaseXML& record)
{
    NString text;
    record.GetString("ID", text);
    return text.GetStdString(NString::kEncodingUTF8);
}

// The caller takes ownership of the raw pointer and must hand it to the list at once.
NInkHead* NewEntry(const std::string& id, const std::string& level)
{
    auto entry = std::make_unique<NInkHead>();
    entry->SetString("ID", NString(id, NString::kEncodingUTF8));
    entry->SetString("Level", NString(level, NString::kEncodingUTF8));
    return entry.release();
}

} // namespace

NInkLevels::NInkLevels()
{
    WriteDefaults({});
}

NInkLevels::NInkLevels(const NXML& xml) : NInkLevels()
{
    SetXML(xml);
}

NInkLevels::NInkLevels(const void* text, uint32_t length) : NInkLevels()
{
    ReadXMLText(text, length);
}

NInkLevels::NInkLevels(const NInkScheme& scheme) : NInkLevels()
{
    AppendFromScheme(scheme);
}

NInkLevels::NInkLevels(const InkLevelTable& table) : NInkLevels()
{
    AppendFromTable(table);
}

// The base class copies only the stores, so the entries are cloned here one by one.
NInkLevels::NInkLevels(const NInkLevels& other) : NColorBaseXML(other)
{
    for (const auto& entry : other.m_entries)
        m_entries.push_back(std::make_unique<NInkHead>(*entry));
}

NInkLevels& NInkLevels::operator=(const NInkLevels& other)
{
    Assign(other);
    return *this;
}

NInkLevels::~NInkLevels() = default;

std::string NInkLevels::GetTagName() const
{
    return "InkLevels";
}

void NInkLevels::AppendFromScheme(const NInkScheme& scheme)
{
    for (int i = 0; i < scheme.GetInkCount(); ++i)
        m_entries.emplace_back(NewEntry(IdText(scheme.GetInk(i)), "0"));
}

// An ID already in the list gets the later level instead of a second entry: the pairs 1:10, 2:20,
// 1:30 give 1:30, 2:20. A negative count adds nothing.
void NInkLevels::AppendFromTable(const InkLevelTable& table)
{
    const int count = std::clamp<int>(table.count, 0, kMaxTableInks);
    for (int i = 0; i < count; ++i) {
        const std::string id = std::to_string(table.ids[i]);
        const std::string level = std::to_string(table.levels[i]);
        if (NInkHead* found = FindByID(id))
            found->SetString("Level", NString(level, NString::kEncodingUTF8));
        else
            m_entries.emplace_back(NewEntry(id, level));
    }
}

NXML NInkLevels::GetXML() const
{
    NXML out = WriteWithChildren(m_entries);
    if (!m_entries.empty())
        out.SetAttribute(out.GetRootName(), "Num", std::to_string(m_entries.size()));
    return out;
}

int NInkLevels::SetXML(const NXML& xml)
{
    const int base = NColorBaseXML::SetXML(xml);
    // When the base class fails, its status is passed on and the list stays as it was.
    if (base != 0)
        return base;
    try {
        TakeChildren("Head",
                     [this](const NXML& child) { m_entries.push_back(std::make_unique<NInkHead>(child)); });
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

bool NInkLevels::IsEmpty() const
{
    return m_entries.empty();
}

void NInkLevels::UpdateChecksum(NChecksum& sum) const
{
    for (const auto& entry : m_entries)
        entry->UpdateChecksum(sum);
}

// The new list is built apart from the old one, so the old levels can still be read until Assign
// replaces them. Entries 1:10, 2:20, 1:30 matched to a scheme with inks 2, 1, 4 become 2:20, 1:30,
// 4:0; entries whose ID the scheme lacks are dropped.
void NInkLevels::MatchScheme(const NInkScheme& scheme)
{
    NInkLevels matched(scheme);
    for (const auto& target : matched.m_entries) {
        const std::string id = IdText(*target);
        for (const auto& own : m_entries) {
            if (IdText(*own) != id)
                continue;
            NString level;
            own->GetString("Level", level);
            target->SetString("Level", level);
        }
    }
    Assign(matched);
}

void NInkLevels::ResetToScheme(const NInkScheme& scheme)
{
    Assign(NInkLevels(scheme));
}

void NInkLevels::GetTable(InkLevelTable& table) const
{
    table.count = 0;
    for (const auto& entry : m_entries) {
        // The table holds 32 inks; entries beyond them are left out.
        if (table.count >= kMaxTableInks)
            break;
        int id = 0;
        int level = 0;
        entry->GetInt("ID", id);
        entry->GetInt("Level", level);
        // Only the low byte fits the table, so a level of 300 is stored as 44 and -1 as 255.
        table.ids[table.count] = static_cast<uint8_t>(id & 0xFF);
        table.levels[table.count] = static_cast<uint8_t>(level & 0xFF);
        ++table.count;
    }
}

NInkHead NInkLevels::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return NInkHead();
    return *m_entries[static_cast<size_t>(index)];
}

NInkHead* NInkLevels::FindByID(const std::string& id) const
{
    for (const auto& entry : m_entries)
        if (IdText(*entry) == id)
            return entry.get();
    return nullptr;
}

void NInkLevels::Add(NInkHead* entry)
{
    if (entry != nullptr)
        m_entries.emplace_back(entry);
}

void NInkLevels::Clear()
{
    m_entries.clear();
}

void NInkLevels::Assign(const NInkLevels& other)
{
    // Assigning a record to itself would drop its stores and entries before they could be copied.
    if (&other == this)
        return;
    // Assigning a store without a document keeps the old one: drop both first.
    DropStores();
    CopyXML(other);
    m_entries.clear();
    for (const auto& entry : other.m_entries)
        m_entries.push_back(std::make_unique<NInkHead>(*entry));
}

// Position counts: the same entries in another order are not equal. Attributes of the record's own
// store are not compared.
bool NInkLevels::IsEqual(const NInkLevels& other) const
{
    if (m_entries.size() != other.m_entries.size())
        return false;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (!m_entries[i]->IsEqual(*other.m_entries[i]))
            return false;
    return true;
}

NGradient NInkLevels::ToGradient(int t) const
{
    // A colour holds 16 components: inks beyond them are left out.
    const size_t count = std::min<size_t>(m_entries.size(), kMaxGradientInks);
    double values[kMaxGradientInks] = {};
    for (size_t i = 0; i < count; ++i) {
        int level = 0;
        m_entries[i]->GetInt("Level", level);
        // 65025 is 255 × 255, so t = 0 with level 255 gives 1.0, and t = 51 with level 255 gives
        // 204 × 255 / 65025 = 0.8. Neither t nor the level is held to 0..255, so values outside
        // that range can leave 0..1.
        values[i] = (255.0 - t) * level / 65025.0;
    }
    const NColor color(kSpaceMultichannel, static_cast<uint32_t>(count), values);
    return NGradient(256, color, false, nullptr);
}
