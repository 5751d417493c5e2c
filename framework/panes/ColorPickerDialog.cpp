/*
 * Runs a colour picker that holds one colour in four forms, RGB, HSB, CMYK and Lab, and derives
 * the others whenever one is set. Typed values and button clicks arrive through Notify, spectrum
 * and slider drags through ListenToMessage, and instrument readings through a polling timer or the
 * read button. They lead to SetColor, then to the fields, the new swatch and the listeners. The
 * selected component decides which form the spectra follow, while the result space decides which
 * form is handed out. Init builds and links the panes, and OnDestroy deletes them.
 */
#include "framework/panes/ColorPickerDialog.h"

#include "framework/cms/CProfileInfo.h"
#include "framework/cms/CProofingInfo.h"
#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/CStSpectrometer.h"
#include "framework/cms/ColorArithmetic.h"
#include "framework/cms/ColorConversion.h"
#include "framework/cms/ColorDrawing.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/ColorSliderSpectrumPane.h"
#include "framework/panes/ColorSpectrumPane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/RadioButtonPane.h"
#include "framework/panes/SpectrometerDialogs.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NLog.h"
#include "libs/utilities/NString.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kSpectrumItem = 3;
constexpr int32_t kSliderItem = 4;
constexpr int32_t kNewSwatchItem = 5;
constexpr int32_t kInitialSwatchItem = 6;
// Nine consecutive ids, 7 to 15, in the order HSB, RGB, Lab. Notify subtracts this base to get the
// component, so id 12 is component 5.
constexpr int32_t kFirstRadio = 7;
// The edits run without gaps: 16 to 18 HSB, 19 to 21 RGB, 22 to 24 Lab, 25 to 28 CMYK. BlockOf,
// IndexOf and LayOut depend on that order.
constexpr int32_t kFirstEdit = 16;
constexpr int32_t kLastEdit = 28;
constexpr int32_t kFirstCMYKLabel = 29;
// First of seven unit labels, 33 to 39, which Init pairs with the hue, saturation, brightness and
// CMYK edits.
constexpr int32_t kDegreeLabel = 33;
constexpr int32_t kReadItem = 40;
constexpr int32_t kDeviceItem = 41;
constexpr int32_t kHashLabelItem = 42;
constexpr int32_t kHexItem = 43;
constexpr const char kComponentKey[] = "ColorPicker.Component";
constexpr const char kPlaceKey[] = "ColorPicker.PositionDLOG";
constexpr const char kGenericLab[] = "Generic Lab Profile";
// Unscaled size; LayOut and the size check in Init multiply it by the panel scale.
constexpr int32_t kWidth = 500;
constexpr int32_t kHeight = 374;

// The representation block of an edit: 1 HSB, 0 RGB, 3 Lab, 2 CMYK.
int16_t BlockOf(int32_t item)
{
    // The number returned is also the space number that Representation takes. There is no range
    // check, so callers pass ids from 16 to 28 only.
    if (item <= 18)
        return 1;
    if (item <= 21)
        return 0;
    if (item <= 24)
        return 3;
    return 2;
}

int32_t IndexOf(int32_t item)
{
    // Position within the block: edit 23 gives (23 - 16) % 3 = 1, the second Lab component, and
    // edit 27 gives 2, the third CMYK one.
    return item <= 24 ? (item - kFirstEdit) % 3 : item - 25;
}

void CopyProfile(char (&target)[ColorPickerDialog::kProfileLength + 1], const char* name)
{
    target[0] = 0;
    if (!name)
        return;
    // Looks one byte past the limit to notice a name that is too long. Such a name leaves the
    // target empty instead of being cut short.
    const size_t length = strnlen(name, ColorPickerDialog::kProfileLength + 1);
    if (length <= ColorPickerDialog::kProfileLength)
        std::memcpy(target, name, length + 1);
}

// A record's name fills its 256 bytes without a terminator when it is that long.
void SetSpecProfile(ColorSpec& spec, const char* name)
{
    std::memset(spec.profileName, 0, sizeof spec.profileName);
    if (name)
        std::memcpy(spec.profileName, name, strnlen(name, sizeof spec.profileName));
}

int32_t Scaled(double length, double scale)
{
    // Rounds to the nearest pixel: 259 at a scale of 1.25 is 323.75 and becomes 324.
    return static_cast<int32_t>(std::lround(length * scale));
}

wxControl* Item(wxDialog* dialog, int32_t id)
{
    return sADMDialog.GetItem(dialog, id);
}

void Place(wxDialog* dialog, int32_t id, int32_t h, int32_t v, int32_t width, int32_t height)
{
    // An absent item is skipped, so the layout code needs no checks of its own.
    if (wxControl* item = Item(dialog, id)) {
        sADMItem.Move(item, h, v);
        sADMItem.Size(item, width, height);
    }
}

_t_ADMRect Bounds(wxDialog* dialog, int32_t id)
{
    // An absent item yields an all-zero rectangle, and whatever is placed relative to it is then
    // measured from the dialog's origin.
    _t_ADMRect r{};
    if (wxControl* item = Item(dialog, id))
        sADMItem.GetBoundsRect(item, &r);
    return r;
}

} // namespace

ColorPickerDialog::ColorPickerDialog()
    : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController())
{
    // Derives the other three forms from the HSB default. The initial colour is remembered as HSB,
    // while the result is handed out as RGB.
    SetColor(m_hsb, 1);
    std::memcpy(m_initialColor, m_hsb, sizeof m_initialColor);
    m_initialSpace = 1;
    SetResultSpace(0);
}

ColorPickerDialog::ColorPickerDialog(const float color[4], int16_t* space, const char* profile,
                                     CListener* listener, CProfileInfo* settings, CProofingInfo* proofing,
                                     bool showDevice)
    : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController()), m_settings(settings),
      m_proofing(proofing), m_showDevice(showDevice)
{
    // Works on a copy, so the caller's array keeps its values. With settings the colour is first
    // brought into their space and profile; without them it stays in its own space, or RGB when no
    // space is given.
    float colour[4];
    std::memcpy(colour, color, sizeof colour);
    int16_t colourSpace = space ? *space : 0;
    char name[kProfileLength + 1] = {};
    if (settings) {
        const int16_t target = settings->GetColorSpace();
        settings->GetName(name, sizeof name);
        m_intent = static_cast<int16_t>(settings->GetRenderingIntent());
        m_flag = static_cast<uint8_t>(settings->GetBlackPointCompensation());
        ConvertColor(colour, colourSpace, target, profile, name, m_intent, m_flag);
        colourSpace = target;
    } else {
        CopyProfile(name, profile);
    }
    // Only the form of this one space is filled here. Init derives the other three once the dialog
    // opens.
    if (float* representation = Representation(colourSpace)) {
        std::memcpy(representation, colour, sizeof colour);
        // The name goes to the slot of its own space. HSB has no slot and is tied to the RGB
        // profile, as in ProfileOf.
        if (name[0] && colourSpace != 1)
            CopyProfile(colourSpace == 2   ? m_cmykProfile
                        : colourSpace == 3 ? m_labProfile
                                           : m_rgbProfile,
                        name);
        else if (name[0])
            CopyProfile(m_rgbProfile, name);
    }
    // From here on SetResultSpace writes through the caller's variable, which must therefore stay
    // valid as long as the result space can change.
    if (space)
        m_spaceVariable = space;
    m_resultSpace = colourSpace;
    // Taken after the conversion, so a return to the initial colour restores it in the space the
    // dialog started with.
    std::memcpy(m_initialColor, colour, sizeof colour);
    m_initialSpace = colourSpace;
    if (listener)
        AddListener(listener);
    SetResultSpace(colourSpace);
}

ColorPickerDialog::~ColorPickerDialog() = default;

// Returns the live four-float storage, not a copy, so writing through it changes the dialog's
// colour without updating the other forms. An unknown space gives null.
float* ColorPickerDialog::Representation(int16_t space)
{
    switch (space) {
    case 0:
        return m_rgb;
    case 1:
        return m_hsb;
    case 2:
        return m_cmyk;
    case 3:
        return m_lab;
    default:
        return nullptr;
    }
}

const char* ColorPickerDialog::ProfileOf(int16_t space)
{
    if (space == 2)
        return m_cmykProfile;
    if (space == 3)
        return m_labProfile;
    // RGB and HSB share this profile, and an unknown space ends up here as well.
    return m_rgbProfile;
}

bool ColorPickerDialog::ConvertColor(float color[4], int16_t source, int16_t target,
                                     const char* sourceProfile, const char* targetProfile, int16_t intent,
                                     uint8_t flag)
{
    // A converter that refuses may still have written its attempt: the colour is only
    // replaced by a conversion that succeeded.
    float work[4];
    std::memcpy(work, color, sizeof work);
    ColorConversionArgs args(source, target);
    args.m_sourceProfile = sourceProfile;
    args.m_destinationProfile = targetProfile;
    args.m_intent = intent;
    args.m_blackPoint = static_cast<int8_t>(flag);
    if (!StConvertColorFloat(work, args))
        return false;
    std::memcpy(color, work, sizeof work);
    return true;
}

bool ColorPickerDialog::ConvertColor8(uint8_t color[4], int16_t source, int16_t target,
                                      const char* sourceProfile, const char* targetProfile, int16_t intent,
                                      uint8_t flag)
{
    // Converts the caller's bytes directly, without the working copy ConvertColor uses, so the
    // result has to be checked before the bytes are relied on.
    ColorConversionArgs args(source, target);
    args.m_sourceProfile = sourceProfile;
    args.m_destinationProfile = targetProfile;
    args.m_intent = intent;
    args.m_blackPoint = static_cast<int8_t>(flag);
    return StConvertColor8(color, args);
}

// Stores one form and derives the other three from it, so the four describe the same colour. It
// neither redraws nor broadcasts; callers do that afterwards.
void ColorPickerDialog::SetColor(const float color[4], int16_t space)
{
    float* representation = Representation(space);
    if (!representation)
        return;
    // The argument may be the very array being set, as in the default constructor, and memcpy must
    // not be given overlapping ranges.
    float given[4];
    std::memcpy(given, color, sizeof given);
    std::memcpy(representation, given, sizeof given);
    // Derives `to` from a copy of `from`, converted in place.
    auto derive = [this](float* to, const float* from, int16_t fromSpace, int16_t toSpace) {
        std::memcpy(to, from, 4 * sizeof(float));
        ConvertColor(to, fromSpace, toSpace, fromSpace == 1 ? "" : ProfileOf(fromSpace),
                     toSpace == 1 ? "" : ProfileOf(toSpace), m_intent, m_flag);
    };
    switch (space) {
    case 0:
        derive(m_hsb, m_rgb, 0, 1);
        derive(m_lab, m_rgb, 0, 3);
        derive(m_cmyk, m_rgb, 0, 2);
        break;
    case 1: {
        // Starts from the current RGB so that the fourth float, which HSB does not supply, keeps
        // its value. Lab and CMYK then follow from the new RGB.
        float rgb[4];
        std::memcpy(rgb, m_rgb, sizeof rgb);
        std::memcpy(rgb, m_hsb, 3 * sizeof(float));
        ConvertColor(rgb, 1, 0, "", m_rgbProfile, m_intent, m_flag);
        std::memcpy(m_rgb, rgb, sizeof rgb);
        derive(m_lab, m_rgb, 0, 3);
        derive(m_cmyk, m_rgb, 0, 2);
        break;
    }
    case 2:
        // RGB has to be ready before HSB, which is derived from it. Lab comes straight from CMYK
        // and so avoids a detour through RGB.
        derive(m_rgb, m_cmyk, 2, 0);
        derive(m_hsb, m_rgb, 0, 1);
        derive(m_lab, m_cmyk, 2, 3);
        break;
    default:
        // Only Lab gets here, because Representation has already turned unknown spaces away.
        derive(m_rgb, m_lab, 3, 0);
        derive(m_hsb, m_rgb, 0, 1);
        derive(m_cmyk, m_lab, 3, 2);
        break;
    }
}

// Slider and spectrum drags write single components straight into one form. Passing that form
// through SetColor brings the other three up to date.
void ColorPickerDialog::SyncFromComponent()
{
    const int16_t space = ComponentRepresentationSpace();
    if (float* representation = Representation(space)) {
        float copy[4];
        std::memcpy(copy, representation, sizeof copy);
        SetColor(copy, space);
    }
}

int16_t ColorPickerDialog::ComponentRepresentationSpace() const
{
    const int16_t space = ComponentSpace(m_component);
    // A negative space means that no component applies; the result space then decides which form
    // is used.
    return space >= 0 ? space : m_resultSpace;
}

int32_t ColorPickerDialog::ComponentValue()
{
    const int16_t space = ComponentSpace(m_component);
    if (space < 0)
        return 0;
    uint8_t bytes[4] = {};
    ColorFloatToBytes(Representation(space), bytes, space);
    // The byte of the selected component: component 7 belongs to Lab and 7 % 3 = 1 picks its
    // second byte. The component must be non-negative, which the check above ensures by way of its
    // space.
    return bytes[m_component % 3];
}

double ColorPickerDialog::RoundToDecimals(double x, int32_t n)
{
    double scale = 1;
    for (int32_t i = 0; i < n; ++i)
        scale *= 10;
    // With two decimals, 33.3333 is scaled to 3333.33, rounded to 3333 and returned as 33.33.
    return std::round(x * scale) / scale;
}

// Turns a field's value into the stored component. Hue 180 becomes 0.5, and 360 or more wraps to
// 0; RGB 255 becomes 1, and Lab is kept as typed. CMYK is stored inverted, so 25 percent becomes
// 0.75 and full ink 0.
float ColorPickerDialog::FieldToComponent(int32_t item, double value)
{
    switch (BlockOf(item)) {
    case 1:
        if (item == kFirstEdit)
            return static_cast<float>((value < 360 ? value : 0) / 360);
        return static_cast<float>(value / 100);
    case 0:
        return static_cast<float>(value / 255);
    case 3:
        return static_cast<float>(value);
    default:
        return static_cast<float>(1 - value / 100);
    }
}

double ColorPickerDialog::ComponentToField(int32_t item, float component)
{
    switch (BlockOf(item)) {
    case 1:
        if (item == kFirstEdit) {
            const double degrees = static_cast<double>(component) * 360;
            // A hue that would be displayed as 360.00 is shown as 0, matching the wrap in
            // FieldToComponent. For example, 0.99999 gives 359.9964, which rounds to 360.
            return RoundToDecimals(degrees, 2) == 360 ? 0 : degrees;
        }
        return static_cast<double>(component) * 100;
    case 0:
        return static_cast<double>(component) * 255;
    case 3:
        return component;
    default:
        return (1 - static_cast<double>(component)) * 100;
    }
}

bool ColorPickerDialog::HexTextToRGB8(const char* text, uint8_t rgb[3])
{
    NString hex(text ? text : "");
    std::string bytes = hex.GetStdString(4);
    // Three bytes take at most six digits, so longer text is refused.
    if (bytes.size() > 6)
        return false;
    // Digits must pair up into bytes, so an odd count gets a trailing zero: ABC is read as ABC0.
    // Bytes that the parser does not write keep the zero they start with.
    if (bytes.size() % 2 != 0)
        hex += "0";
    uint8_t parsed[3] = {};
    try {
        if (hex.HexToBytes(parsed, 3) != 0)
            return false;
    } catch (...) { // Pasted text that is no hexadecimal number.
        return false;
    }
    // The caller's bytes are written only after the parse succeeded; a refusal leaves them alone.
    std::memcpy(rgb, parsed, 3);
    return true;
}

// Rewrites the chosen blocks from the stored forms. TypedValue leaves out the block being typed
// in, so the user's entry isn't replaced by its reformatted value.
void ColorPickerDialog::UpdateFields(bool hsb, bool rgb, bool lab, bool cmyk, bool hex)
{
    if (!m_dialog)
        return;
    // Indexed by the number from BlockOf, RGB 0, HSB 1, CMYK 2, Lab 3, which differs from the
    // parameter order.
    const bool blocks[4] = {rgb, hsb, cmyk, lab};
    for (int32_t id = kFirstEdit; id <= kLastEdit; ++id) {
        const int16_t block = BlockOf(id);
        if (!blocks[block])
            continue;
        wxControl* item = Item(m_dialog, id);
        if (!item)
            continue;
        sADMItem.SetFloatValue(item,
                               static_cast<float>(ComponentToField(id, Representation(block)[IndexOf(id)])));
        sADMItem.Update(item, false);
    }
    if (hex) {
        if (wxControl* item = Item(m_dialog, kHexItem)) {
            uint8_t bytes[4] = {};
            // The hexadecimal text comes from the RGB form whatever the result space is.
            ColorFloatToBytes(m_rgb, bytes, 0);
            NString text;
            text.SetHexBytes(bytes, 3);
            SetItemTextUTF8(item, text.GetStdString(4));
            sADMItem.Update(item, false);
        }
    }
}

void ColorPickerDialog::UpdateSpectra(int32_t component, const float color[4], int16_t space,
                                      const char* profile)
{
    // Without a colour the spectra receive four zero bytes.
    uint8_t bytes[4] = {};
    if (color)
        ColorFloatToBytes(color, bytes, space);
    if (m_spectrum)
        m_spectrum->SetSpectrum(component, bytes, space, profile);
    if (m_slider)
        m_slider->SetSpectrum(component, bytes, space, profile);
    int32_t value = ComponentValue();
    // The spectrum and slider listen to the dialog and the dialog listens to them. Switching
    // listening off keeps an answer from coming back into ListenToMessage during the broadcast.
    listening = false;
    if (ComponentSpace(m_component) >= 0)
        BroadcastMessage(kPaneValueChanged, &value);
    listening = true;
    if (m_dialog)
        sADMDialog.Invalidate(m_dialog);
}

// Changes the space, the caller's variable, the colour pointer and the profile pointer together.
// The pointers lead to live storage, so later SetColor calls show in the result without another
// call. An unknown space changes nothing.
void ColorPickerDialog::SetResultSpace(int16_t space)
{
    float* representation = Representation(space);
    if (!representation)
        return;
    m_resultSpace = space;
    *m_spaceVariable = space;
    m_resultColor = representation;
    m_resultProfile = ProfileOf(space);
}

void ColorPickerDialog::InvalidateNewSwatch()
{
    if (wxControl* item = m_dialog ? Item(m_dialog, kNewSwatchItem) : nullptr) {
        sADMItem.Update(item, false);
        sADMItem.Invalidate(item);
    }
}

void ColorPickerDialog::GetColorSpec(ColorSpec& spec)
{
    spec = ColorSpec{};
    spec.kind = kColorSpecDepth;
    // An HSB result is handed out as RGB, whose profile m_resultProfile already names in that
    // case. The record points at the dialog's own floats, so a receiver that wants to keep the
    // colour has to copy it.
    spec.data = m_resultSpace == 1 ? m_rgb : m_resultColor;
    spec.space = m_resultSpace == 1 ? 0 : m_resultSpace;
    const int32_t words[2] = {-1, 15};
    std::memcpy(spec.reserved, words, sizeof words);
    SetSpecProfile(spec, m_resultProfile);
    spec.inkLevelsValid = false;
    spec.depth = 32;
}

int16_t ColorPickerDialog::GetDisplaySpace()
{
    return m_settings ? m_settings->GetColorSpace() : m_resultSpace;
}

const char* ColorPickerDialog::GetDisplayProfile()
{
    // Overwritten by the next call on the same thread, so the name must be copied before this is
    // called again, as BuildLivePair does.
    static thread_local char name[kProfileLength + 1];
    if (!m_settings)
        return m_resultProfile;
    m_settings->GetName(name, sizeof name);
    return name;
}

void ColorPickerDialog::BuildLivePair()
{
    const int16_t space = ComponentRepresentationSpace();
    // The bytes live in a member because the first record only points at them and the pair is sent
    // after this method returns.
    ColorFloatToBytes(Representation(space), m_liveBytes, space);
    m_live[0] = ColorSpec{};
    m_live[0].kind = kColorSpecBytes;
    m_live[0].data = m_liveBytes;
    m_live[0].space = space;
    SetSpecProfile(m_live[0], ProfileOf(space));
    // The second record carries no colour; it only tells listeners the space and profile for
    // display.
    m_live[1] = ColorSpec{};
    m_live[1].kind = kColorSpecBytes;
    m_live[1].space = GetDisplaySpace();
    SetSpecProfile(m_live[1], GetDisplayProfile());
}

// Announces a finished change: first the component's byte value, then the live pair, then the
// chosen colour. The records are rebuilt beforehand so that all three describe the same state.
void ColorPickerDialog::BroadcastColor()
{
    int32_t value = ComponentValue();
    BuildLivePair();
    GetColorSpec(m_chosen);
    listening = false;
    BroadcastMessage(kPaneValueChanged, &value);
    BroadcastMessage(kPaneColorChanged, m_live);
    BroadcastMessage(kPaneColorChosen, &m_chosen);
    listening = true;
}

// For changes that replace the whole colour, from the instrument or the initial swatch. The colour
// and result space must be set before the call.
void ColorPickerDialog::ShowNewColor()
{
    InvalidateNewSwatch();
    UpdateFields(true, true, true, true, true);
    BroadcastColor();
}

void ColorPickerDialog::SelectComponentRadio()
{
    // The component buttons are check-box items that their panes draw as radio buttons:
    // a toolkit radio button alone can never be off, and a component outside 0..8
    // leaves all nine off.
    for (int32_t i = 0; i < 9; ++i)
        if (wxControl* item = Item(m_dialog, kFirstRadio + i))
            sADMItem.SetBooleanValue(item, i == m_component);
}

// Places items in order, several of them from the actual bounds of an item placed just before.
// Moving a call ahead of the item it measures would use stale bounds.
void ColorPickerDialog::LayOut()
{
    const double sx = GetPanelScaleX(), sy = GetPanelScaleY();
    auto h = [sx](double x) { return Scaled(x, sx); };
    auto v = [sy](double y) { return Scaled(y, sy); };
    sADMDialog.Size(m_dialog, h(kWidth), v(kHeight));
    Place(m_dialog, kSpectrumItem, h(13), v(25), h(259), v(259));
    Place(m_dialog, kSliderItem, h(9), v(294), h(267), v(40));
    // At a scale of 1 the spectrum ends at 13 + 259 = 272, which puts both swatches at 288.
    const int32_t x = Bounds(m_dialog, kSpectrumItem).right;
    Place(m_dialog, kNewSwatchItem, x + h(16), v(25), h(85), v(50));
    const _t_ADMRect fresh = Bounds(m_dialog, kNewSwatchItem);
    // Starts 2 units above the new swatch's bottom edge, at 73 rather than 75 for a scale of 1, so
    // the two join into one framed box.
    Place(m_dialog, kInitialSwatchItem, fresh.left, fresh.bottom - v(2), h(85), v(50));

    const int32_t row = v(23);
    const int32_t radioW = h(34), radioH = v(19), editW = h(39), editH = v(19);
    const int32_t editOffset = h(8) + 34;
    const int32_t hsbRadios = x + h(10), labRadios = x + h(102) + h(10);
    for (int32_t i = 0; i < 3; ++i) {
        // HSB and Lab share these rows in two columns, and RGB sits below HSB. At a scale of 1 the
        // HSB rows start at 140, 163 and 186.
        const int32_t hsbTop = v(140) + i * row, rgbTop = v(224) + i * row;
        Place(m_dialog, kFirstRadio + i, hsbRadios, hsbTop, radioW, radioH);
        Place(m_dialog, kFirstEdit + i, hsbRadios + editOffset, hsbTop, editW, editH);
        Place(m_dialog, kFirstRadio + 3 + i, hsbRadios, rgbTop, radioW, radioH);
        Place(m_dialog, kFirstEdit + 3 + i, hsbRadios + editOffset, rgbTop, editW, editH);
        Place(m_dialog, kFirstRadio + 6 + i, labRadios, hsbTop, radioW, radioH);
        Place(m_dialog, kFirstEdit + 6 + i, labRadios + editOffset, hsbTop, editW, editH);
    }
    const _t_ADMRect lastRGB = Bounds(m_dialog, kFirstRadio + 5);
    Place(m_dialog, kHashLabelItem, hsbRadios + 10, lastRGB.top + row + v(2), h(19), v(19));
    const _t_ADMRect blueEdit = Bounds(m_dialog, kFirstEdit + 5);
    Place(m_dialog, kHexItem, blueEdit.left, blueEdit.top + row, static_cast<int32_t>(1.2 * editW), editH);
    for (int32_t i = 0; i < 4; ++i) {
        Place(m_dialog, kFirstCMYKLabel + i, labRadios + 16, v(225) + 2 + i * row, h(19), v(19));
        Place(m_dialog, 25 + i, labRadios + editOffset, v(225) + i * row, editW, editH);
    }

    const _t_ADMRect initial = Bounds(m_dialog, kInitialSwatchItem);
    const int32_t buttonW = h(80), buttonH = v(22);
    Place(m_dialog, 1, initial.right + h(16), v(25), buttonW, buttonH);
    const _t_ADMRect ok = Bounds(m_dialog, 1);
    Place(m_dialog, 2, ok.left, ok.top + v(24), buttonW, buttonH);
    const _t_ADMRect cancel = Bounds(m_dialog, 2);
    Place(m_dialog, kDeviceItem, cancel.left, cancel.top + v(24), buttonW, buttonH);
    sADMItem.Show(Item(m_dialog, kDeviceItem), m_showDevice);
    const _t_ADMRect device = Bounds(m_dialog, kDeviceItem);
    // When the device button is hidden, the read button takes its place instead of leaving a gap:
    // at a scale of 1 it starts at 73 rather than 97.
    Place(m_dialog, kReadItem, device.left, m_showDevice ? device.top + v(24) : device.top, buttonW, buttonH);
}

int32_t ColorPickerDialog::Init()
{
    const GlobalsADMItem globals; // the panel colours and scale are read while held
    // A missing preference selects component 0, the hue.
    int32_t component = 0;
    if (!PrefGetLong(kComponentKey, &component))
        component = 0;
    m_component = component;
    // The constructor taking a colour filled just one form, so the other three are derived here
    // before anything is shown.
    if (float* representation = Representation(m_resultSpace)) {
        float copy[4];
        std::memcpy(copy, representation, sizeof copy);
        SetColor(copy, m_resultSpace);
    }
    ScaleDialogToScreen(m_dialog);
    sADMDialog.SetFont(m_dialog, 2);
    // Reaches the items that exist at this point. The label made further down is therefore
    // coloured separately.
    for (wxControl* item = Item(m_dialog, 1); item; item = sADMDialog.GetNextItem(m_dialog, item))
        ColorPanelItem(item);

    sADMItem.Enable(Item(m_dialog, kSpectrumItem), 1);
    sADMItem.Enable(Item(m_dialog, kSliderItem), 1);
    // These panes, like the radio and push button panes, are owned through raw pointers and
    // deleted in OnDestroy.
    m_spectrum = new ColorSpectrumPane(Item(m_dialog, kSpectrumItem), nullptr);
    m_slider = new ColorSliderSpectrumPane(Item(m_dialog, kSliderItem), nullptr);
    for (int32_t i = 0; i < 9; ++i)
        m_radios[i] = new RadioButtonPane(Item(m_dialog, kFirstRadio + i), 0, nullptr);

    // Items 42 and 43 are made here: the label "#:" and the hexadecimal field.
    const _t_ADMRect somewhere{0, 0, 19, 19};
    if (wxControl* label = sADMDialog.CreateItem(m_dialog, kHashLabelItem, "ADM Text Static Type", &somewhere,
                                                 nullptr, nullptr, 0)) {
        SetItemTextUTF8(label, "#:");
        sADMItem.SetJustify(label, ADMJustify(2));
        ColorPanelItem(label);
    }
    if (wxControl* hex =
            sADMDialog.CreateItem(m_dialog, kHexItem, "ADM Text Edit Type", &somewhere, nullptr, nullptr, 0))
        jovADMItemSuite::SetFont(hex, ADMFont(2));
    // Has to follow the creation of items 42 and 43, whose 19 by 19 starting rectangle is only
    // provisional.
    LayOut();

    // Links the two panes with each other and with the dialog in both directions. A drag in one
    // thus reaches the other and the dialog, and the dialog's value message reaches both.
    m_spectrum->AddListener(this);
    m_spectrum->AddListener(m_slider);
    m_slider->AddListener(this);
    m_slider->AddListener(m_spectrum);
    AddListener(m_spectrum);
    AddListener(m_slider);

    for (int32_t id : {kNewSwatchItem, kInitialSwatchItem}) {
        wxControl* swatch = Item(m_dialog, id);
        // The static draw and track functions find their dialog through this pointer, so it is set
        // before they are attached.
        sADMItem.SetCustomData(swatch, this);
        sADMItem.SetDrawProc(swatch, id == kNewSwatchItem ? &DrawNewSwatch : &DrawInitialSwatch);
        sADMItem.SetTrackProc(swatch, id == kNewSwatchItem ? &TrackNewSwatch : &TrackInitialSwatch);
    }

    // The limits are in field units, as ComponentToField produces them, not in stored components.
    const struct
    {
        int32_t first, last;
        float minimum, maximum;
    } limits[] = {{16, 16, 0, 360}, {17, 18, 0, 100},    {19, 21, 0, 255},
                  {22, 22, 0, 100}, {23, 24, -128, 127}, {25, 28, 0, 100}};
    for (const auto& l : limits)
        for (int32_t id = l.first; id <= l.last; ++id)
            if (wxControl* edit = Item(m_dialog, id)) {
                sADMItem.SetUnits(edit, ADMUnits(0));
                // Two decimals match the rounding TypedValue uses to tell a changed entry from an
                // untouched one.
                sADMItem.SetPrecision(edit, 2);
                sADMItem.SetMinFloatValue(edit, l.minimum);
                sADMItem.SetMaxFloatValue(edit, l.maximum);
            }
    if (wxControl* hex = Item(m_dialog, kHexItem)) {
        sADMItem.SetMaxTextLength(hex, 6);
        sADMItem.SetAllowedChars(hex, "0123456789ABCDEFabcdef");
    }
    // Entry i belongs to label 33 + i, so label 36 stands beside edit 25. RGB and Lab edits have
    // no unit label.
    const int32_t unitEdits[] = {16, 17, 18, 25, 26, 27, 28};
    for (int32_t i = 0; i < 7; ++i) {
        wxControl* unit = Item(m_dialog, kDegreeLabel + i);
        if (!unit)
            continue;
        const _t_ADMRect edit = Bounds(m_dialog, unitEdits[i]);
        _t_ADMPoint best{};
        sADMItem.GetBestSize(unit, &best);
        sADMItem.Move(unit, edit.right + 3, edit.top + 2);
        sADMItem.Size(unit, best.h - 4, best.v);
    }

    SelectComponentRadio();
    const int16_t space = ComponentRepresentationSpace();
    // Comes after the listeners are linked and the component is known, because it also broadcasts
    // the component's value to both panes.
    UpdateSpectra(m_component, Representation(space), space, ProfileOf(space));

    if (wxControl* read = Item(m_dialog, kReadItem)) {
        if (StSpectrometerGetState() == 1) {
            // DevicePollingProc gets the dialog from this item, so the pointer must be in place
            // before the timer starts. In any other state the button is hidden and no polling
            // begins.
            sADMItem.SetCustomData(read, this);
            StartDevicePolling();
        } else {
            sADMItem.Show(read, 0);
        }
    }

    UpdateFields(true, true, true, true, true);
    sADMDialog.SetDefaultItemID(m_dialog, 1);
    sADMDialog.SetCancelItemID(m_dialog, 2);
    const int32_t buttons[4] = {1, 2, kReadItem, kDeviceItem};
    for (int32_t i = 0; i < 4; ++i)
        m_buttons[i] = new PushButtonPane(Item(m_dialog, buttons[i]), nullptr);
    // The hexadecimal field, 43, follows the last RGB edit, 21. The count passed below must match
    // the length of this list.
    const int32_t tabs[] = {16, 17, 18, 19, 20, 21, 43, 22, 23, 24, 25, 26, 27, 28};
    sADMDialog.SetTabOrder(m_dialog, tabs, 14);
    RestoreDialogBounds(m_dialog, kPlaceKey);
    sADMDialog.SetDialogBackgroundColour(m_dialog, *GetPanelColor(1));
    BaseADMDialog::Init();

    // Restored bounds or the base Init may leave another size, while the layout is made for this
    // one. The size is put back and the position is kept.
    _t_ADMRect bounds{};
    sADMDialog.GetBoundsRect(m_dialog, &bounds);
    const int32_t width = Scaled(kWidth, GetPanelScaleX()), height = Scaled(kHeight, GetPanelScaleY());
    if (bounds.right - bounds.left != width || bounds.bottom - bounds.top != height) {
        // The host's standard output may be a pipe: the notice goes to the log.
        NLog::Warning("ColorPickerDialog::Init INCORRECT BOUNDS");
        sADMDialog.Size(m_dialog, width, height);
    }
    return 0;
}

void ColorPickerDialog::TypedValue(int32_t id)
{
    wxControl* item = Item(m_dialog, id);
    const int16_t block = BlockOf(id);
    float* representation = Representation(block);
    const int32_t index = IndexOf(id);
    const double typed = sADMItem.GetFloatValue(item);
    const double shown = ComponentToField(id, representation[index]);
    // The block being typed in is left out, so the entry stays as the user wrote it.
    bool hsb = block != 1, rgb = block != 0, lab = block != 3, cmyk = block != 2;
    // Compares at the two decimals on display. A stored 0.333333 shows as 33.33; leaving that
    // field untouched must not replace the finer value with 0.3333.
    if (std::fabs(RoundToDecimals(typed, 2) - RoundToDecimals(shown, 2)) < DBL_EPSILON) {
        hsb = rgb = lab = cmyk = true; // an unchanged entry rewrites every block
    } else {
        representation[index] = FieldToComponent(id, typed);
        float copy[4];
        std::memcpy(copy, representation, sizeof copy);
        SetColor(copy, block);
        if (id == kFirstEdit && typed >= 360)
            hsb = true; // the hue wraps to 0
    }
    UpdateFields(hsb, rgb, lab, cmyk, true);
}

void ColorPickerDialog::TypedHex()
{
    const std::string text = GetItemTextUTF8(Item(m_dialog, kHexItem), 10);
    uint8_t typed[3] = {};
    if (HexTextToRGB8(text.c_str(), typed)) {
        uint8_t current[4] = {};
        ColorFloatToBytes(m_rgb, current, 0);
        // Unchanged bytes leave the float colour alone, which would otherwise lose precision to
        // eight bits.
        if (std::memcmp(typed, current, 3) != 0) {
            const uint8_t bytes[4] = {typed[0], typed[1], typed[2], 0};
            float rgb[4];
            // Seeded with the current colour, so a component that the byte conversion does not
            // write keeps its value.
            std::memcpy(rgb, m_rgb, sizeof rgb);
            Color8ToComponents(bytes, rgb, 0);
            SetColor(rgb, 0);
        }
    }
    // Runs after a refused entry too, which replaces the unusable text with the current colour.
    UpdateFields(true, true, true, true, true);
}

void ColorPickerDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier)) {
        // First edit of each form, indexed by result space: RGB 19, HSB 16, CMYK 25, Lab 22. The
        // mask below keeps the index within the four entries.
        const int32_t first[4] = {19, 16, 25, 22};
        if (wxControl* item = Item(m_dialog, first[m_resultSpace & 3])) {
            sADMItem.Activate(item, 1);
            sADMItem.SelectAll(item);
        }
    } else if (notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        wxControl* item = notifiers.GetItem(notifier);
        const int32_t id = item ? sADMItem.GetID(item) : 0;
        // Cancel leaves before the broadcast at the end, so it announces no colour.
        if (id == 2) {
            sADMDialog.EndModal(m_dialog, 2, 1);
            BaseADMDialog::Notify(notifier);
            return;
        }
        bool handled = true;
        int32_t endCode = 0;
        if (id >= kFirstRadio && id < kFirstRadio + 9) {
            // Selecting another component leaves the colour itself alone; the spectra are only
            // redrawn for the new axis.
            m_component = id - kFirstRadio;
            SelectComponentRadio();
            const int16_t space = ComponentRepresentationSpace();
            UpdateSpectra(m_component, Representation(space), space, ProfileOf(space));
            UpdateFields(true, true, true, true, true);
        } else if (id >= kFirstEdit && id <= kLastEdit) {
            TypedValue(id);
        } else if (id == kHexItem) {
            TypedHex();
        } else if (id == kReadItem) {
            ReadDeviceColor(false);
            UpdateFields(true, true, true, true, true);
        } else if (id == 1 || id == kDeviceItem) {
            // The id is kept until the colour has been broadcast, so listeners have the final
            // colour before the dialog closes. OK and the device button end with different codes,
            // which lets the caller tell them apart.
            endCode = id;
            UpdateFields(true, true, true, true, true);
        } else {
            handled = false;
        }
        if (handled) {
            InvalidateNewSwatch();
            BroadcastColor();
            if (endCode)
                sADMDialog.EndModal(m_dialog, endCode, 0);
        }
    }
    BaseADMDialog::Notify(notifier);
}

void ColorPickerDialog::ListenToMessage(int32_t message, void* parameter)
{
    // The end of a drag only announces the chosen colour; the tracking messages before it have
    // already updated the forms and fields.
    if (message == kPaneValueChanged || message == kPaneSpectrumReleased) {
        GetColorSpec(m_chosen);
        listening = false;
        BroadcastMessage(kPaneColorChosen, &m_chosen);
        listening = true;
        return;
    }
    if ((message != kPaneSliderTracking && message != kPaneSpectrumPoint) || !parameter)
        return;
    if (message == kPaneSliderTracking) {
        int32_t value = 0;
        std::memcpy(&value, parameter, sizeof value);
        const float v = static_cast<float>(value);
        // The slider sends 0 to 255. HSB and RGB components divide by 255, lightness scales to
        // 100, so 51 gives 20, and the other two Lab components shift by 128, so 128 gives 0.
        if (m_component >= 0 && m_component <= 5)
            Representation(ComponentSpace(m_component))[m_component % 3] = v / 255;
        else if (m_component == 6)
            m_lab[0] = v * 100 / 255;
        else if (m_component == 7 || m_component == 8)
            m_lab[m_component - 6] = v - 128;
    } else {
        int32_t h = 0, row = 0;
        ReadPanePoint(parameter, h, row);
        int across = 0, down = 0;
        // Without axes for the component nothing is written, and the steps below just refresh the
        // present colour.
        if (SpectrumAxes(m_component, across, down)) {
            const int16_t space = ComponentSpace(m_component);
            float* colour = Representation(space);
            const float x = static_cast<float>(h), y = static_cast<float>(row);
            if (space != 3) {
                colour[across] = x / 255;
                // Rows count downwards from the top, so row 0 is the full value 1 and row 255 is
                // 0.
                colour[down] = (255 - y) / 255;
            } else {
                // The field's Lab bytes: L x 255 / 100, a + 128, b + 128.
                colour[across] = x - 128;
                // Lightness runs from 100 at row 0 to 0 at row 255. The other Lab axes run from
                // 127 at the top to 127 - 255 = -128 at the bottom.
                colour[down] = down == 0 ? (255 - y) * 100 / 255 : 127 - y;
            }
        }
    }
    SyncFromComponent();
    UpdateFields(true, true, true, true, true);
    InvalidateNewSwatch();
    // During a drag only the live pair goes out; the chosen colour waits for the release message
    // handled above.
    BuildLivePair();
    listening = false;
    BroadcastMessage(kPaneColorChanged, m_live);
    listening = true;
}

// Draws the frame first, then takes a copy of the colour through the settings and the active proof
// before filling the inside with it.
void ColorPickerDialog::DrawSwatch(wxControl* item, NDrawer* drawer, bool initial)
{
    jovADMDrawerSuite5 drawers;
    _t_ADMRect local{};
    sADMItem.GetLocalRect(item, &local);
    {
        const GlobalsADMItem globals;
        drawers.SetRGBColor(drawer, GetPanelColor(11));
    }
    const int32_t right = local.right - 1, bottom = local.bottom - 1;
    auto line = [&](int32_t h0, int32_t v0, int32_t h1, int32_t v1) {
        const _t_ADMPoint from{h0, v0}, to{h1, v1};
        drawers.DrawLine(drawer, &from, &to, 1.0f, 0);
    };
    line(local.left, local.top, local.left, bottom);
    line(right, local.top, right, bottom);
    // The new swatch draws only its top edge and the initial one only its bottom edge. The fill
    // leaves out exactly those lines, so the overlapping pair looks like one box.
    line(local.left, initial ? bottom : local.top, right, initial ? bottom : local.top);
    const Rect16 inside{static_cast<int16_t>(initial ? local.top : local.top + 1),
                        static_cast<int16_t>(local.left + 1),
                        static_cast<int16_t>(initial ? bottom : local.bottom), static_cast<int16_t>(right)};

    float colour[4];
    int16_t space = initial ? m_initialSpace : m_resultSpace;
    // A copy, because the conversions below serve the display only and must not alter the stored
    // colour.
    std::memcpy(colour, initial ? m_initialColor : m_resultColor, sizeof colour);
    const char* profile = initial ? (space == 1 ? "" : ProfileOf(space)) : m_resultProfile;
    // HSB is turned into RGB first, so that the later steps start from a space with a profile.
    if (space == 1) {
        ConvertColor(colour, 1, 0, "", m_rgbProfile, m_intent, m_flag);
        space = 0;
        profile = m_rgbProfile;
    }
    // Declared outside the block because profile may point into it until the final draw call.
    char settingsProfile[kProfileLength + 1] = {};
    if (m_settings) {
        m_settings->GetName(settingsProfile, sizeof settingsProfile);
        const int16_t target = m_settings->GetColorSpace();
        ConvertColor(colour, space, target, profile, settingsProfile, m_intent, m_flag);
        space = target;
        profile = settingsProfile;
    }
    char proofProfile[kProfileLength + 1] = {};
    if (m_proofing && m_proofing->GetActive()) {
        m_proofing->GetName(proofProfile, sizeof proofProfile);
        // With proofing active the colour is converted to Lab with the proof settings applied,
        // then drawn as Lab with the generic profile.
        ColorConversionArgs args(space, 3);
        args.m_sourceProfile = profile;
        args.m_destinationProfile = kGenericLab;
        args.m_intent = static_cast<int16_t>(m_proofing->GetRenderingIntent());
        args.m_blackPoint = m_proofing->GetBlackPointCompensation();
        args.m_proofProfile = proofProfile;
        args.m_paperWhite = m_proofing->GetWhitePaper();
        args.m_blackInk = m_proofing->GetBlackInk();
        args.m_proofActive = 1;
        args.m_gamutWarning = static_cast<int8_t>(m_proofing->GetShowGamut());
        args.m_gamutColor = m_proofing->GetGamutColorBytes();
        StConvertColorFloat(colour, args);
        space = 3;
        profile = kGenericLab;
    }
    uint8_t bytes[4] = {};
    ColorFloatToBytes(colour, bytes, space);
    StDrawColor(bytes, space, inside, drawers.GetPortRef(drawer), profile);
}

void ColorPickerDialog::DrawNewSwatch(wxControl* item, NDrawer* drawer)
{
    // Without custom data there is no dialog to ask, and nothing is drawn.
    if (auto* self = static_cast<ColorPickerDialog*>(sADMItem.GetCustomData(item)))
        self->DrawSwatch(item, drawer, false);
}

void ColorPickerDialog::DrawInitialSwatch(wxControl* item, NDrawer* drawer)
{
    if (auto* self = static_cast<ColorPickerDialog*>(sADMItem.GetCustomData(item)))
        self->DrawSwatch(item, drawer, true);
}

int ColorPickerDialog::TrackNewSwatch(wxControl* item, jovADMTracker* tracker)
{
    // Only the button release gets the toolkit's default handling; other actions are answered with
    // 1.
    if (jovADMTrackerSuite().GetAction(tracker) == kADMButtonUpAction)
        return sADMItem.DefaultTrack(item, tracker);
    return 1;
}

int ColorPickerDialog::TrackInitialSwatch(wxControl* item, jovADMTracker* tracker)
{
    auto* self = static_cast<ColorPickerDialog*>(sADMItem.GetCustomData(item));
    if (self && jovADMTrackerSuite().GetAction(tracker) == kADMButtonDownAction) {
        // Pressing the initial swatch goes back to the starting colour. The result space is
        // restored first, so that the broadcast in ShowNewColor already describes the colour in
        // its original space.
        self->SetResultSpace(self->m_initialSpace);
        float initial[4];
        std::memcpy(initial, self->m_initialColor, sizeof initial);
        self->SetColor(initial, self->m_initialSpace);
        self->ShowNewColor();
    }
    return sADMItem.DefaultTrack(item, tracker);
}

void ColorPickerDialog::StartDevicePolling()
{
    // An existing timer makes a second call do nothing, so starts and stops of the instrument's
    // polling stay paired.
    if (m_timer || !m_dialog)
        return;
    StSpectrometerStartPolling();
    m_timer = sADMDialog.CreateTimer(m_dialog, 500, 0, &DevicePollingProc, nullptr, 0);
}

void ColorPickerDialog::StopDevicePolling()
{
    // Does nothing without a timer, so OnDestroy may call it even when a failure has already
    // stopped the polling.
    if (!m_timer)
        return;
    sADMDialog.AbortTimer(m_dialog, m_timer);
    m_timer = nullptr;
    StSpectrometerStopPolling();
}

int ColorPickerDialog::DevicePollingProc(wxDialog* dialog, wxTimer*)
{
    auto* self = static_cast<ColorPickerDialog*>(sADMItem.GetCustomData(Item(dialog, kReadItem)));
    // The measuring dialogs own the instrument while one is open.
    if (!self || IsSpectrometerDialogOpen() || self->m_pollingBusy)
        return 1;
    // Keeps a further timer tick from starting a second reading while this one is still running.
    self->m_pollingBusy = true;
    try {
        if (StSpectrometerPoll() != 0)
            self->ReadDeviceColor(true);
    } catch (...) {
        // The failure is reported here and polling ends, so the exception does not leave the timer
        // callback and the same report is not repeated at every tick.
        tvrk::TellCurrentFailure("ColorPickerDialog::DevicePollingProc");
        self->StopDevicePolling();
    }
    self->m_pollingBusy = false;
    return 1;
}

void ColorPickerDialog::ReadDeviceColor(bool fromInstrument)
{
    SPPlugin* plugin = m_dialog ? sADMDialog.GetPluginRef(m_dialog) : nullptr;
    // An uncalibrated instrument is calibrated first. If that does not succeed, the method ends
    // with the colour unchanged.
    if (!StSpectrometerIsCalibrated(GetSpectrometerMeasuringMode(), 0)) {
        if (CalibrateSpectrometer(plugin) != 0)
            return;
        // After a calibration the measurement goes ahead as one that the instrument did not start.
        fromInstrument = false;
    }
    int32_t parameter = 1;
    // Restores the default, since a failed query may have left something else in the variable.
    if (StSpectrometerGetParameter(4, &parameter) != 0)
        parameter = 1;
    float lab[4] = {};
    if (MeasureSpotColors(plugin, lab, 32, 1, 3, parameter, fromInstrument) != 0)
        return;
    // A measurement makes Lab the result space, in the caller's variable too. This has to come
    // before ShowNewColor broadcasts the result.
    SetResultSpace(3);
    SetColor(lab, 3);
    ShowNewColor();
}

void ColorPickerDialog::OnDestroy()
{
    // Polling stops first, so no timer tick can reach the dialog while its panes are being
    // deleted.
    StopDevicePolling();
    delete m_spectrum;
    m_spectrum = nullptr;
    delete m_slider;
    m_slider = nullptr;
    for (auto*& pane : m_buttons) {
        delete pane;
        pane = nullptr;
    }
    for (auto*& pane : m_radios) {
        delete pane;
        pane = nullptr;
    }
    // Stores the bounds under the key that Init restores them from; the dialog must still exist at
    // this point.
    SaveDialogBounds(m_dialog, kPlaceKey);
}
