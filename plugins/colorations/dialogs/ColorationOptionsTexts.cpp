/*
 * Builds the display strings for a coloration's colour space and for its proofing set-up from the
 * string values in their records. Missing values get a defined reading: an empty profile name
 * leads to the working profile, a missing flag counts as set, and an unusable intent falls back to
 * a default. The proofing texts rest on EffectiveProofingIntent, which settles the intent and on
 * request fills in the profile text in the same pass. Nothing is written back to the coloration.
 */
#include "plugins/colorations/dialogs/ColorationOptionsTexts.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/panes/PaneText.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"

namespace {

constexpr int32_t kRGBText = 16100, kCMYKText = 16101, kLabText = 16102;
constexpr int32_t kRGBSpotText = 16235, kCMYKSpotText = 16236;
constexpr int32_t kWorkingProfileText = 16205;
constexpr int32_t kFirstIntentText = 17055;
constexpr int32_t kBlackInkText = 17199, kWhitePaperText = 17200, kCompensationText = 17201,
                  kWithText = 17202, kNoSimulationText = 17203;

std::string Utf8(const NString& text)
{
    return text.GetStdString(NString::kEncodingUTF8);
}

std::string Value(const NColorBaseXML& record, const char* key)
{
    NString text;
    // A missing key and an empty value both come out as an empty string, so callers need only one
    // test for "no name".
    return record.GetString(key, text) ? Utf8(text) : std::string();
}

// "N" is 0, "Y" 1 and a missing flag 255: anything but "N" counts as set.
bool FlagSet(const NColorBaseXML& record, const char* key)
{
    NString text;
    if (!record.GetString(key, text))
        return true;
    return Utf8(text) != "N";
}

int16_t ColorTypeOf(const NProfile& profile)
{
    return static_cast<int16_t>(SpaceToColorMode(profile.GetSpace()));
}

} // namespace

ColorationSpaceTexts MakeColorationSpaceTexts(SPPlugin* plugin, NColoration& coloration)
{
    ColorationSpaceTexts texts;
    NProfile& profile = coloration.GetProfile();
    const int16_t type = ColorTypeOf(profile);
    if (coloration.GetInkSetting().HasName()) {
        // A named ink set decides both texts and the profile's name is not read; any type but 0
        // and 2, Lab (3) included, leaves the space empty here.
        if (type == 0 || type == 2)
            texts.space = GetPluginString(plugin, type == 0 ? kRGBSpotText : kCMYKSpotText);
        texts.name = Value(coloration.GetInkSetting(), "Name");
        return texts;
    }
    if (type == 0 || type == 2 || type == 3)
        texts.space = GetPluginString(plugin, type == 0 ? kRGBText : type == 2 ? kCMYKText : kLabText);
    texts.name = Value(profile, "ProfileName");
    if (texts.name.empty()) {
        NString working;
        GetWorkingProfileName(type, working);
        texts.name = GetPluginString(plugin, kWorkingProfileText) + " (" + Utf8(working) + ")";
    }
    return texts;
}

int32_t EffectiveProofingIntent(NColoration& coloration, std::string* prooferText, SPPlugin* plugin)
{
    NProfile& profile = coloration.GetProfile();
    NProofing& proofing = coloration.GetProofing();
    const int16_t type = ColorTypeOf(profile);
    NString colorationName;
    ResolveProfileName(NString(Value(profile, "ProfileName")), type, colorationName);

    NString prooferName(Value(proofing, "ProfileName"));
    // Starts as the coloration's own type, which stays in force when the proofer has no profile
    // name or its profile is not found in the list.
    int16_t prooferType = type;
    if (Utf8(prooferName).empty()) {
        ResolveProfileName(prooferName, type, prooferName);
        if (prooferText)
            *prooferText = GetPluginString(plugin, kWorkingProfileText);
    } else {
        if (prooferText)
            *prooferText = Utf8(prooferName);
        TProfileEntry entry;
        if (FindProfileInfo(prooferName, entry, false, kProfileListAll))
            prooferType = entry.m_space;
    }

    int32_t intent = NProfile::IntentFromString(Value(proofing, "Intent"));
    // The recorded intent wins when it lies in 0 to 3; otherwise the default for the two profiles
    // is taken, and 0 if that is out of range too. Callers can therefore use the result as an
    // offset without a check.
    if (intent < 0 || intent > 3)
        intent = GetDefaultRenderingIntent(colorationName, type, prooferName, prooferType);
    if (intent < 0 || intent > 3)
        intent = 0;
    return intent;
}

ColorationProofingTexts MakeColorationProofingTexts(SPPlugin* plugin, NColoration& coloration)
{
    ColorationProofingTexts texts;
    NProofing& proofing = coloration.GetProofing();
    const int32_t intent = EffectiveProofingIntent(coloration, &texts.profile, plugin);
    // The four intent texts follow each other, so intent 2 takes text 17057.
    texts.intent = GetPluginString(plugin, kFirstIntentText + intent);
    if (FlagSet(proofing, "BlackPoint"))
        texts.intent +=
            " " + GetPluginString(plugin, kWithText) + " " + GetPluginString(plugin, kCompensationText);

    // With both flags missing, both count as set and the text names black ink and white paper
    // together.
    const bool blackInk = FlagSet(proofing, "BlackInk");
    const bool whitePaper = FlagSet(proofing, "WhitePaper");
    if (blackInk && whitePaper)
        texts.simulation = GetPluginString(plugin, kBlackInkText) + " " + GetPluginString(plugin, kWithText) +
                           " " + GetPluginString(plugin, kWhitePaperText);
    else if (blackInk)
        texts.simulation = GetPluginString(plugin, kBlackInkText);
    else if (whitePaper)
        texts.simulation = GetPluginString(plugin, kWhitePaperText);
    else
        texts.simulation = GetPluginString(plugin, kNoSimulationText);
    // Unlike the flags above, a missing value counts as false here.
    texts.sameAsColoration = Value(proofing, "SameAsColorway") == "Y";
    return texts;
}
