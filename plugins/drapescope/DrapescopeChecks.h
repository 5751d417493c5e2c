#pragma once
// The stored model brought in line with the document as it is now: every panel's mask
// and shadows channel found again among the document's channels, a changed resolution
// or size answered by the two small alerts (rescale, scale or move the grids), and the
// name of the simulation document. Headless: the alerts are asked through
// ModelCheckDialogs, which the plug-in fills with its dialogs and the tests with answers.

#include "framework/host/docport/PSDocumentProperties.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDrapescopeData;
class CDrapescopePanel;

// The shadows index's two special values and their names.
inline constexpr int16_t kShadowsNoneIndex = -2;
inline constexpr int16_t kShadowsImageIndex = -1;
inline constexpr const char* kShadowsNoneName = "ShadowsNone";
inline constexpr const char* kShadowsImageName = "ShadowsImage";

// What the size alert answers: its result (1 OK) and the values the user left in it.
struct DrapescopeSizeAnswer
{
    int32_t result = 2;
    int32_t mode = 0; // 0 scale the grids, 1 move them
    double offsetH = 0, offsetV = 0;
    int32_t unitH = 0, unitV = 0; // 0 px, 1 pt, 2 in, 3 mm, 4 cm, 5 pica
};

struct ModelCheckDialogs
{
    // The resolution alert (dialog 16020): 1 OK, anything else leaves the model.
    std::function<int32_t()> resolution;
    // The size alert (dialog 16021), started from the answer's values.
    std::function<void(DrapescopeSizeAnswer&)> size;
};

// Fixes one panel's mask and shadows references against the document's channel names in
// document order (UTF-8, with or without a byte-order mark). A mask whose channel was
// renamed keeps the channel by its stored index and takes the new name.
void ResolvePanelChannelRefs(CDrapescopePanel& panel, const std::vector<std::string>& channelNames);

// Pixels at one resolution in pixels at another, through millimetres: round(px x to /
// from), halves away from zero. A resolution that is not a finite positive number, or a
// result past 32 bits, leaves the pixels as they are.
int32_t ConvertPixelsBetweenResolutions(int32_t px, double from, double to);

// A value of the size alert's popups from one unit to another at the resolution
// (codes 0 px, 1 pt, 2 in, 3 mm, 4 cm, 5 pica).
double ConvertSizeAlertValue(double value, int32_t fromUnit, int32_t toUnit, double resolution);

// Compare the model with the document record and change it as the user decides.
void CheckModelResolution(const ModelCheckDialogs& dialogs, CDrapescopeData& model,
                          const PSDocumentInfo& info);
void CheckModelSize(const ModelCheckDialogs& dialogs, CDrapescopeData& model, const PSDocumentInfo& info);

// A text as a document name: reserved characters made underscores, the extension
// dropped, at most 63 bytes, cut between characters.
std::string NormalisedDocumentName(const std::string& text);
// "DS-" and the title as a document name.
std::string MakeSimulationName(const std::string& title);
