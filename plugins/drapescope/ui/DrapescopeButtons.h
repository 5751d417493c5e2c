#pragma once
// The picture buttons of the 3D preview's main dialog:
//   PreviewButtonPane: a button that shows an image fitted into it (or a caption), and
//     tells 18056 with its image when clicked;
//   PictureRadioButtonPane: a picture button that stays pressed once chosen; it tells
//     its message (18150 unless renumbered) when pressed and follows 18037 with a byte.

#include "framework/panes/ItemADMPane.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/psapi/PSSuites.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CPILayerPort;
class CStDraw;

// The size at which an image of imageWidth x imageHeight is shown in a rectangle of
// width x height: scaled by the width ratio when the image is wider than tall, else by
// the height ratio; a factor above 10 shows a small image at its own size.
void FitPreviewImage(int32_t width, int32_t height, int32_t imageWidth, int32_t imageHeight,
                     int32_t& shownWidth, int32_t& shownHeight);

class PreviewButtonPane : public ItemADMPane
{
public:
    static constexpr int32_t kClicked = 18056;
    static constexpr int32_t kBorderInset = 2;
    static constexpr size_t kCaptionBytes = 255;
    static constexpr size_t kLabelBytes = 64;

    // Throws the result code 'Parm' without the host's channel-ports suite. The colour
    // drawer stays the caller's (null draws no image).
    PreviewButtonPane(wxControl* item, const PSChannelPortsSuite3* suite, CStDraw* drawer, bool framed,
                      const char* caption);
    ~PreviewButtonPane() override;

    ItemPane* Clone() override;
    void Draw(NDrawer* drawer) override;
    void Notify(jovADMNotifier* notifier) override;
    virtual void Click();
    // The image (not owned; null clears) read at its shown size into the pane's own
    // pixels, with a label of up to 64 bytes; then the item is cleared and redrawn.
    virtual void SetImage(CPILayerPort* image, const char* label);

    CPILayerPort* GetImage() const { return m_image; }
    int32_t ShownWidth() const { return m_shownWidth; }
    int32_t ShownHeight() const { return m_shownHeight; }
    const std::string& Label() const { return m_label; }
    // Where the image is drawn in the item's local rectangle (empty without an image).
    VRect ImageRect() const;

protected:
    // The item's local rectangle, inset by the border when framed.
    VRect InnerRect() const;
    const PSChannelPortsSuite3* m_suite;
    CStDraw* m_drawer;
    bool m_framed;
    std::string m_caption;

private:
    bool ReadShown();

    CNewDataController m_controller;
    CPILayerPort* m_image = nullptr;
    int32_t m_shownWidth = 0;
    int32_t m_shownHeight = 0;
    std::string m_label;
    bool m_clear = false;
    std::vector<uint8_t> m_pixels;
    int16_t m_mode = 3;
};

class PictureRadioButtonPane : public ItemADMPane
{
public:
    PictureRadioButtonPane(wxControl* item, int32_t normalPicture, int32_t selectedPicture,
                           int32_t disabledPicture, bool framed, bool selected, bool enabled);
    ~PictureRadioButtonPane() override;

    ItemPane* Clone() override;
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    void Notify(jovADMNotifier* notifier) override;
    // 18037 with a byte: selected or not.
    void ListenToMessage(int32_t message, void* parameter) override;
    virtual void ReplaceMessage(int32_t oldMessage, int32_t newMessage);

    bool IsSelected() const { return m_selected; }
    int32_t Message() const { return m_message; }
    // The picture the state shows: disabled, selected or normal.
    int32_t ShownPicture() const;
    // A mouse-down as the tracker gives it: selects an unselected button and tells its
    // message.
    void Press();

private:
    int32_t m_normal, m_selectedPicture, m_disabled;
    bool m_framed;
    bool m_selected;
    bool m_initialEnabled;
    bool m_firstDraw = true;
    int32_t m_message = kPaneClicked;
};
