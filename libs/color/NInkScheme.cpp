/*
 * Keeps a print scheme as a record store plus separate parts: the owned inks, a profile handle,
 * m_chromux and m_jobSettings. LoadXML splits a document into these parts and takes their elements
 * out of the store; WriteXML copies the store and builds the elements again from the parts. The
 * scheme holds its own reference to the profile, retained on copying and closed on replacement and
 * destruction. The inks also convert to and from a fixed byte table, and MixInkLevels combines
 * them with a set of levels into one preview colour.
 */
#include "libs/color/NInkScheme.h"

#include "libs/color/ColorSpaces.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkLevels.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NChecksum.h"
#include "libs/utilities/NDataContainerArray.h"

#include <Poco/String.h>

#include <algorithm>
#include <cstring>
#include <sstream>

N_IMPLEMENT_DYNCREATE(NInkScheme, NColorBaseXML)

namespace {

std::string Text(const NColorBaseXML& record, const std::string& key, bool* present = nullptr)
{
    NString value;
    const bool found = record.GetString(key, value);
    if (present)
        *present = found;
    return found ? value.GetStdString(NString::kEncodingUTF8) : std::string();
}

// The comma-separated numbers of a text, at most `most` of them.
std::vector<double> Numbers(const std::string& text, size_t most)
{
    // Empty text gives no numbers, so the result can be shorter than `most`. Callers either loop
    // over its size or pad it before reading fixed positions.
    std::vector<double> values;
    std::istringstream in(text);
    std::string item;
    while (values.size() < most && std::getline(in, item, ','))
        values.push_back(NString::StringToDouble(item));
    return values;
}

// At most `room` bytes of UTF-8 text, cut before a character that does not fit,
// then a NUL.
void CopyName(const std::string& text, char* out, size_t room)
{
    // `out` needs room + 1 bytes. If the first byte left out is a continuation byte, the cut falls
    // inside a character and moves back to its start: "ab" followed by a two-byte character, with
    // room 3, is cut to "ab".
    size_t n = std::min(text.size(), room);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// The text of a name field, read only within it.
std::string FieldText(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

std::string ProfileText(ProfileHandle profile, int item)
{
    // The buffer is zeroed and one byte is held back from the call, so the text ends in a NUL even
    // when the buffer is filled.
    char buffer[1024] = {};
    if (profile == nullptr || colorcmm::GetProfileInformation(profile, item, buffer, sizeof buffer - 1) != 0)
        return std::string();
    return std::string(buffer);
}

// Held to 0..255 as a double: a value past int's range has no int (NaN gives 0).
uint8_t ByteOf(double value)
{
    // The cast cuts off the fraction: 127.9 gives 127.
    return value > 0 ? static_cast<uint8_t>(std::min(value, 255.0)) : 0;
}

} // namespace

NInkScheme::NInkScheme()
{
    WriteDefaults({});
}

NInkScheme::NInkScheme(const NInkScheme& other) : NInkScheme()
{
    Assign(other);
}

// The location is the scheme's own file, not its folder: LoadXML looks for the profile in the
// parent folder of this path.
NInkScheme::NInkScheme(const NXML& xml, const NString* location, unsigned /*options*/) : NInkScheme()
{
    try {
        LoadXML(xml, location);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

NInkScheme::NInkScheme(const char* text, int length, const NString* location, unsigned /*options*/)
    : NInkScheme()
{
    NXML parsed;
    // A negative length must be refused before the cast, which would turn it into a huge unsigned
    // one.
    if (length >= 0 && ParseText(text, static_cast<uint32_t>(length), parsed))
        LoadXML(parsed, location);
}

NInkScheme::NInkScheme(const NPath& file, unsigned /*options*/) : NInkScheme()
{
    // The path is kept even when the file cannot be loaded. It takes part in Equals and in the
    // checksum.
    m_path = file;
    NXML parsed;
    if (parsed.LoadFile(file.GetUtf8(), true))
        LoadXML(parsed, &file);
}

NInkScheme::NInkScheme(const InkSchemeTable& table, ProfileHandle profile) : NInkScheme()
{
    SetFromTable(table, profile);
}

NInkScheme& NInkScheme::operator=(const NInkScheme& other)
{
    Assign(other);
    return *this;
}

NInkScheme::~NInkScheme()
{
    CloseOutputProfile();
}

NBaseObject* NInkScheme::CreateInstance()
{
    // The nothrow form gives null when the object itself cannot be allocated, so callers have to
    // test the result.
    return new (std::nothrow) NInkScheme();
}

std::string NInkScheme::GetTagName() const
{
    return "PrintScheme";
}

void NInkScheme::CloseOutputProfile()
{
    colorcmm::CloseProfile(&m_profile);
}

// A scheme assigned to itself is left alone, since it would lose its inks and profile before they
// were copied. The stores are dropped first because copying from a scheme without a document would
// keep the old one.
void NInkScheme::Assign(const NInkScheme& other)
{
    if (&other == this)
        return;
    DropStores();
    CopyXML(other);
    m_path = other.m_path;
    CloseOutputProfile();
    // Both schemes now hold a reference to the same profile, and each closes its own.
    m_profile = colorcmm::RetainProfile(other.m_profile);
    DeleteInks();
    for (const auto& ink : other.m_inks)
        AddInk(*ink);
    m_chromux = other.m_chromux;
    m_jobSettings = other.m_jobSettings;
}

// Only the inks and the profile go. The record store, the path, m_chromux and m_jobSettings stay.
void NInkScheme::Clear()
{
    DeleteInks();
    CloseOutputProfile();
}

void NInkScheme::DeleteInks()
{
    m_inks.clear();
}

// The list takes ownership of the pointer, and null is ignored. The overload below stores a copy
// and leaves the caller's ink alone.
void NInkScheme::AddInk(NInkColor* ink)
{
    if (ink != nullptr)
        m_inks.emplace_back(ink);
}

void NInkScheme::AddInk(const NInkColor& ink)
{
    m_inks.push_back(std::make_unique<NInkColor>(ink));
}

NInkColor NInkScheme::GetInk(int index) const
{
    if (index < 0 || index >= GetInkCount())
        return NInkColor();
    return *m_inks[static_cast<size_t>(index)];
}

// Compares the IDs as exact text, so "03" does not find "3"; the first match wins. The ink still
// belongs to the list, and the pointer ends with it when the inks are deleted or reloaded.
NInkColor* NInkScheme::FindInkByID(const std::string& id) const
{
    for (const auto& ink : m_inks)
        if (Text(*ink, "ID") == id)
            return ink.get();
    return nullptr;
}

// With `retain` the caller gets a reference of its own and has to close it. Without it the handle
// is borrowed and lasts only as long as the scheme keeps the profile.
ProfileHandle NInkScheme::GetProfileHandle(bool retain) const
{
    return retain ? colorcmm::RetainProfile(m_profile) : m_profile;
}

NProfile NInkScheme::GetProfile() const
{
    if (m_profile != nullptr)
        return NProfile(m_profile, 0, nullptr);
    return NProfile(0, nullptr);
}

// Writes one value per ink, in ink order, with -1 for an ink that has no position. If the array is
// too small, nothing is written and the result is -1; GetInkIDs and GetInkNames keep the same
// rule.
int NInkScheme::GetChromuxPositions(int* out, size_t capacity) const
{
    if (capacity < m_inks.size())
        return -1;
    for (size_t i = 0; i < m_inks.size(); ++i)
        if (!m_inks[i]->GetInt("ChromuxPosition", out[i]))
            out[i] = -1;
    return 0;
}

int NInkScheme::GetInkIDs(int* out, size_t capacity) const
{
    if (capacity < m_inks.size())
        return -1;
    for (size_t i = 0; i < m_inks.size(); ++i)
        if (!m_inks[i]->GetInt("ID", out[i]))
            out[i] = -1;
    return 0;
}

int NInkScheme::GetInkNames(std::string* out, size_t capacity, bool shortNames) const
{
    if (capacity < m_inks.size())
        return -1;
    for (size_t i = 0; i < m_inks.size(); ++i)
        out[i] = Text(*m_inks[i], shortNames ? "ShortName" : "LongName");
    return 0;
}

bool NInkScheme::IsEmpty() const
{
    return NColorBaseXML::IsEmpty() && m_inks.empty();
}

bool NInkScheme::HasRecord() const
{
    return !NColorBaseXML::IsEmpty();
}

void NInkScheme::GetInkTable(InkSchemeTable& table) const
{
    table.count = 0;
    table.kind = InkSchemeTable::kKindUnknown;
    for (const auto& ink : m_inks) {
        // The table holds 32 inks.
        if (table.count >= InkSchemeTable::kMaxInks)
            break;
        const int i = table.count;
        // The kind comes from the inks' own values, never from their defaults.
        const bool hasRGB = ink->HasOwnKey("RGB");
        const bool hasLab = ink->HasOwnKey("LAB");
        const bool hasCMYK = ink->HasOwnKey("CMYK");
        // The first ink with a colour of its own settles the kind for the whole table, with RGB
        // tried before Lab and Lab before CMYK. Inks ahead of it leave their colour bytes
        // unwritten, and later inks without that key get the neutral colour of the kind.
        if (table.kind == InkSchemeTable::kKindUnknown)
            table.kind = hasRGB    ? InkSchemeTable::kKindRGB
                         : hasLab  ? InkSchemeTable::kKindLab
                         : hasCMYK ? InkSchemeTable::kKindCMYK
                                   : InkSchemeTable::kKindUnknown;
        uint8_t* color = table.colors[i];
        if (table.kind == InkSchemeTable::kKindRGB) {
            // White stands in for missing components: "10,20" gives 10, 20, 255.
            color[0] = color[1] = color[2] = 255;
            if (hasRGB) {
                const std::vector<double> v = Numbers(Text(*ink, "RGB"), 3);
                for (size_t c = 0; c < v.size(); ++c)
                    color[c] = ByteOf(v[c]);
            }
        } else if (table.kind == InkSchemeTable::kKindLab) {
            // In Lab bytes, full lightness with 128 on both colour axes is white.
            color[0] = 255;
            color[1] = color[2] = 128;
            if (hasLab) {
                std::vector<double> v = Numbers(Text(*ink, "LAB"), 3);
                // The colour is built from exactly three components, so a short text is padded
                // with zeros first.
                v.resize(3, 0.0);
                NColor lab(kSpaceLab, 3, v.data());
                lab.GetBytes(3, color);
            }
        } else if (table.kind == InkSchemeTable::kKindCMYK) {
            color[0] = color[1] = color[2] = color[3] = 0;
            if (hasCMYK) {
                const std::vector<double> v = Numbers(Text(*ink, "CMYK"), 4);
                for (size_t c = 0; c < v.size(); ++c)
                    color[c] = ByteOf(v[c]);
            }
        }
        int id = 0;
        ink->GetInt("ID", id);
        // The table has one byte per ID, so an ID of 258 is stored as 2.
        table.ids[i] = static_cast<uint8_t>(id & 0xFF);
        // The name fields are 4 and 64 bytes long with the last byte kept for the NUL, so a short
        // name "Cyan" is stored as "Cya".
        CopyName(Text(*ink, "ShortName"), table.shortNames[i], 3);
        CopyName(Text(*ink, "LongName"), table.longNames[i], 63);
        int position = InkSchemeTable::kNoPosition;
        if (!ink->GetInt("ChromuxPosition", position))
            position = InkSchemeTable::kNoPosition;
        // kNoPosition marks an ink without a position. SetFromTable writes no attribute for it, so
        // the absence survives the way there and back.
        table.positions[i] = static_cast<uint8_t>(position & 0xFF);
        ++table.count;
    }
}

// Appends to the inks already present. An ink from a table of unknown kind gets no colour key of
// its own: it shows only the default "RGB", which GetInkTable and MixInkLevels do not count as a
// colour.
void NInkScheme::SetFromTable(const InkSchemeTable& table, ProfileHandle profile)
{
    const int count = std::clamp<int>(table.count, 0, InkSchemeTable::kMaxInks);
    for (int i = 0; i < count; ++i) {
        auto ink = std::make_unique<NInkColor>();
        ink->SetInt("ID", table.ids[i]);
        ink->SetString("ShortName", NString(FieldText(table.shortNames[i], 4), NString::kEncodingUTF8));
        ink->SetString("LongName", NString(FieldText(table.longNames[i], 64), NString::kEncodingUTF8));
        const uint8_t* color = table.colors[i];
        if (table.kind == InkSchemeTable::kKindRGB) {
            ink->SetString("RGB", NString(std::to_string(color[0]) + "," + std::to_string(color[1]) + "," +
                                          std::to_string(color[2])));
        } else if (table.kind == InkSchemeTable::kKindLab) {
            NColor lab(kSpaceLab, 3, color);
            char text[128] = {};
            // When the conversion to text fails, the ink simply gets no "LAB" key.
            if (lab.GetFloatsText(text, sizeof text) == 0)
                ink->SetCString("LAB", text);
        } else if (table.kind == InkSchemeTable::kKindCMYK) {
            ink->SetString("CMYK", NString(std::to_string(color[0]) + "," + std::to_string(color[1]) + "," +
                                           std::to_string(color[2]) + "," + std::to_string(color[3])));
        }
        if (table.positions[i] != InkSchemeTable::kNoPosition)
            ink->SetInt("ChromuxPosition", table.positions[i]);
        m_inks.push_back(std::move(ink));
    }
    // A null profile leaves the present one in place. Otherwise the scheme takes its own
    // reference, and the caller still has to close the one it passed.
    if (profile != nullptr) {
        CloseOutputProfile();
        m_profile = colorcmm::RetainProfile(profile);
    }
}

// Starts from white and multiplies in each ink that has a nonzero level and its own preview
// colour. The loop runs over the scheme's inks, so levels for IDs unknown to the scheme have no
// effect. Null levels leave white.
int NInkScheme::MixInkLevels(NColor& out, const NInkLevels* levels, int option) const
{
    int mix[3] = {255, 255, 255};
    if (levels != nullptr) {
        for (const auto& ink : m_inks) {
            const NInkHead* entry = levels->FindByID(Text(*ink, "ID"));
            if (entry == nullptr)
                continue;
            int level = 0;
            if (!entry->GetInt("Level", level) || level == 0)
                continue;
            // An ink without a preview colour of its own does not tint the mix.
            if (!ink->HasOwnKey("RGB"))
                continue;
            // The level becomes a gradient index below, and a value outside 0..255 would give an
            // index outside the 256 steps.
            level = std::clamp(level, 0, 255);
            std::vector<double> rgb = Numbers(Text(*ink, "RGB"), 3);
            rgb.resize(3, 0.0);
            const uint8_t inkBytes[3] = {ByteOf(rgb[0]), ByteOf(rgb[1]), ByteOf(rgb[2])};
            const uint8_t whiteBytes[3] = {255, 255, 255};
            // Index 0 is the pure ink and index 255 is white, so the level is turned round: level
            // 255 reads index 0, and a small level reads a colour near white.
            NGradient gradient(256, kSpaceRGB, false, nullptr);
            gradient.SetColorAt(0, NColor(kSpaceRGB, 3, inkBytes), 0);
            gradient.SetColorAt(255, NColor(kSpaceRGB, 3, whiteBytes), 0);
            uint8_t g[3] = {};
            gradient.GetColorAt(static_cast<uint32_t>(255 - level)).GetBytes(3, g);
            for (int c = 0; c < 3; ++c)
                mix[c] = (g[c] * mix[c] + 255) >> 8;
        }
    }
    const uint8_t bytes[3] = {static_cast<uint8_t>(mix[0]), static_cast<uint8_t>(mix[1]),
                              static_cast<uint8_t>(mix[2])};
    out = NColor(kSpaceRGB, 3, bytes);
    int32_t profileClass = 0;
    if (m_profile != nullptr && colorcmm::GetProfileClass(m_profile, profileClass)) {
        // An RGB profile only labels the mixed bytes as its own. For another colour space the
        // colour has to be converted through the profile.
        if (SpaceFromProfileClass(profileClass) == kSpaceRGB) {
            out.SetProfile(m_profile);
        } else {
            // The local handle is closed after the conversion, so it needs its own reference;
            // otherwise m_profile would lose the scheme's.
            ProfileHandle destination = colorcmm::RetainProfile(m_profile);
            int intent = 0;
            int flags = 0;
            colorcmm::DefaultColorSettings(nullptr, destination, &intent, &flags);
            out.ConvertThroughProfiles(&destination, &intent, 1, flags, option);
            colorcmm::CloseProfile(&destination);
        }
    }
    return 0;
}

// The profile is compared by the "ProfileName" text, not by its handle or content. Inks have to
// match in number and order, on the four keys that NInkColor compares.
bool NInkScheme::Equals(const NInkScheme& other) const
{
    if (Poco::icompare(m_path.GetUtf8(), other.m_path.GetUtf8()) != 0)
        return false;
    if (!SameStringNoCase("ProfileName", other) || !SameStringNoCase("Alias", other))
        return false;
    if (m_inks.size() != other.m_inks.size())
        return false;
    for (size_t i = 0; i < m_inks.size(); ++i)
        if (m_inks[i]->IsNotEqual(*other.m_inks[i]))
            return false;
    return !m_chromux.IsNotEqual(other.m_chromux) && !(m_jobSettings != other.m_jobSettings);
}

void NInkScheme::UpdateChecksum(NChecksum& sum) const
{
    sum.Update(Text(*this, "Description"));
    sum.Update(m_path.GetStdString());
    // The profile enters as its own checksum in signed decimal text; a scheme without a profile
    // adds nothing here.
    if (m_profile != nullptr)
        sum.Update(std::to_string(static_cast<int32_t>(colorcmm::ChecksumProfile(m_profile))));
    for (const auto& ink : m_inks)
        ink->UpdateChecksum(sum);
    m_chromux.UpdateChecksum(sum);
    m_jobSettings.UpdateChecksum(sum);
}

uint32_t NInkScheme::GetChecksum() const
{
    return ChecksumOfContent();
}

int NInkScheme::SetXML(const NXML& xml)
{
    // Setting replaces: the inks of an earlier reading do not stay in front.
    DeleteInks();
    // Without a location, the profile's file name is passed to the loader as it stands.
    return LoadXML(xml, nullptr);
}

// Fills the parts from the document and returns 0, the status of a part that failed, or -1 on an
// exception. Inks are appended, so a caller that wants to replace them must delete the old ones
// first, as SetXML does. A document without a root ends the reading early with 0.
int NInkScheme::LoadXML(const NXML& xml, const NString* location)
{
    try {
        NColorBaseXML::SetXML(xml);
        std::string root;
        if (!m_record.GetRootName(&root))
            return 0;
        NDataContainerArray inks;
        if (m_record.GetChildren(root + ".InkSet", &inks)) {
            for (const NDataContainer* child : inks) {
                const auto* element = dynamic_cast<const NXML*>(child);
                if (element != nullptr && element->GetRootName() == "Ink")
                    m_inks.push_back(std::make_unique<NInkColor>(*element));
            }
        }
        NXML output;
        std::string fileName;
        if (m_record.GetNode(root + ".OutputProfile", &output, -1) &&
            output.GetRootAttribute("Filename", &fileName)) {
            std::string path = fileName;
            // The file name is resolved against the folder of the scheme's file: "p.icc" in
            // "schemes/a.xml" becomes "schemes/p.icc".
            if (location != nullptr) {
                const NPath folder(NPath(*location).GetParent());
                path = NPath(folder, fileName).GetUtf8();
            }
            // The old handle is closed only once the document names a profile; without an
            // "OutputProfile" element the present profile stays.
            CloseOutputProfile();
            // The byte order mark in front marks the path as UTF-8.
            if (!path.empty())
                m_profile = colorcmm::LoadProfileFromFile(("\xEF\xBB\xBF" + path).c_str());
        }
        NXML part;
        if (m_record.GetNode(root + ".Chromux", &part, -1)) {
            const int status = m_chromux.SetXML(part);
            if (status != 0)
                return status;
        }
        NXML settings;
        if (m_record.GetNode(root + ".JobSettings", &settings, -1)) {
            const int status = m_jobSettings.SetXML(settings);
            if (status != 0)
                return status;
        }
        // Comes last because the reads above take their nodes from this same store. The elements
        // have to go because WriteXML writes a part only when it has content: an "InkSet" left
        // here would bring back inks deleted since.
        m_record.RemoveChildren(root, {"InkSet", "OutputProfile", "Chromux", "JobSettings"});
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

// Works on a copy of the store, so the scheme itself does not change. A node that cannot be put
// ends the writing, and `out` then holds what was written up to that point.
void NInkScheme::WriteXML(NXML& out) const
{
    try {
        out.Assign(m_record);
        // A store without a document has no root to hang the parts on, so an empty one is created
        // under the scheme's tag name.
        if (out.GetNamePool() == nullptr && out.CreateDocument(GetTagName()) != 0)
            return;
        const std::string root = out.GetRootName();
        if (!m_inks.empty()) {
            NXML inkSet;
            inkSet.CreateDocument("InkSet");
            AppendChildXML(inkSet, [this](const std::function<void(const NXML&)>& add) {
                for (const auto& ink : m_inks)
                    add(ink->GetXML());
            });
            // The count is for readers of the file; LoadXML goes by the "Ink" children and does
            // not look at it.
            inkSet.SetAttribute("InkSet", "NumChannels", std::to_string(m_inks.size()));
            if (!out.PutNode(root + ".InkSet", inkSet))
                return;
        }
        if (m_profile != nullptr) {
            NXML output;
            output.CreateDocument("OutputProfile");
            const std::string description = ProfileText(m_profile, colorcmm::kInfoDescription);
            if (!description.empty())
                output.SetAttribute("OutputProfile", "Description", description);
            // Only the file name is written, without its folder. LoadXML adds the folder of the
            // scheme's file again, so the profile is found when it lies beside the scheme.
            const std::string path = ProfileText(m_profile, colorcmm::kInfoPath);
            if (!path.empty())
                output.SetAttribute("OutputProfile", "Filename",
                                    NPath(path, NString::kEncodingUTF8).GetFileName().GetUtf8());
            if (!out.PutNode(root + ".OutputProfile", output))
                return;
        }
        // An empty part writes no element, and LoadXML then leaves that part untouched.
        if (!m_chromux.IsEmpty() && !out.PutNode(root + ".Chromux", m_chromux.GetXML()))
            return;
        if (!m_jobSettings.IsEmpty())
            out.PutNode(root + ".JobSettings", m_jobSettings.GetXML());
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

NXML NInkScheme::GetXML() const
{
    NXML out;
    WriteXML(out);
    return out;
}
