#pragma once
// "Size" (dialog 16041) of the multicoloration page set-up: the part of the design each
// cell shows, given explicitly as an origin, a width and a height, each with its own unit,
// and a scale factor (1 to 100 %). Every typed value is broadcast at once as 16041 with
// the edited block; a unit change alone converts the edit's value into the new unit and
// broadcasts nothing.
//
// Origins convert at the source document's resolution, sizes at the output resolution;
// horizontal values take the source width and vertical values the source height as the
// repeats reference. The edits hold 0 (origins) or 1 pixel (sizes) up to the host's
// largest document side, expressed in each edit's unit.
//
// RunSampleSizeDialog is the opener's side: on any close but OK it puts the record's nine
// values back and asks the sheet to refresh.

#include "framework/panes/BaseADMDialog.h"
#include "libs/utilities/CBroadcaster.h"
#include "plugins/colorations/dialogs/MulticolorationSheetSettings.h"

#include <array>
#include <cstdint>
#include <functional>

class CListener;
class PopupPane;
class PushButtonPane;
struct SPPlugin;

inline constexpr int32_t kSampleSizeDialogID = 16041;
inline constexpr int32_t kSampleSizeMessage = 16041;
inline constexpr char kSampleSizePositionKey[] = "Interface.DialogPosition.Multicoloration.SamplesSize";
// The host's largest document side from version 8 on (30000 before).
inline constexpr int32_t kHostLargestDocumentSide = 300000;

// What the dialog edits, in the order of its message's parameter.
struct SheetSampleSizeBlock
{
    double sampleScale = 1;
    double outputResolution = 72; // pixels per inch
    double sampleOriginHPos = 0;
    double sampleOriginVPos = 0;
    double sampleWidthSize = 0;
    double sampleHeightSize = 0;
    int32_t sampleOriginHUnits = 3;
    int32_t sampleOriginVUnits = 3;
    int32_t sampleWidthUnits = 3;
    int32_t sampleHeightUnits = 3;

    bool operator==(const SheetSampleSizeBlock&) const = default;

    // The record's values, the resolution in pixels per inch.
    static SheetSampleSizeBlock Of(const MulticolorationSheetSettings& settings);
    // The nine edited values (never the resolution) into the record.
    void StoreInto(MulticolorationSheetSettings& settings) const;
};

class MulticolorationSampleSizeDialog : public BaseADMDialog, public CBroadcaster
{
public:
    enum Item : int32_t {
        kOk = 1,
        kCancel = 2,
        kOriginH = 3,
        kOriginV = 4,
        kWidth = 5,
        kHeight = 6,
        kFactor = 7,
        kOriginHUnit = 8,
        kOriginVUnit = 9,
        kWidthUnit = 10,
        kHeightUnit = 11,
        kFirstLabel = 12,
        kLastLabel = 16,
        kSeparator = 18,
    };

    MulticolorationSampleSizeDialog();
    ~MulticolorationSampleSizeDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    // 16041 with the block.
    virtual void BroadcastSize();

    // Set by the opener: the source document (pixels, truncated; pixels per inch), the
    // host's largest side and the edited values.
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    double sourceResolution = 72;
    int32_t largestSide = kHostLargestDocumentSide;
    SheetSampleSizeBlock block;

private:
    struct Field;
    const Field* FieldOf(int32_t id) const;
    double& ValueOf(const Field& field);
    int32_t& UnitOf(const Field& field);
    double ResolutionOf(const Field& field) const;
    double ReferenceOf(const Field& field) const;
    // The edit's limits in its current unit.
    void SetLimits(const Field& field);
    void DeletePanes();

    PushButtonPane* m_okPane = nullptr;
    PushButtonPane* m_cancelPane = nullptr;
    std::array<PopupPane*, 4> m_units{};
};

int32_t RunSampleSizeDialog(SPPlugin* plugin, MulticolorationSheetSettings& record, CListener* listener,
                            const std::function<void()>& refresh);
