#pragma once
// The ink read-out under the separation lists: for the pixel under the separated
// preview's eyedropper it shows the strongest and the total ink of the enabled
// separation items ("strongest / total%", FormatInkReadout), drawn by a layout field
// into the pane's offscreen. Its context menu sets the sample size of every eyedropper
// of the dialog (broadcast as 18330).

#include "framework/panes/ItemADMPane.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CLayoutFieldItem;
class CSeparation;

class SeparationTextGrayPane : public ItemADMPane
{
public:
    // One byte per separated channel, as many as a separation has items at most.
    static constexpr int32_t kMaxChannels = 224;

    // The separation (its items, in list order) is borrowed and must outlive the pane.
    SeparationTextGrayPane(wxControl* item, CSeparation* separation);
    ~SeparationTextGrayPane() override;

    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    // A right-button release opens the sample-size menu; the default tracking follows.
    bool Track(jovADMTracker* tracker) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    // The text shown: "strongest / total%" of the last sample over the enabled items.
    virtual std::string FormatText() const;
    // 1, 3, 5 or 10 pixels a side; the dialog passes the stored preference at start.
    virtual void SetSampleSize(int32_t size);
    int32_t GetSampleSize() const { return m_sampleSize; }
    // The text the field draws, without the mark the field keeps.
    std::string GetShownText() const;

    // The sample-size menu: entries 0 to 3 are 1x1, 3x3, 5x5 and 10x10. The entry of a
    // size (a size outside the list checks the first) and the size of a chosen entry
    // (anything but 1, 2 or 3 gives 1).
    static int32_t EntryOfSize(int32_t size);
    static int32_t SizeOfEntry(int32_t entry);

private:
    // Recomputes the text from the channels and the items' enabled state and redraws.
    void Recompute();
    void ShowSizeMenu(int32_t h, int32_t v);

    std::array<uint8_t, kMaxChannels> m_channels;
    int32_t m_channelCount = 0;
    CSeparation* m_separation;
    std::unique_ptr<CLayoutFieldItem> m_field;
    bool m_firstDraw = true;
    int32_t m_sampleSize = 1;
};
