#pragma once
// Choosing a coloration channel's colour. The colour pickers are given what the channel
// shows: its colour brought to the coloration's profile, the coloration's profile and
// proofing settings (the picker shows and proofs the colour as the preview does), and,
// when the coloration's ink setting names an ink scheme of the process-wide folder, the
// scheme's ink table, its colour-engine configuration and the channel's ink levels
// scaled by the channel's opacity (the levels the preview prints). A new colour is
// written as the full colour of the channel (opacity 100 %), in the mode and profile the
// picker ended in; a colour in the coloration's own mode and profile carries no intent.
//
// ChannelChangeColor is the quick change the channel view runs on a Ctrl+double-click:
// the picker, or with Alt and a ready instrument a spot measurement as Lab. While the
// picker runs its live colours (18302) reach the channel at once and 17123 goes out
// with the coloration; a cancelled or failed choice puts the channel back as it was.

#include "libs/color/InkSchemeTable.h"
#include "libs/color/NInkLevels.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CListener;
class CProfileInfo;
class CProofingInfo;
class NColoration;
class NColorationItem;
struct ColorationChipSettings;
struct ColorSpec;
struct SPPlugin;

// One channel's colour as the pickers take it and give it back, with its context.
struct ChannelColorRequest
{
    float components[4] = {};
    int16_t mode = 0;
    std::string profileName;
    uint8_t hasLevels = 0;
    InkLevelTable levels{};
    // The coloration's colour settings and proofing (null without a coloration).
    CProfileInfo* colorSettings = nullptr;
    CProofingInfo* proofing = nullptr;
    // The ink scheme's table and engine (null and 0 without a scheme): version 1 a
    // separation recipe ("BaseConfig", "ExtraParams"), 2 a profile transform (the
    // scheme's folder joined with "Configuration" and with "Variables").
    const InkSchemeTable* inkTable = nullptr;
    int32_t configVersion = 0;
    int16_t inputMode = 0;
    std::string configText1, configText2;
};

// Holds what a request's context points at for one choice. The channel's gradient is
// first brought to the profile coloration's profile (the coloration itself when null),
// and the colour is read with that profile's name when it is of the colour's mode.
class ChannelColorContext
{
public:
    ChannelColorContext(NColoration* coloration, NColorationItem& channel, NColoration* profileColoration,
                        ChannelColorRequest& request);
    ~ChannelColorContext();
    ChannelColorContext(const ChannelColorContext&) = delete;
    ChannelColorContext& operator=(const ChannelColorContext&) = delete;

private:
    std::unique_ptr<ColorationChipSettings> m_settings;
    InkSchemeTable m_inks{};
};

// A colour record the pickers broadcast (18302) as a request's colour: the components
// by the record's form, its mode, its profile name (none when longer than 256 bytes) and,
// for the forms with ink levels, the levels; false for a record of no known form.
bool ChannelColorFromSpec(const ColorSpec& spec, ChannelColorRequest& out);
// The colour pickers on the request (PickChannelColor): 0 when a colour was accepted.
int16_t PickChannelColorRequest(ChannelColorRequest& request, CListener* listener);
// A spot measured as Lab into the request (the instrument switched to its first mode,
// or calibrated when that fails; measured at once only when switched and asked to):
// 0 when measured, else the calibration's or measurement's result.
int16_t MeasureChannelColor(SPPlugin* plugin, bool atOnceWhenReady, ChannelColorRequest& request);
// Writes the colour into the channel; false when it is the channel's own colour, mode,
// profile and levels (nothing changes then). The opacity is left to the caller.
bool ApplyChannelColor(NColoration& coloration, NColorationItem& channel, const float components[4],
                       int16_t mode, const std::string& profileName, const InkLevelTable* levels,
                       bool hasLevels);

class ChannelChangeColor : public CBroadcaster, public CListener
{
public:
    static constexpr int32_t kChanged = 17123, kPickedColorMessage = 18302;
    static constexpr int32_t kAltModifier = 0x80;

    ChannelChangeColor(NColoration* coloration, NColorationItem* channel);
    ~ChannelChangeColor() override;

    // 0 when the channel took a new colour (one undo step for the caller to keep), else
    // the picker's or the instrument's result (-128 for the picker's Cancel), with the
    // channel back as it was.
    virtual int32_t Run(SPPlugin* plugin, int32_t modifiers);
    virtual void BroadcastChange();
    void ListenToMessage(int32_t message, void* parameter) override;

    // The pickers and the measurement, replaceable for tests (the picker's live colours
    // go to the listener it is given).
    using Picker = std::function<int16_t(ChannelColorRequest& request, CListener* listener)>;
    using Measure = std::function<int16_t(SPPlugin* plugin, ChannelColorRequest& request)>;
    void SetPicker(Picker picker) { m_picker = std::move(picker); }
    void SetMeasure(Measure measure) { m_measure = std::move(measure); }
    // The picker of every change that was given none (null: the colour pickers), for a
    // run that scripts the user.
    static void SetProcessPicker(Picker picker);

    NColoration* coloration;
    NColorationItem* channel;

private:
    // A colour the channel takes: written at full opacity and announced when it changed.
    void Take(const float components[4], int16_t mode, const std::string& profileName,
              const InkLevelTable* levels, bool hasLevels);

    Picker m_picker;
    Measure m_measure;
};
