#pragma once
// The printout button of a library view's toolbar: it follows the view's swatch grid (the
// record set of 17435, the presentation of 17438 and the filler of 17439, all borrowed)
// and, when clicked, opens the printout page set-up on them instead of broadcasting its
// click. It is enabled exactly while the grid has a record set; a presentation or a filler
// alone does not enable it.

#include "framework/panes/PicturePushButtonPane.h"

#include <cstdint>
#include <functional>

class CLayout;
class CLayoutFillFromVDB;
class CVDBMarked;
struct SPPlugin;

class ColorLibraryPlayBtnPane : public PicturePushButtonPane
{
public:
    // What the click opens, given the view's library; run modal and gone when it returns.
    using Opener = std::function<void(CVDBMarked* records, CLayout* presentation, CLayoutFillFromVDB* filler,
                                      SPPlugin* plugin)>;

    ColorLibraryPlayBtnPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                            int32_t disabledPicture, void* userData);
    ~ColorLibraryPlayBtnPane() override;

    ItemPane* Clone() override;
    void ListenToMessage(int32_t message, void* parameter) override;
    // The click: opens the printout on the library the button follows.
    void Broadcast() override;

    // Every printout button of the process opens this instead of the printout dialog
    // (none: the dialog).
    static void SetOpener(Opener opener);

    CVDBMarked* Records() const { return m_records; }
    CLayout* Presentation() const { return m_presentation; }
    CLayoutFillFromVDB* Filler() const { return m_filler; }

private:
    CVDBMarked* m_records = nullptr;
    CLayout* m_presentation = nullptr;
    CLayoutFillFromVDB* m_filler = nullptr;
};
