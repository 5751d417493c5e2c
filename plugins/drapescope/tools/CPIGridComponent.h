#pragma once
// The model-grid tool of the model view. Four modes, chosen by the tool bar's messages
// 17500 to 17503:
//   0 select: points (9 x 9 hit area) and grid lines (the segments between points,
//     rows first) are selected by a click, Shift adds, Control removes; a drag moves
//     the selected points;
//   1 move: a drag moves the whole grid; a click inside it opens the offset dialog;
//   2 rotate: a drag turns the grid about its centre (Shift: multiples of 45 degrees);
//     a click inside it opens the rotate dialog;
//   3 scale: a drag grows or shrinks the grid about its centre, the side the drag
//     starts on following the mouse (Shift: both axes by the same pixels); a click
//     inside it opens the scale dialog.
// Space leaves the event to the panning. The first change of a drag saves one undo state
// on the panel; at its end the tool broadcasts its message twice, with the bounds before
// and after (zoomed below zoom 1). Rotating with the mouse on the pivot keeps the last
// rotation, and an axis of zero extent is not scaled, so that every point stays finite.
//
// Heard: 17213 (the current panel), 17500 to 17503 (mode), 18042 (colour), 18100.
//
// Dialog thread only.

#include "framework/host/preview/CPIPreviewComponent.h"
#include "libs/adm/ADMRecords.h"
#include "libs/geometric/GridRecords.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CDrapescopePanel;
class CFGridSelection;
class wxWindow;
struct SPPlugin;

// The numeric dialogs a click opens: true when the user confirmed (the grid is then
// changed). The tools take them as functions so that a run without a display, and the
// tests, can answer them.
struct DrapescopeGridDialogs
{
    std::function<bool(SPPlugin*, CFGridSelection&, double resolution)> offset;
    std::function<bool(SPPlugin*, CFGridSelection&)> rotate;
    std::function<bool(SPPlugin*, CFGridSelection&, bool aboutCentre)> scale;
    std::function<bool(SPPlugin*, CDrapescopePanel&)> textureRotate;
};

class CPIGridComponent : public CPIPreviewComponent
{
public:
    enum Mode { kSelect = 0, kMove = 1, kRotate = 2, kScale = 3 };
    static constexpr int32_t kCurrentPanel = 17213;
    static constexpr int32_t kFirstMode = 17500;
    static constexpr int32_t kColorMessage = 18042;

    CPIGridComponent(SPPlugin* plugin, double resolution);
    ~CPIGridComponent() override;

    void SetColor(const _t_ADMRGBColor& color) { m_color = color; }
    void SetDialogs(DrapescopeGridDialogs dialogs) { m_dialogs = std::move(dialogs); }
    void SetCursorIDs(const int32_t ids[6]);
    virtual void ReplaceMessage(int32_t oldMessage, int32_t newMessage);
    int32_t GetMessage() const { return m_message; }
    int32_t GetMode() const { return m_mode; }
    CDrapescopePanel* GetPanel() const { return m_panel; }
    // The tip's text of the running rotate or scale drag.
    const std::string& TipText() const { return m_tipText; }
    // The cursor the last event asked for.
    const std::string& LastCursor() const { return m_cursor; }

    int16_t Draw(const VRect& visible, double zoom, int32_t viewId, NDrawer* drawer, void* extra1,
                 void* extra2) override;
    // extra1 is the window the tip belongs to (none: no tip window is shown).
    bool Track(VPoint scrollOrigin, double zoom, int32_t viewId, uint8_t& continueFlag, uint8_t& cursorFlag,
               jovADMTracker* tracker, void* extra1, void* extra2) override;
    void ListenToMessage(int32_t message, void* parameter) override;

protected:
    struct Event
    {
        VPoint origin{};
        double zoom = 1;
        int32_t viewId = -1;
        VPoint zoomed{};   // the pointer: item position plus origin
        VPoint position{}; // the pointer in image coordinates
        int32_t action = 0;
        int32_t option = 0; // 1 Shift, 2 Control, 0 neither
        bool doubleClick = false;
        jovADMTracker* tracker = nullptr;
        wxWindow* parent = nullptr;
        uint8_t* cursorFlag = nullptr;
    };
    virtual bool TrackSelect(const Event& e);
    virtual bool TrackMove(const Event& e);
    virtual bool TrackRotate(const Event& e);
    virtual bool TrackScale(const Event& e);
    // The grid the tool edits, and its bounds.
    virtual CFGridSelection* Grid() const;
    VRect GridBounds() const;
    // Zoomed below zoom 1, else as it is.
    static VRect Zoomed(const VRect& rect, double zoom);
    void Cursor(const Event& e, const char* name);
    // The mouse-down of a move, rotate or scale drag: tracking from the position, the
    // bounds and a copy of the grid as they are.
    void BeginDrag(const Event& e);
    void SaveUndoOnce();
    void BroadcastBounds(const VRect& before, const VRect& after);
    // A click without change inside the grid: the dialog, with its undo state dropped on
    // cancel; true when confirmed.
    bool ClickDialog(const Event& e, const std::function<bool()>& open);
    // The mouse-up of a move, rotate or scale drag: the click's dialog, or the news of a
    // change; true when the grid changed.
    bool EndDrag(const Event& e, const std::function<bool()>& dialog);
    // Whether the mouse-down lay inside the grid as shown.
    virtual bool DownInsideGrid() const;
    // The news of a finished change: the bounds before and after, and a final refresh.
    virtual void AnnounceChange(const Event& e);
    void OpenTip(const Event& e, const std::string& text);
    void ShowTip(const std::string& text);
    void CloseTip();

    SPPlugin* m_plugin;
    double m_resolution;
    DrapescopeGridDialogs m_dialogs;
    int32_t m_mode = kSelect;
    CDrapescopePanel* m_panel = nullptr;
    std::unique_ptr<CFGridSelection> m_startCopy;
    int32_t m_cursorIDs[6] = {};
    _t_ADMRGBColor m_color{0xFFFF, 0xFFFF, 0xFFFF};
    VRect m_startBounds{};
    VRect m_downBounds{};
    bool m_startAngleSet = false;
    std::string m_cursor;
    VPoint m_last{};
    VPoint m_down{};
    VPoint m_accumulated{};
    bool m_tracking = false;
    bool m_changed = false;
    bool m_dialogOpen = false;
    PointF m_half{};
    PointF m_centre{};
    double m_startAngle = 0;
    double m_rotation = 0;
    int32_t m_message = 18053;
    wxWindow* m_tip = nullptr;
    std::string m_tipText;
};
