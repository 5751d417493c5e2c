/*
 * Keeps a two-way table between texts and numeric identifiers. The constructor seeds both maps,
 * first with the texts that have a four-character code, then with the fixed texts, which go
 * through ToId and so take numbers from the same counter as later registrations. After that ToId
 * adds entries on demand, while Find and ToText just look up. StringId answers from a private
 * constant table, and its results agree with any other instance because every constructor runs the
 * same seeding.
 */
#include "platform/host/events/StringIds.h"

#include <cstring>

namespace tvrk::host {

namespace {

struct CodeName
{
    const char* text;
    const char* code;
};

// Texts that stand for the host's own codes.
constexpr CodeName kCodeNames[] = {
    {"rulerPixels", "RrPx"},
    {"rulerPoints", "RrPt"},
    {"rulerInches", "RrIn"},
    {"rulerCm", "RrCm"},
    {"rulerPicas", "RrPi"},
    {"rulerPercent", "RrPr"},
    {"make", "Mk  "},
    {"set", "setd"},
    {"select", "slct"},
    {"show", "Shw "},
    {"hide", "Hd  "},
    {"delete", "Dlt "},
    {"duplicate", "Dplc"},
    {"open", "Opn "},
    {"close", "Cls "},
    {"save", "save"},
    {"print", "Prnt"},
    {"canvasSize", "CnvS"},
    {"imageSize", "ImgS"},
    {"convertMode", "CnvM"},
    {"crop", "Crop"},
    {"flattenImage", "FltI"},
    {"move", "move"},
    {"mergeLayers", "Mrg2"},
    {"mergeVisible", "MrgV"},
    {"transform", "Trnf"},
    {"link", "Lnk "},
    {"purge", "Prge"},
    {"reset", "Rset"},
    {"curves", "Crvs"},
    {"document", "Dcmn"},
    {"layer", "Lyr "},
    {"channel", "Chnl"},
    {"guide", "Gd  "},
    {"snapshotClass", "SnpS"},
    {"historyState", "HstS"},
    {"application", "capp"},
    {"null", "null"},
    {"to", "T   "},
    {"new", "Nw  "},
    {"name", "Nm  "},
    {"ordinal", "Ordn"},
    {"targetEnum", "Trgt"},
    {"all", "Al  "},
    {"none", "None"},
    {"resolution", "Rslt"},
    {"width", "Wdth"},
    {"height", "Hght"},
    {"mode", "Md  "},
    {"depth", "Dpth"},
    {"documentID", "DocI"},
    {"layerID", "LyrI"},
    {"itemIndex", "ItmI"},
    {"visible", "Vsbl"},
    {"background", "Bckg"},
    {"fileReference", "FilR"},
    {"title", "Ttl "},
    {"userMaskEnabled", "UsrM"},
    {"userMaskLinked", "Usrs"},
    {"linkedLayerIDs", "LnkL"},
};

// The host's own texts, numbered in this order from 0x00010000.
constexpr const char* kFixedTexts[] = {
    "targetLayers",
    "XMPMetadataAsUTF8",
    "printOptions",
    "layerSection",
    "layerSectionType",
    "layerSectionStart",
    "layerSectionContent",
    "layerSectionEnd",
    "layerKind",
    "layerLocking",
    "protectNone",
    "protectTransparency",
    "protectPosition",
    "protectComposite",
    "protectAll",
    "hasUserMask",
    "hasVectorMask",
    "hasFilterMask",
    "smartObject",
    "bounds",
    "selectionModifier",
    "selectionModifierType",
    "addToSelection",
    "removeFromSelection",
    "below",
    "rasterizeLayer",
    "interfacePrefs",
    "kuiBrightnessLevel",
    "uiBrightnessLevelEnumType",
    "kPanelBrightnessDarkGray",
    "kPanelBrightnessMediumGray",
    "kPanelBrightnessLightGray",
    "kPanelBrightnessOriginal",
    "colorSettings",
    "workingRGB",
    "workingCMYK",
    "monitorRGB",
    "rulerMm",
    "pixelScaleFactor",
    "profile",
    "maximizeCompatibility",
    "clearAllGuides",
    "passThrough",
};

// Packs the first four characters with the first one in the highest byte: "Mk  " gives 0x4D6B2020.
// Codes shorter than four letters need their trailing spaces, since four characters are read
// whatever the text's length.
uint32_t CodeOf(const char* text)
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

} // namespace

StringIds::StringIds()
{
    for (const auto& cn : kCodeNames) {
        const uint32_t id = CodeOf(cn.code);
        m_ids[cn.text] = id;
        // emplace keeps an existing entry, so if two texts shared a code, the first one listed
        // would be the answer of ToText.
        m_texts.emplace(id, cn.text);
    }
    // The position in the list decides the number: "layerSection" is fourth and gets 0x00010003.
    // Inserting or reordering entries changes the identifiers after that point, so new texts
    // belong at the end.
    for (const char* t : kFixedTexts)
        ToId(t);
}

DescriptorTypeID StringIds::ToId(const std::string& text)
{
    if (auto it = m_ids.find(text); it != m_ids.end())
        return it->second;
    // The counter moves just for a text not seen before, and both maps get the pair, so ToText can
    // reverse whatever ToId returned.
    const DescriptorTypeID id = m_next++;
    m_ids.emplace(text, id);
    m_texts.emplace(id, text);
    return id;
}

std::optional<std::string> StringIds::ToText(DescriptorTypeID id) const
{
    if (auto it = m_texts.find(id); it != m_texts.end())
        return it->second;
    return std::nullopt;
}

DescriptorTypeID StringIds::Find(const std::string& text) const
{
    auto it = m_ids.find(text);
    // 0 can mean "not found" because the codes have non-zero bytes and numbering starts above it.
    return it == m_ids.end() ? 0 : it->second;
}

DescriptorTypeID StringId(const char* text)
{
    // Built on the first call, which C++ guarantees happens once even with several threads. Being
    // const it can't register anything, so a text outside the two lists yields 0.
    static const StringIds fixed;
    const DescriptorTypeID id = fixed.Find(text);
    return id;
}

} // namespace tvrk::host
