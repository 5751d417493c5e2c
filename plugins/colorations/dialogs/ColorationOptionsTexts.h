#pragma once
// The texts the coloration options dialog shows for a coloration's colour set-up and its
// proofer set-up, ahead of the dialog: the space (with spot colours for an ink set) and
// the profile or ink-set name, the working profile named when the profile is empty; the
// proofing profile, the intent with black point compensation, and the simulation.

#include <cstdint>
#include <string>

class NColoration;
struct SPPlugin;

struct ColorationSpaceTexts
{
    std::string space; // empty for a space other than RGB, CMYK and Lab
    std::string name;
};

struct ColorationProofingTexts
{
    std::string profile;
    std::string intent;
    std::string simulation;
    bool sameAsColoration = false; // "SameAsColorway"
};

ColorationSpaceTexts MakeColorationSpaceTexts(SPPlugin* plugin, NColoration& coloration);
ColorationProofingTexts MakeColorationProofingTexts(SPPlugin* plugin, NColoration& coloration);
// The proofer set-up's intent (0 to 3): its "Intent", else the default intent from the
// coloration's profile to the proofer's (empty names: the working profiles); with
// prooferText, the proofer profile's text as the dialog shows it.
int32_t EffectiveProofingIntent(NColoration& coloration, std::string* prooferText = nullptr,
                                SPPlugin* plugin = nullptr);
