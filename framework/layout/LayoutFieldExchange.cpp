/*
 * Moves values between the field items of a layout tree and what they stand for: a document, a
 * coloration, the system settings and the stores of user values. Both directions walk the
 * container depth first, split each item's name into a scope and a bare key, and let the scope
 * choose the routine that reads or writes the value. A fill sets the count of a repeat before it
 * goes into it, while a store leaves the counts alone. A status other than 0 ends the walk and
 * reaches the caller; a missing source or an unknown key leaves the target as it was and counts as
 * success. The clock and the two registered stores are process-wide and are used without a lock.
 */
#include "framework/layout/LayoutFieldExchange.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/colorfilters/CColoration.h"
#include "framework/colorfilters/CColorationItem.h"
#include "framework/colorfilters/ColorationItemText.h"
#include "framework/colorfilters/TColorationGradient.h"
#include "framework/layout/CLayoutFieldDocument.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/CLayoutGradientItem.h"
#include "framework/layout/CLayoutRepeat.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"
#include "platform/base/Utf.h"

#include <cstring>

namespace {

// Null means the system clock.
std::time_t (*g_clock)() = nullptr;
// Registered pointers, not owned. They are just kept and handed back here: fills and stores work
// with the stores named in LayoutFieldSources, so a caller has to put these in there itself.
CDataContainer* g_documentValues = nullptr;
CDataContainer* g_systemValues = nullptr;

std::time_t Now()
{
    return g_clock ? g_clock() : std::time(nullptr);
}

// Reads a text whose first byte is its length. The length is capped at capacity - 1, so a length
// byte of 40 in a 33-byte buffer yields 32 bytes and the read stays inside the buffer.
std::string FromLengthPrefixed(const unsigned char* text, size_t capacity)
{
    const size_t n = std::min<size_t>(text[0], capacity - 1);
    return std::string(reinterpret_cast<const char*>(text) + 1, n);
}

// The length has to fit in one byte, hence the limit of 255. A text of 5 bytes becomes 6 bytes
// with 5 in front; an empty text becomes the single byte 0, so the result has a first byte even
// then.
std::vector<unsigned char> ToLengthPrefixed(const std::string& text)
{
    const size_t n = tvrk::base::Utf::Utf8Cut(text, 255);
    std::vector<unsigned char> out(n + 1);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out.data() + 1, text.data(), n);
    return out;
}

// The kind decides whether the cast is valid, so a kind may be added here only if its class
// derives from CLayoutFieldItem. The item must not be null; the callers test that first.
CLayoutFieldItem* AsField(CLayoutElement* item)
{
    const uint32_t kind = item->GetKind();
    if (kind != kLayoutKindField && kind != kLayoutKindFilterColor && kind != kLayoutKindGradient)
        return nullptr;
    return static_cast<CLayoutFieldItem*>(item);
}

// The byte order mark tells the item that the bytes are UTF-8.
void SetText(CLayoutFieldItem& field, const std::string& text)
{
    field.SetCString(AddBOM(text, NString::kEncodingUTF8).c_str());
}

// A number shown with the item's own format, or with the given one.
void SetNumber(CLayoutFieldItem& field, double value, const char* format)
{
    if (!field.HasOwnFormat())
        field.SetFormat(format);
    field.SetDouble(value);
}

void SetDateOrTime(CLayoutFieldItem& field, bool date)
{
    // The clock is read once, so all parts of the date or time come from the same moment.
    const std::time_t now = Now();
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0 and tm_year from 1900, so 0 and 124 become month 1 of 2024. A leap
    // second, which the C library reports as 60, is shown as 59.
    if (date)
        field.SetDate(PackFieldDate(static_cast<uint32_t>(local.tm_mday),
                                    static_cast<uint32_t>(local.tm_mon + 1), local.tm_year + 1900));
    else
        field.SetTime(PackFieldTime(static_cast<uint32_t>(local.tm_hour), static_cast<uint32_t>(local.tm_min),
                                    static_cast<uint32_t>(std::min(local.tm_sec, 59))));
}

int16_t FillDocumentName(CLayoutFieldItem& field, const CLayoutFieldDocument& document, bool baseName)
{
    char name[256] = {};
    // A failing read returns its status before the item is touched, so the text shown earlier
    // stays.
    const int16_t result = document.GetName(name);
    if (result != 0)
        return result;
    // A name that fills all 256 bytes still ends inside the buffer.
    name[255] = '\0';
    if (baseName)
        SetText(field, NPath(NString(name, NString::kEncodingUTF8)).GetBaseName().GetUtf8());
    else
        SetText(field, name);
    return 0;
}

std::string ColorationName(const CColoration& coloration)
{
    // One length byte and up to 32 bytes of name.
    unsigned char name[33] = {};
    coloration.GetName(name);
    return FromLengthPrefixed(name, sizeof name);
}

std::string ColorationComments(const CColoration& coloration)
{
    // One length byte and up to 255 bytes of text, the most such a length can state.
    unsigned char comments[256] = {};
    coloration.GetComments(comments);
    return FromLengthPrefixed(comments, sizeof comments);
}

// Counts the items from index from onwards whose effective method is not 1, which means switched
// off; null entries are left out. With the methods 2, 1, 3, 1 the count is 2 from index 0 and 1
// from index 1.
int32_t CountActive(const CColoration& coloration, int32_t from)
{
    int32_t count = 0;
    for (int32_t i = from; i < coloration.GetCount(); ++i)
        if (const CColorationItem* item = coloration.GetItemAt(i); item && item->GetEffectiveMethod() != 1)
            ++count;
    return count;
}

int16_t FillGeneral(CLayoutFieldItem& field, const std::string& name, const LayoutFieldSources& sources)
{
    if (name == "DocumentName")
        return sources.document ? FillDocumentName(field, *sources.document, false) : 0;
    if (name == "ColorationName" || name == "Comments") {
        if (sources.coloration)
            SetText(field, name == "Comments" ? ColorationComments(*sources.coloration)
                                              : ColorationName(*sources.coloration));
        return 0;
    }
    if (name == "Date" || name == "Time") {
        SetDateOrTime(field, name == "Date");
        return 0;
    }
    // Any other key is taken as the name of a document property. A failed lookup is dropped on
    // purpose of the walk going on: its status is not returned, and the item keeps its text.
    if (sources.document) {
        char value[256] = {};
        if (sources.document->GetProperty(name.c_str(), value) == 0) {
            value[255] = '\0';
            SetText(field, value);
        }
    }
    return 0;
}

int16_t FillDocument(CLayoutFieldItem& field, const std::string& name, const CLayoutFieldDocument& document)
{
    if (name == "Name" || name == "BaseName")
        return FillDocumentName(field, document, name == "BaseName");
    double value = 0, resolution = 0;
    // Serves the pixel keys and the unit keys alike: a key that does not end in Width asks for the
    // height, which matters just for the keys matched below.
    const bool width = name.ends_with("Width");
    if (name == "PixWidth" || name == "PixHeight") {
        const int16_t result = width ? document.GetWidth(value) : document.GetHeight(value);
        // The cast drops a fraction: 1023.9 pixels are shown as 1023.
        if (result == 0)
            field.SetLong(static_cast<int32_t>(value));
        return result;
    }
    static const std::pair<const char*, int32_t> kUnits[] = {{"Mm", kLengthMillimetres},
                                                             {"Cm", kLengthCentimetres},
                                                             {"Mt", kLengthMetres},
                                                             {"Inch", kLengthInches},
                                                             {"Pt", kLengthPoints}};
    // The keys are a unit prefix joined to Width or Height. At a resolution of 300, a width of 600
    // pixels gives 2.00 for InchWidth and 5.08 for CmWidth. Size and resolution must both be read
    // without error before the item changes.
    for (const auto& [prefix, unit] : kUnits) {
        if (name == std::string(prefix) + "Width" || name == std::string(prefix) + "Height") {
            int16_t result = width ? document.GetWidth(value) : document.GetHeight(value);
            if (result == 0)
                result = document.GetResolution(resolution);
            if (result == 0)
                SetNumber(field, ConvertUnitValue(value, resolution, 0, kLengthPixels, unit), "%.2f");
            return result;
        }
    }
    if (name == "InchHRes" || name == "InchVRes" || name == "CmHRes" || name == "CmVRes") {
        const int16_t result = document.GetResolution(resolution);
        // The resolution is per inch, so the Cm keys divide it by 2.54: 300 becomes 118.110. The H
        // and V keys show the same number because the document hands out a single resolution.
        if (result == 0)
            SetNumber(field, name.starts_with("Cm") ? resolution / 2.54 : resolution, "%.3f");
        return result;
    }
    if (name == "RappOffset" || name == "RappDir") {
        uint8_t direction = 0;
        double offset = 0;
        int32_t denominator = 0;
        int16_t result = document.GetRepeat(direction, offset, denominator);
        if (result != 0)
            return result;
        if (name == "RappDir") {
            field.SetBoolean(direction != 0);
        } else if (denominator != 0) {
            // With a denominator the offset is a fraction of the repeat: offset 1 and denominator
            // 2 give the text 1/2. A fraction carries no unit, so the suffix is hidden.
            SetText(field, std::to_string(static_cast<int64_t>(offset)) + "/" + std::to_string(denominator));
            field.ShowSuffix(false);
        } else {
            // Read in this branch alone, so that a direction or a fraction can be shown even when
            // the resolution cannot be read.
            result = document.GetResolution(resolution);
            if (result != 0)
                return result;
            SetNumber(field, ConvertUnitValue(offset, resolution, 0, kLengthPixels, kLengthCentimetres),
                      "%.2f");
            // An earlier fill may have hidden the suffix for a fraction; a length needs its unit
            // back.
            field.ShowSuffix(true);
        }
    }
    return 0;
}

// The record holds a length byte and then the text. Both the length byte and the record's own size
// limit the result: a 6-byte record that starts with 9 yields 5 bytes. An empty record has to be
// turned away first, since length - 1 is unsigned and would wrap around.
std::string InfoText(const CColorationItem& item, const char* key)
{
    uint32_t length = 0;
    uint8_t type = 0;
    const uint8_t* data = item.FindInfoRecord(key, length, type);
    if (!data || length == 0)
        return {};
    return std::string(reinterpret_cast<const char*>(data) + 1, std::min<uint32_t>(data[0], length - 1));
}

// "Color" and "Gradient" show the item as it prints at its opacity; the "Full"
// forms show the full-ink colour and gradient. A texture item hands over the text form
// of its colour instead: a colour chip shows the texture's picture (the field's path
// when the chip has no picture cache), a gradient keeps it as its path.
void FillItemColor(CLayoutElement& target, CColorationItem& item, bool gradient, bool full)
{
    if (item.GetEffectiveMethod() == colorationops::kMethodTexture) {
        auto* field = dynamic_cast<CLayoutFieldItem*>(&target);
        if (!field)
            return;
        const std::string text = AddBOM(ColorationItemColorText(item), NString::kEncodingUTF8);
        auto* chip = target.GetKind() == kLayoutKindFilterColor ? static_cast<CLayoutFilterColorItem*>(field)
                                                                : nullptr;
        if (!chip || chip->SetImagePath(text.c_str()) != 0)
            field->SetPath(text.c_str());
        return;
    }
    char profile[256] = {};
    item.GetProfileName(profile, sizeof profile);
    const int16_t space = item.GetColorSpace();
    const TColorationGradient* stored = item.GetGradient();
    if (gradient) {
        auto* g = dynamic_cast<CLayoutGradientItem*>(&target);
        // An item without a gradient, or a target of another class, leaves the target as it is.
        if (!g || !stored)
            return;
        // The opacity entries go into a copy, so showing a gradient does not change the one the
        // coloration item holds. Everything in it besides the entries comes from the stored
        // gradient.
        TColorationGradient shown = *stored;
        if (!full)
            std::memcpy(shown.entries, item.GetGradientWithOpacity(), sizeof shown.entries);
        g->SetGradient8(&shown.entries[0][0], space, profile);
        return;
    }
    // This test is what makes the cast at the end valid; a colour key on a text field shows
    // nothing.
    if (target.GetKind() != kLayoutKindFilterColor)
        return;
    uint8_t color[4];
    if (full)
        item.GetColor(color);
    else
        item.GetOpacityColor(color);
    static_cast<CLayoutFilterColorItem&>(target).SetColor8(color, space, profile, nullptr, nullptr);
}

int16_t FillColorationItem(CLayoutFieldItem& field, std::string name, const CColoration& coloration)
{
    // The index is taken off the name, which is why name is passed by value: what remains is the
    // bare key compared below. Indexes count from 0, and a negative one is turned away along with
    // those past the end.
    const int32_t n = SplitIndexPrefix(name, true);
    CColorationItem* item = n >= 0 && n < coloration.GetCount() ? coloration.GetItemAt(n) : nullptr;
    if (!item)
        return 0; // not an item of this coloration: skipped
    if (name == "Index")
        field.SetLong(n);
    else if (name == "Color" || name == "FullColor")
        FillItemColor(field, *item, false, name == "FullColor");
    else if (name == "Gradient" || name == "FullGradient")
        FillItemColor(field, *item, true, name == "FullGradient");
    else if (name == "ChannelName") {
        // Sized like the coloration's name: a length byte and up to 32 bytes.
        unsigned char channel[33] = {};
        item->GetName(channel);
        SetText(field, FromLengthPrefixed(channel, sizeof channel));
    } else if (name == "ChannelNo")
        field.SetShort(item->GetChannelNumber());
    else if (name == "ColorName")
        SetText(field, InfoText(*item, "Name"));
    else if (name == "ColorCode")
        SetText(field, InfoText(*item, "Code"));
    else if (name == "Active")
        field.SetBoolean(item->GetEffectiveMethod() != 1);
    else if (name == "Opacity")
        field.SetShort(item->GetOpacity());
    else if (name == "Method")
        field.SetShort(item->GetEffectiveMethod());
    else if (name == "Comments") {
        char text[256] = {};
        item->GetText(text, sizeof text);
        SetText(field, text);
    }
    return 0;
}

int16_t FillColoration(CLayoutFieldItem& field, std::string name, const CColoration& coloration)
{
    // A result of 0 means that the name had the item prefix and has lost it, so the rest belongs
    // to a single coloration item. Other names go on to the keys of the coloration as a whole.
    if (StripItemPrefix(name, true) == 0)
        return FillColorationItem(field, name, coloration);
    const int32_t count = coloration.GetCount();
    if (name == "Name")
        SetText(field, ColorationName(coloration));
    else if (name == "Comments")
        SetText(field, ColorationComments(coloration));
    else if (name == "Location") {
        // Indexed by the owner flag, 0 to 2; a larger flag shows an empty text instead of reading
        // past the table.
        static const char* const kLocations[] = {"Embeded", "Local", "Remote"};
        const uint8_t location = coloration.GetOwnerFlag();
        SetText(field, location < 3 ? kLocations[location] : "");
    } else if (name == "CountItems")
        field.SetLong(count);
    else if (name == "CountActiveItems")
        field.SetLong(CountActive(coloration, 0));
    else if (name == "CountNoBackgItems")
        field.SetLong(count - 1);
    else if (name == "CountActiveNoBackgItems")
        field.SetLong(CountActive(coloration, 1));
    else if (name == "ColorSpace") {
        // Spaces other than 0, 2 and 3 show an empty text, which also clears what an earlier fill
        // left there.
        const int16_t space = coloration.GetProfileColorSpace();
        SetText(field, space == 0 ? "RGB" : space == 2 ? "CMYK" : space == 3 ? "LAB" : "");
    } else if (name == "ColorProfile") {
        char profile[256] = {};
        coloration.GetProfileName(profile, sizeof profile);
        NString resolved;
        // The field shows the name that comes out of the resolution for this colour space, which
        // need not be the stored one.
        ResolveProfileNameC(profile, coloration.GetProfileColorSpace(), resolved);
        SetText(field, resolved.GetUtf8());
    }
    return 0;
}

void FillSystem(CLayoutFieldItem& field, const std::string& name)
{
    if (name == "Date" || name == "Time") {
        SetDateOrTime(field, name == "Date");
        return;
    }
    // The numbers are the framework's colour spaces: 0 RGB, 2 CMYK, 3 Lab.
    static const std::pair<const char*, int16_t> kProfiles[] = {
        {"RGBProfile", 0}, {"CMYKProfile", 2}, {"LabProfile", 3}};
    for (const auto& [key, type] : kProfiles) {
        if (name == key) {
            NString profile;
            GetWorkingProfileName(type, profile);
            SetText(field, profile.GetUtf8());
        }
    }
}

// Any scope that is not the user document or the user coloration ends up as the system type, so
// callers must let nothing but the three user scopes through. The choice has to match the one in
// StoreOf, or records would be looked up under the wrong type.
uint32_t StoreType(int32_t scope)
{
    return scope == kLayoutScopeUserDocument     ? kLayoutUserDocumentStore
           : scope == kLayoutScopeUserColoration ? kLayoutUserColorationStore
                                                 : kLayoutUserSystemStore;
}

// May be null when the caller supplied no such store; filling and storing then do nothing and
// return 0.
CDataContainer* StoreOf(int32_t scope, const LayoutFieldSources& sources)
{
    return scope == kLayoutScopeUserDocument     ? sources.documentValues
           : scope == kLayoutScopeUserColoration ? sources.colorationValues
                                                 : sources.systemValues;
}

// The ordinal of the user value (0 for none) and the name it is kept under.
int32_t FindUserValue(CDataContainer& store, int32_t scope, const std::string& name, std::string& keptAs)
{
    const uint32_t type = StoreType(scope);
    keptAs = name;
    int32_t ordinal = store.FindRecordByName(type, 1, name.c_str());
    // Coloration values may also be kept under a prefixed name: Client is looked up as Client
    // first and then as __USR_CLR_Client. If both fail, keptAs is left with the prefixed form, so
    // it is meaningful only with an ordinal other than 0.
    if (ordinal == 0 && scope == kLayoutScopeUserColoration) {
        keptAs = "__USR_CLR_" + name;
        ordinal = store.FindRecordByName(type, 1, keptAs.c_str());
    }
    return ordinal;
}

int16_t FillUserValue(CLayoutFieldItem& field, int32_t scope, const std::string& name,
                      const LayoutFieldSources& sources)
{
    CDataContainer* store = StoreOf(scope, sources);
    if (!store)
        return 0;
    std::string keptAs;
    const int32_t ordinal = FindUserValue(*store, scope, name, keptAs);
    if (ordinal == 0)
        return 0; // not found: the item stays as it is
    unsigned char value[256] = {};
    uint32_t length = sizeof value;
    const int16_t result = store->GetRecordData(StoreType(scope), 1, ordinal, value, &length);
    // A record that is not found counts as no value, like an ordinal of 0; other failures end the
    // walk.
    if (result != 0)
        return result == CDataContainer::kNotFound ? 0 : result;
    if (length == 0)
        return 0;
    // The value is length-prefixed as StoreUserValue writes it. The length byte is limited by the
    // bytes that came back, and the test for 0 above keeps length - 1 from wrapping.
    const std::string text(reinterpret_cast<const char*>(value) + 1,
                           std::min<uint32_t>(value[0], length - 1));
    // Bytes that are not valid UTF-8 are skipped without an error, and the item keeps its value.
    if (!tvrk::base::Utf::IsValidUtf8(text))
        return 0;
    // The store keeps the text the field showed, its FORMAT applied: read as such, else
    // the unit came back once more at every fill and a number read as 0.
    field.SetValueFromShownText(AddBOM(text, NString::kEncodingUTF8).c_str());
    return 0;
}

int16_t StoreUserValue(const CLayoutFieldItem& field, int32_t scope, const std::string& name,
                       const LayoutFieldSources& sources)
{
    CDataContainer* store = StoreOf(scope, sources);
    if (!store)
        return 0;
    std::string keptAs;
    const int32_t ordinal = FindUserValue(*store, scope, name, keptAs);
    const std::vector<unsigned char> value = ToLengthPrefixed(field.GetTextUTF8());
    const uint32_t size = static_cast<uint32_t>(value.size());
    // An existing value is replaced under the name it was found by, so one kept with the prefix
    // stays there and no second record appears beside it.
    if (ordinal != 0)
        return store->ReplaceRecord(StoreType(scope), 1, keptAs.c_str(), value.data(), size, ordinal);
    // A new value goes in under the bare name, not keptAs, which after a failed coloration lookup
    // carries the prefix.
    return store->AddRecord(StoreType(scope), 1, name.c_str(), value.data(), size);
}

void StoreColorationItem(CLayoutFieldItem& field, std::string name, CColoration& coloration)
{
    const int32_t n = SplitIndexPrefix(name, true);
    CColorationItem* item = n >= 0 && n < coloration.GetCount() ? coloration.GetItemAt(n) : nullptr;
    if (!item)
        return;
    // The Full forms share the branches below, so the prefix is removed and remembered. It decides
    // whether the opacity is reset.
    const bool full = name.starts_with("Full");
    if (full)
        name.erase(0, 4);
    // The kind is checked before the cast. A Color key on an item of another kind matches none of
    // the later branches either and writes nothing.
    if (name == "Color" && field.GetKind() == kLayoutKindFilterColor) {
        uint8_t color[4];
        int16_t space = 0;
        char profile[256] = {};
        static_cast<CLayoutFilterColorItem&>(field).GetColor8(color, space, profile, sizeof profile);
        item->SetColor(color, space, profile, profile[0] != '\0');
        // The plain form showed the colour with the opacity already worked in. Written back as the
        // full-ink colour it needs opacity 255; with the old value, say 128, the opacity would be
        // applied a second time. The full form holds the unmixed colour, so its opacity stays.
        if (!full)
            item->SetOpacity(255);
    } else if (name == "Gradient" && field.GetKind() == kLayoutKindGradient) {
        // Starts from the current gradient so that the parts GetGradient8 does not fill keep their
        // values; an item without one starts from zeros.
        TColorationGradient gradient{};
        if (const TColorationGradient* current = item->GetGradient())
            gradient = *current;
        int16_t space = 0;
        char profile[256] = {};
        static_cast<CLayoutGradientItem&>(field).GetGradient8(&gradient.entries[0][0], space, profile,
                                                              sizeof profile);
        item->SetGradient(gradient, space, profile, profile[0] != '\0');
        // Reset for the same reason as with a plain colour: the entries shown had the opacity in
        // them.
        if (!full)
            item->SetOpacity(255);
    } else if (full) {
        // Without this, a name such as FullOpacity, its prefix now gone, would be written as
        // Opacity.
        return;
    } else if (name == "ChannelName") {
        item->SetName(ToLengthPrefixed(field.GetTextUTF8()).data());
    } else if (name == "ChannelNo") {
        item->SetChannelNumber(field.GetShort());
    } else if (name == "Opacity") {
        item->SetOpacity(field.GetShort());
    } else if (name == "Method") {
        item->SetMethod(field.GetShort());
    } else if (name == "Active") {
        // Switching off is method 1; switching on keeps a method that already
        // shows, and brings an item that was off back with the default method.
        if (!field.GetBoolean())
            item->SetMethod(CColorationItem::kMethodNone);
        else if (item->GetMethod() == CColorationItem::kMethodNone)
            item->SetMethod(CColorationItem::kMethodMultiply);
    } else if (name == "ColorName" || name == "ColorCode") {
        // The same length-prefixed form that InfoText reads back on a fill.
        const std::vector<unsigned char> text = ToLengthPrefixed(field.GetTextUTF8());
        item->SetInfoRecord(text.data(), static_cast<uint32_t>(text.size()),
                            name == "ColorName" ? "Name" : "Code", 19);
    } else if (name == "Comments") {
        item->SetText(field.GetTextUTF8().c_str());
    }
}

void StoreColoration(CLayoutFieldItem& field, std::string name, CColoration& coloration)
{
    if (StripItemPrefix(name, true) == 0) {
        StoreColorationItem(field, name, coloration);
        return;
    }
    // ColorationName is the general scope's key for the same name, which StoreLayoutItem passes on
    // here. The counts, the location, the colour space and the profile are derived or read-only in
    // this exchange and are not written.
    if (name == "Name" || name == "ColorationName")
        coloration.SetName(ToLengthPrefixed(field.GetTextUTF8()).data());
    else if (name == "Comments")
        coloration.SetComments(ToLengthPrefixed(field.GetTextUTF8()).data());
}

// The data item with its bare name and scope; null for other elements.
CLayoutFieldItem* ScopedField(CLayoutElement* item, std::string& name, int32_t& scope)
{
    CLayoutFieldItem* field = AsField(item);
    if (field) {
        name = field->GetNameUTF8();
        scope = ParseNameScopePrefix(name, true);
    }
    return field;
}

// Visits the children in order and calls step for each data item. Repeats are the one kind of
// container it descends into; elements of other kinds are passed over. A null container gives
// -109.
template <class ItemStep>
int16_t Walk(CLayoutContainer* container, const LayoutFieldSources& sources, bool fill, ItemStep step)
{
    if (!container)
        return -109;
    // The child count is read again on each pass, so the loop follows a list that changes while it
    // runs.
    for (int32_t i = 0; i < container->GetChildCount(); ++i) {
        CLayoutElement* child = container->GetChild(i);
        if (!child)
            continue;
        int16_t result = 0;
        if (child->GetKind() == kLayoutKindRepeat) {
            auto& repeat = static_cast<CLayoutRepeat&>(*child);
            // The count comes before the descent so that the children visited are those of the
            // repeat at its new count. If setting it fails, the repeat is not entered and the walk
            // ends.
            if (fill)
                result = repeat.SetCount(RepeatCountFromName(repeat, sources));
            if (result == 0)
                result = Walk(&repeat, sources, fill, step);
        } else if (AsField(child)) {
            result = step(child, sources);
        }
        // There is no rollback: items handled before the failure keep their new values.
        if (result != 0)
            return result;
    }
    return 0;
}

} // namespace

// Appends to a length-prefixed text in place, keeping at most 255 bytes in all; a null append adds
// nothing. The joined text is built in a string of its own first, so append may even point into
// text. No terminating zero is written.
void AppendCStringToLengthPrefixed(uint8_t text[256], const char* append)
{
    const std::string joined =
        std::string(reinterpret_cast<const char*>(text) + 1, text[0]) + (append ? append : "");
    const size_t n = tvrk::base::Utf::Utf8Cut(joined, 255);
    std::memcpy(text + 1, joined.data(), n);
    text[0] = static_cast<uint8_t>(n);
}

std::time_t LayoutFieldNow()
{
    return Now();
}

// Replaces the clock behind the date and time fields and LayoutFieldNow; null brings the system
// clock back.
void SetLayoutFieldClock(std::time_t (*clock)())
{
    g_clock = clock;
}

// A repeat over a coloration gets one round per item, for instance 5 for 5 items, and keeps its
// present count when no coloration is given. Repeats named after user values keep their count too;
// all other names give 1.
int32_t RepeatCountFromName(const CLayoutRepeat& repeat, const LayoutFieldSources& sources)
{
    std::string name = repeat.GetNameUTF8();
    const int32_t scope = ParseNameScopePrefix(name, false);
    if (scope == kLayoutScopeColoration)
        return sources.coloration ? sources.coloration->GetCount() : repeat.GetCount();
    // The range test relies on the three user scopes having neighbouring numbers, with the
    // document scope lowest and the system scope highest.
    if (scope >= kLayoutScopeUserDocument && scope <= kLayoutScopeUserSystem)
        return repeat.GetCount();
    return 1;
}

// Handles the general and coloration scopes itself and passes the rest on with the bare name. A
// null item is an error, -109, whereas an element that holds no data is skipped with 0.
int16_t FillLayoutItem(CLayoutElement* item, const LayoutFieldSources& sources)
{
    if (!item)
        return -109;
    std::string name;
    int32_t scope = 0;
    CLayoutFieldItem* field = ScopedField(item, name, scope);
    if (!field)
        return 0;
    switch (scope) {
    case kLayoutScopeGeneral:
        return FillGeneral(*field, name, sources);
    case kLayoutScopeColoration:
        return sources.coloration ? FillColoration(*field, name, *sources.coloration) : 0;
    default:
        return FillScopeField(item, scope, name, sources);
    }
}

// Expects the scope and the key already separated, so a caller can fill an item from a key other
// than its own name. Unlike FillLayoutItem it accepts a null item and returns 0.
int16_t FillScopeField(CLayoutElement* item, int32_t scope, const std::string& key,
                       const LayoutFieldSources& sources)
{
    CLayoutFieldItem* field = item ? AsField(item) : nullptr;
    if (!field)
        return 0;
    switch (scope) {
    case kLayoutScopeDocument:
        return sources.document ? FillDocument(*field, key, *sources.document) : 0;
    case kLayoutScopeSystem:
        FillSystem(*field, key);
        return 0;
    case kLayoutScopeUserDocument:
    case kLayoutScopeUserColoration:
    case kLayoutScopeUserSystem:
        return FillUserValue(*field, scope, key, sources);
    default:
        return 0;
    }
}

int16_t StoreScopeField(CLayoutElement* item, int32_t scope, const std::string& key,
                        const LayoutFieldSources& sources)
{
    CLayoutFieldItem* field = item ? AsField(item) : nullptr;
    if (!field)
        return 0;
    if (scope == kLayoutScopeUserDocument || scope == kLayoutScopeUserColoration ||
        scope == kLayoutScopeUserSystem)
        return StoreUserValue(*field, scope, key, sources);
    // Document and system values are shown but not written back, so storing them is a success
    // without effect.
    return 0;
}

// Replaces both pointers at once, and null clears one. The stores stay the caller's and must
// outlive their registration.
void SetLayoutUserValueStores(CDataContainer* document, CDataContainer* system)
{
    g_documentValues = document;
    g_systemValues = system;
}

CDataContainer* GetLayoutDocumentUserValues()
{
    return g_documentValues;
}

CDataContainer* GetLayoutSystemUserValues()
{
    return g_systemValues;
}

int16_t StoreLayoutItem(CLayoutElement* item, const LayoutFieldSources& sources)
{
    if (!item)
        return -109;
    std::string name;
    int32_t scope = 0;
    CLayoutFieldItem* field = ScopedField(item, name, scope);
    if (!field)
        return 0;
    switch (scope) {
    case kLayoutScopeGeneral:
        // Of the general keys these two alone belong to the coloration; a document name, a date or
        // a property is not stored.
        if (sources.coloration && (name == "ColorationName" || name == "Comments"))
            StoreColoration(*field, name, *sources.coloration);
        return 0;
    case kLayoutScopeColoration:
        if (sources.coloration)
            StoreColoration(*field, name, *sources.coloration);
        return 0;
    default:
        return StoreScopeField(item, scope, name, sources);
    }
}

// Also resizes the repeats, so the tree itself may change and not just the values in it.
int16_t FillLayoutFields(CLayoutContainer* container, const LayoutFieldSources& sources)
{
    return Walk(container, sources, true, FillLayoutItem);
}

// Takes the tree as it stands: the counts of the repeats decide which items are written back.
int16_t StoreLayoutFields(CLayoutContainer* container, const LayoutFieldSources& sources)
{
    return Walk(container, sources, false, StoreLayoutItem);
}
