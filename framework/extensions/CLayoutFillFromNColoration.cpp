/*
 * Moves values between one coloration and the elements of a layout template, in both directions,
 * and can paint a plain mask of the same chips. FillItem maps the drawn position to a channel,
 * picks the branch that fits the field's name and type, and fills the element or, with a direction
 * other than 0, stores from it. Chips go through ExchangeColor, which hands images to
 * StoreTexturePath and inks to FillInks. When filling, names without a branch go on to the
 * colour-library information or to FillFieldByPrefix. The coloration must be set first, otherwise
 * FillItem returns false.
 */
#include "framework/extensions/CLayoutFillFromNColoration.h"

#include "framework/cms/ColorRamp.h"
#include "framework/colorfilters/ColorationInkSchemes.h"
#include "framework/colorfilters/ColorationItemColors.h"
#include "framework/extensions/CPSProperties.h"
#include "framework/extensions/ColorationFieldPrefix.h"
#include "framework/extensions/ColorationFieldText.h"
#include "framework/extensions/ColorationProfileInfo.h"
#include "framework/host/stages/CPIFileSharedList.h"
#include "framework/host/stages/SharedLists.h"
#include "framework/layout/CLayoutContainer.h"
#include "framework/layout/CLayoutGradientItem.h"
#include "framework/layout/LayoutFieldExchange.h"
#include "framework/layout/LayoutFieldTypes.h"
#include "framework/layout/LayoutSeparationExchange.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NColorCurve.h"
#include "libs/color/NColorLibData.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkLevels.h"
#include "libs/color/NTexture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kAnyType = -1;
// The mask colour and the mask ramp are built and handed to the chips under this one mode, so the
// bytes are read the way InitMask laid them out.
constexpr int16_t kGreyMode = 4;

// The four element kinds the fill serves: field, colour chip, gradient chip and icon
// (every one a field item).
CLayoutFieldItem* FilledElement(CLayoutElement& element)
{
    // An icon is cast directly, other kinds go through AsLayoutField. The result can be null, and
    // both FillItem methods test for that before they touch the field.
    if (element.GetKind() == kLayoutKindIcon)
        return static_cast<CLayoutFieldItem*>(&element);
    return AsLayoutField(element);
}

// The row the element's container shows at the drawn position.
int32_t MappedRow(const CLayoutElement& element, int32_t row)
{
    // An element without a container above it keeps the row it was given, so templates without a
    // list still address channels directly.
    const CLayoutElement* parent = element.GetParent();
    if (parent == nullptr || !IsContainerKind(parent->GetKind()))
        return row;
    return static_cast<const CLayoutContainer*>(parent)->MapIndex(row);
}

bool IsColorName(const std::string& name)
{
    return LayoutNameIs(name, "FullColor") || LayoutNameIs(name, "Color") ||
           LayoutNameIs(name, "FullGradient") || LayoutNameIs(name, "Gradient");
}

int32_t MethodOf(const NColorationItem& channel)
{
    return NColorationItem::ParseChannelMethod(RecordText(channel, "Method"));
}

int32_t IntOf(const NColorBaseXML& record, const char* key)
{
    // The result of the read is ignored: when GetInt writes nothing, the caller gets 0.
    int value = 0;
    record.GetInt(key, value);
    return value;
}

bool BoolOf(const NColorBaseXML& record, const char* key)
{
    bool value = false;
    record.GetBool(key, value);
    return value;
}

// The texture's "Path", made absolute against the set that owns the coloration.
std::string TexturePath(NColoration& coloration, NColorationItem& channel)
{
    NString path;
    // No "Path" entry gives an empty string, which StoreTexturePath takes as no file to release or
    // open. Without an owning set the path stays as it is stored.
    if (!channel.GetTexture().GetString("Path", path))
        return {};
    if (NColorations* owner = coloration.GetOwner())
        owner->MakeAbsolutePath(path);
    return path.GetUtf8();
}

bool IsChip(const CLayoutFieldItem& element)
{
    const uint32_t kind = element.GetKind();
    return kind == kLayoutKindFilterColor || kind == kLayoutKindGradient;
}

// A chip shows the image; without an image controller it keeps the path as its picture.
void ShowImage(CLayoutFieldItem& element, const std::string& path)
{
    if (IsChip(element)) {
        auto& chip = static_cast<CLayoutFilterColorItem&>(element);
        // A result of 0 means the chip took the image. Any other result falls through to SetPath,
        // which is also the way for elements that are no chip.
        if (chip.SetImagePath(path.c_str()) == 0)
            return;
    }
    element.SetPath(AddBOM(path, NString::kEncodingUTF8).c_str());
}

bool ShowsImage(const CLayoutFieldItem& element)
{
    // The kind is tested first because the cast is unchecked and only chips have a content kind.
    return IsChip(element) && static_cast<const CLayoutFilterColorItem&>(element).GetContentKind() == 1;
}

// Writes a number with the setter of the field type's width; false for other types.
bool SetNumberByType(CLayoutFieldItem& field, int32_t type, double value)
{
    // The integer setters drop the fraction, so 2.9 is written as 2. A negative char value keeps
    // its bit pattern: -1 becomes the byte 255. The false result matters to FillInformationValue,
    // which then goes on to the colour and gradient types.
    switch (type) {
    case kFieldChar:
        field.SetChar(static_cast<uint8_t>(static_cast<int8_t>(value)));
        return true;
    case kFieldShort:
        field.SetShort(static_cast<int16_t>(value));
        return true;
    case kFieldUShort:
        field.SetUShort(static_cast<uint16_t>(value));
        return true;
    case kFieldLong:
        field.SetLong(static_cast<int32_t>(value));
        return true;
    case kFieldULong:
        field.SetULong(static_cast<uint32_t>(value));
        return true;
    case kFieldFloat:
        field.SetFloat(static_cast<float>(value));
        return true;
    case kFieldDouble:
        field.SetDouble(value);
        return true;
    default:
        return false;
    }
}

bool IsTrueWord(const std::string& text)
{
    // Text that is none of these words counts as false, and so does an empty text.
    for (const char* word : {"Y", "yes", "y", "true", "1"})
        if (LayoutNameIs(text, word))
            return true;
    return false;
}

// opacity x 100 / 255, halves away from zero.
int32_t OpacityPercent(int32_t opacity)
{
    // Numerator and denominator are doubled so that half the divisor, 255, is a whole number.
    // Opacity 127 gives 25400, plus 255 is 25655, divided by 510 is 50, the rounded value of 49.8.
    // A negative value is negated first, because integer division truncates towards zero and would
    // otherwise round it differently.
    const int32_t scaled = opacity * 200;
    return scaled >= 0 ? (scaled + 255) / 510 : -((-scaled + 255) / 510);
}

// A named value of the channel's colour-library information, shown by its kind.
void FillInformationValue(CLayoutFieldItem& field, const std::string& name, const std::string& text,
                          int32_t kind, const NColorationItem& channel)
{
    // The order of the tests counts: "Name" has to come before the general text case, and the
    // number types before the colour types. The kind comes from the library information and not
    // from the field, so the element's own kind is checked again before each cast below.
    if (kind == kFieldBoolean) {
        field.SetBoolean(IsTrueWord(text));
        return;
    }
    if (kind == kFieldText && LayoutNameIs(name, "Name")) {
        const int32_t opacity = IntOf(channel, "Opacity");
        // An opacity below full is added to the name: "Red" at opacity 127 is shown as "Red-50%",
        // at 255 as plain "Red".
        SetFieldText(field,
                     opacity == 255 ? text : text + "-" + std::to_string(OpacityPercent(opacity)) + "%");
        return;
    }
    if (kind == kFieldDate || kind == kFieldTime || kind == kFieldText) {
        SetFieldText(field, text);
        return;
    }
    const NString value(text, NString::kEncodingUTF8);
    if (kind == kFieldFloat || kind == kFieldDouble) {
        SetNumberByType(field, kind, value.ToDouble());
        return;
    }
    if (SetNumberByType(field, kind, value.ToInt()))
        return;
    const int32_t mode = FieldTypeSpaceIndex(kind);
    uint8_t bytes[4] = {0, 0, 0, 0};
    if (IsColorFieldType(kind)) {
        if (field.GetKind() != kLayoutKindFilterColor)
            return;
        value.ToByteList(bytes, 4);
        // In mode 2 the bytes are inverted before they reach the chip, 30 becoming 225. A byte
        // that is still 0 after the parsing becomes 255.
        if (mode == 2)
            for (uint8_t& b : bytes)
                b = static_cast<uint8_t>(255 - b);
        static_cast<CLayoutFilterColorItem&>(field).SetColor8(bytes, static_cast<int16_t>(mode), nullptr,
                                                              nullptr, nullptr);
    } else if (IsGradientFieldType(kind)) {
        if (field.GetKind() != kLayoutKindGradient)
            return;
        value.ToByteList(bytes, 4);
        const int32_t space = ColorModeToSpace(mode);
        // The channel count is held at 0 or more, since a negative count would turn into a huge
        // number in the unsigned cast.
        const NColor color(space, static_cast<uint32_t>(std::max(ChannelCountOfSpace(space), 0)), bytes);
        // The single colour becomes a gradient of 256 equal entries, because a gradient chip takes
        // a whole table and no single colour.
        NGradient flat(256, color, false, nullptr);
        std::vector<uint8_t> record(kLayoutGradientBytes, 0);
        flat.GetPreviewTableFloat(record.data());
        static_cast<CLayoutGradientItem&>(field).SetGradient(record.data(), static_cast<int16_t>(mode),
                                                             nullptr);
    }
}

} // namespace

void CLayoutFillFromNColoration::SetSource(void* source)
{
    // The cast from void is unchecked and does not adjust the address, so the caller has to pass a
    // pointer that was an NColoration pointer before.
    m_coloration = static_cast<NColoration*>(source);
}

void CLayoutFillFromNColoration::FillInks(CLayoutFieldItem& element, NColorationItem& channel,
                                          int32_t direction)
{
    if (!IsChip(element))
        return;
    auto& chip = static_cast<CLayoutFilterColorItem&>(element);
    if (direction != 0) {
        // Both flags are required, the state that filling leaves behind when it has shown inks.
        // With either one off, the chip holds a plain colour and the channel's old levels are
        // dropped.
        if (chip.GetShowInksA() && chip.GetShowInksB()) {
            InkLevelTable table{};
            std::memcpy(&table, chip.InkSelection().data(), sizeof table);
            channel.SetInkLevels(NInkLevels(table));
            // The levels on the chip already have the opacity worked in. A level of 200 at opacity
            // 128 is shown as 100; stored with opacity 128 still in place, it would be shown as 50
            // the next time.
            channel.SetInt("Opacity", 255);
        } else {
            channel.GetInkLevels().Clear();
        }
        return;
    }
    // The scheme the coloration's ink setting names in the process-wide folder.
    InkSchemeTable inks{};
    // The conditions run from left to right, so the coloration is known to exist before its ink
    // table is asked for. Failing any of them is no error: the chip just leaves ink mode and keeps
    // its colour.
    if (m_coloration == nullptr || !GetColorationInkTable(*m_coloration, inks) ||
        channel.GetInkLevels().GetCount() == 0) {
        chip.SetShowInksB(false);
        return;
    }
    InkLevelTable levels{};
    channel.GetInkLevels().GetTable(levels);
    const int32_t opacity = IntOf(channel, "Opacity");
    // Adding 255 before the division keeps the ends exact: level 255 at opacity 255 gives 65280 /
    // 256 = 255, and level 0 stays 0. Only the used levels are scaled.
    for (int i = 0; i < levels.UsedCount(); ++i)
        levels.levels[i] = static_cast<uint8_t>((levels.levels[i] * opacity + 255) / 256);
    chip.SetShowInksA(true);
    chip.SetInkTable(inks);
    chip.SetInkSelection(reinterpret_cast<const uint8_t*>(&levels));
    chip.SetShowInksB(true);
}

bool CLayoutFillFromNColoration::FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t)
{
    if (child == nullptr)
        return false;
    // The drawn position is kept beside the mapped row because "__Order" shows the position. If
    // the container maps position 0 to channel 3, the fields show channel 3 while "__Order" shows
    // 0.
    const int32_t drawn = record;
    const int32_t row = MappedRow(*child, record);
    if (m_coloration == nullptr)
        return false;
    CLayoutFieldItem* field = FilledElement(*child);
    // The flag is set before the channel is looked up and taken back only when the row has no
    // channel. With row -1 it therefore stays set.
    if (field != nullptr)
        field->SetDataFlag();
    NColorationItem* channel = nullptr;
    if (row != -1) {
        channel = m_coloration->GetItemAt(row);
        if (channel == nullptr) {
            if (field != nullptr)
                field->ClearDataFlag();
            return false;
        }
    }
    // An element that is no field has nothing to exchange, yet it counts as handled once its row
    // is valid.
    if (field == nullptr)
        return true;
    const bool store = direction != 0;
    const int32_t type = field->GetFieldType();
    const std::string name = field->GetNameUTF8();
    if (channel == nullptr) {
        if (!store)
            FillFieldByPrefix(field, GetCurrentPSProperties(), m_coloration, GetLayoutDocumentUserValues(),
                              GetLayoutSystemUserValues());
        return true;
    }
    NColoration& coloration = *m_coloration;
    // Read before anything is stored, so the branches below work with the method the channel had
    // on entry.
    const int32_t method = MethodOf(*channel);
    // Name and type have to fit together. A "Visible" field of type text, for instance, matches no
    // branch and is treated like an unknown name.
    const auto is = [&](const char* key, int32_t wanted) {
        return LayoutNameIs(name, key) && (wanted == kAnyType || wanted == type);
    };
    bool matched = true;
    if (is("Visible", kFieldBoolean)) {
        if (store)
            channel->SetCString("Visible", field->GetBoolean() ? "Y" : "N");
        else
            field->SetBoolean(BoolOf(*channel, "Visible"));
    } else if (is("LockEdit", kFieldBoolean)) {
        // A channel is shown as locked when either the coloration or the channel itself is locked.
        // Storing writes only the channel's entry and leaves the coloration's lock alone.
        if (store)
            channel->SetCString("LockEdit", field->GetBoolean() ? "Y" : "N");
        else
            field->SetBoolean(BoolOf(coloration, "LockEdit") || BoolOf(*channel, "LockEdit"));
    } else if (IsColorName(name)) {
        // A field that has one of these names but is no chip is left untouched. It still counts as
        // matched, so no library value is written into it.
        if (IsChip(*field))
            ExchangeColor(*field, *channel, name, store);
    } else if (is("ProfileName", kFieldText)) {
        // The profile name can only be shown; storing passes over it, as it does with the curve
        // name below.
        if (!store)
            SetFieldText(*field, RecordText(channel->GetGradient().GetProfile(), "ProfileName"));
    } else if (is("ChannelName", kFieldText) || is("Channel", kFieldText)) {
        if (store)
            StoreRecordText(*channel, "ChannelName", FieldText(*field));
        else
            SetFieldText(*field, RecordText(*channel, "ChannelName"));
    } else if (is("ChannelNo", kFieldShort)) {
        if (store)
            channel->SetInt("ChannelNo", field->GetShort());
        else
            field->SetShort(static_cast<int16_t>(channel->GetChannelNumber()));
    } else if (is("CurveName", kFieldText)) {
        if (!store)
            SetFieldText(*field, RecordText(channel->GetCurve(), "Name"));
    } else if (is("Opacity", kFieldShort)) {
        if (store)
            channel->SetInt("Opacity", field->GetShort());
        else
            field->SetShort(static_cast<int16_t>(IntOf(*channel, "Opacity")));
    } else if (is("Method", kFieldShort)) {
        if (store) {
            const std::string method = NColorationItem::ChannelMethodName(field->GetShort());
            // A number without a method name leaves the channel's method as it was, instead of
            // storing an empty one.
            if (!method.empty())
                StoreRecordText(*channel, "Method", method);
        } else {
            field->SetShort(static_cast<int16_t>(method));
        }
    } else if (is("Method", kFieldText)) {
        if (store)
            StoreRecordText(*channel, "Method", FieldText(*field));
        else
            SetFieldText(*field, RecordText(*channel, "Method"));
    } else if (is("Comments", kFieldText)) {
        if (store)
            StoreRecordText(*channel, "Comments", FieldText(*field));
        else
            SetFieldText(*field, RecordText(*channel, "Comments"));
    } else if (is("__Order", kAnyType)) {
        // The position is derived from the layout, so storing ignores it. Text fields get it as
        // digits, numeric fields through the setter of their width.
        if (!store) {
            if (type == kFieldText)
                SetFieldText(*field, std::to_string(drawn));
            else if (type != kFieldFloat && type != kFieldDouble)
                SetNumberByType(*field, type, drawn);
            else
                SetNumberByType(*field, type, static_cast<double>(drawn));
        }
    } else if (is("Texture", kFieldPath)) {
        // Storing here changes the path alone. The channel's method is switched to texture only
        // when an image is stored through a colour or gradient chip.
        if (store)
            StoreTexturePath(*field, *channel);
        else
            ShowImage(*field, TexturePath(coloration, *channel));
        return true;
    } else {
        matched = false;
    }
    // From here on the code only fills. A name that matched nothing is ignored when storing, and
    // the call still reports true.
    if (matched || store)
        return true;
    // A texture channel is not looked up in the colour library: its "Name" is the path of its
    // image, and other names go to the prefixes.
    if (method == NColorationItem::kMethodTexture) {
        if (LayoutNameIs(name, "Name"))
            field->SetPath(AddBOM(TexturePath(coloration, *channel), NString::kEncodingUTF8).c_str());
        else
            FillFieldByPrefix(field, GetCurrentPSProperties(), m_coloration, GetLayoutDocumentUserValues(),
                              GetLayoutSystemUserValues());
        return true;
    }
    NString value;
    int32_t kind = 0;
    // The kind returned with the value decides how it is shown; a name the library information
    // lacks goes to FillFieldByPrefix.
    if (channel->GetColorLibData().GetInfo(NString(name, NString::kEncodingUTF8), value, &kind))
        FillInformationValue(*field, name, value.GetUtf8(), kind, *channel);
    else
        FillFieldByPrefix(field, GetCurrentPSProperties(), m_coloration, GetLayoutDocumentUserValues(),
                          GetLayoutSystemUserValues());
    return true;
}

void CLayoutFillFromNColoration::StoreTexturePath(CLayoutFieldItem& field, NColorationItem& channel)
{
    CPIFileSharedList* files = GetSharedFileList();
    // The old path has to be resolved before SetString overwrites it, or its entry in the shared
    // list could no longer be released. This method uses the coloration without a test and relies
    // on FillItem having made it.
    const std::string old = TexturePath(*m_coloration, channel);
    if (files != nullptr && !old.empty())
        files->Release(NPath(NString(old, NString::kEncodingUTF8)));
    channel.GetTexture().SetString("Path", NString(StripTextMark(field.GetPath()), NString::kEncodingUTF8));
    // The path is resolved again instead of taken from the field, so that Open gets the same
    // absolute form that a later Release will be given. Without a shared list the path is stored
    // all the same.
    const std::string now = TexturePath(*m_coloration, channel);
    if (files != nullptr && !now.empty())
        files->Open(NPath(NString(now, NString::kEncodingUTF8)));
}

void CLayoutFillFromNColoration::ExchangeColor(CLayoutFieldItem& field, NColorationItem& channel,
                                               const std::string& name, bool store)
{
    const bool color = LayoutNameIs(name, "Color");
    const bool gradient = LayoutNameIs(name, "Gradient");
    // "Color" and "Gradient" show the channel as it prints at its opacity.
    const bool withOpacity = color || gradient;
    const int32_t type = field.GetFieldType();
    // Field type and element kind must both fit, since the casts below rely on the kind alone. A
    // colour type on a gradient chip is left as it is.
    const bool colorType = IsColorFieldType(type) && field.GetKind() == kLayoutKindFilterColor;
    const bool gradientType = IsGradientFieldType(type) && field.GetKind() == kLayoutKindGradient;
    const int32_t method = MethodOf(channel);
    if (store) {
        // An image on the chip takes precedence over a colour and ends the store. "FullColor"
        // changes only the path, while the three other names also turn the channel into a texture.
        if (ShowsImage(field)) {
            StoreTexturePath(field, channel);
            if (!LayoutNameIs(name, "FullColor") && method != NColorationItem::kMethodTexture)
                StoreRecordText(channel, "Method",
                                NColorationItem::ChannelMethodName(NColorationItem::kMethodTexture));
            return;
        }
        char profile[kLayoutColorNameBytes + 1] = {};
        int16_t mode = 0;
        if (colorType) {
            float values[4] = {0, 0, 0, 0};
            static_cast<CLayoutFilterColorItem&>(field).GetColor(values, mode, profile, sizeof profile);
            SetColorationItemColorFloat(channel, values, mode, profile, false, false);
        } else if (gradientType) {
            std::vector<uint8_t> record(kLayoutGradientBytes, 0);
            static_cast<CLayoutGradientItem&>(field).GetGradient(record.data(), mode, profile,
                                                                 sizeof profile);
            channel.SetGradientFromTableFloat(reinterpret_cast<const float*>(record.data()), mode, profile,
                                              false);
        } else {
            return;
        }
        // The chip showed the colour with the opacity worked in, so a stored opacity below 255
        // would weaken it a second time. The "Full" names show the pure colour, and their channel
        // keeps its opacity at this step.
        if (withOpacity)
            channel.SetInt("Opacity", 255);
        // A disabled channel or a texture is switched to multiply, as it has just been given a
        // colour; other methods are kept.
        if (method == NColorationItem::kMethodDisable || method == NColorationItem::kMethodTexture)
            StoreRecordText(channel, "Method",
                            NColorationItem::ChannelMethodName(NColorationItem::kMethodMultiply));
        // Inks are stored last. If the chip shows inks, this call sets the opacity to 255 for the
        // "Full" names too.
        FillInks(field, channel, 1);
        return;
    }
    if (method == NColorationItem::kMethodTexture) {
        ShowImage(field, TexturePath(*m_coloration, channel));
        return;
    }
    // The settings must stay alive until the chip has been set, because the calls below receive
    // pointers into them.
    const ColorationChipSettings settings(*m_coloration);
    int16_t mode = 0;
    std::string profile;
    bool inks = false;
    if (colorType) {
        float values[4] = {0, 0, 0, 0};
        GetColorationItemColorFloat(m_coloration, channel, values, mode, profile, inks, withOpacity);
        static_cast<CLayoutFilterColorItem&>(field).SetColor(values, mode, profile.c_str(),
                                                             &settings.conversion, &settings.proof);
    } else if (gradientType) {
        std::vector<uint8_t> record(kLayoutGradientBytes, 0);
        GetColorationItemPreviewTableFloat(m_coloration, channel, reinterpret_cast<float*>(record.data()),
                                           mode, profile, inks, withOpacity);
        static_cast<CLayoutGradientItem&>(field).SetGradient(record.data(), mode, profile.c_str(),
                                                             &settings.conversion, &settings.proof);
    } else {
        return;
    }
    // Reached only by a chip that got its colour or gradient above; it turns the chip's ink mode
    // on or off to suit the channel.
    FillInks(field, channel, 0);
}

void CLayoutFillMaskFromNColoration::SetSource(void* source)
{
    m_coloration = static_cast<NColoration*>(source);
}

void CLayoutFillMaskFromNColoration::InitMask()
{
    std::memset(m_color, 0, sizeof m_color);
    std::memset(m_ramp, 0, sizeof m_ramp);
    // The key table lies behind the 256 colours of four bytes, at offset 1024. The first and last
    // entries are marked as keys and the first byte of the last colour is set to 255, all before
    // BuildColorRamp, which works out the entries between the keys.
    uint8_t* keys = m_ramp + 256 * 4;
    m_ramp[255 * 4] = 255;
    keys[0] = 255;
    keys[255] = 255;
    BuildColorRamp(m_ramp, keys, 256, kGreyMode);
}

bool CLayoutFillMaskFromNColoration::FillItem(int32_t record, CLayoutElement* child, int32_t direction,
                                              int32_t)
{
    if (child == nullptr || m_coloration == nullptr)
        return false;
    NColorationItem* channel = m_coloration->GetItemAt(MappedRow(*child, record));
    if (channel == nullptr)
        return false;
    CLayoutFieldItem* field = FilledElement(*child);
    // True is returned although nothing is painted: the channel exists, the element just adds
    // nothing to the mask. Texture channels and storing end here as well.
    if (field == nullptr || direction != 0 || !IsColorName(field->GetNameUTF8()) ||
        MethodOf(*channel) == NColorationItem::kMethodTexture)
        return true;
    const int32_t type = field->GetFieldType();
    // The same pair of type and kind as in ExchangeColor is required, so a chip that gets no
    // colour there gets no mask here.
    if (IsColorFieldType(type) && field->GetKind() == kLayoutKindFilterColor)
        static_cast<CLayoutFilterColorItem&>(*field).SetColor8(m_color, kGreyMode, nullptr, nullptr, nullptr);
    else if (IsGradientFieldType(type) && field->GetKind() == kLayoutKindGradient)
        static_cast<CLayoutGradientItem&>(*field).SetGradient8(m_ramp, kGreyMode, nullptr);
    return true;
}
