#pragma once
// The zoomable, scrollable picture of a document in a dialog item, as a layer filter
// chain computes it. The pane keeps a view rectangle V in zoomed document coordinates
// (always inside the zoomed document, which is centred when smaller than the view area)
// and a zoom z; every change of either is announced (PreviewMessages.h) so that the scroll
// bars, zoom field and rulers follow. Requests received before Init (zoom, left, top)
// become its starting view.
//
// Pixels: the chain works at scale min(z, 1) on the visible part only; the swap drawer
// magnifies above zoom 1 and reuses what stays visible after a scroll. A request is made
// only when V, z or the content changed; it is rendered at once (immediate) or one tile
// per timer tick (deferred, the default), and painted from the pane's own image, so a
// paint never waits on the chain. A failing chain pull clears busy, stops the timer and
// leaves the request dirty, so the next paint asks again.
//
// Mouse: space + drag scrolls (hand), space + Ctrl zooms in (click or marquee), space +
// Alt zooms out; a right click shows the zoom menu; Ctrl and the plus or minus key step
// the zoom through the process-wide commander chain (the pane clicked last, or any when
// none was). Preview components (a CPIPreviewComponentCTNR) draw over the picture and
// see the mouse first.
//
// Dialog thread only; busy and drawing flags, no locks.

#include "framework/host/preview/CPIPreviewPane.h"
#include "framework/layout/CPILayerFilterDrawerSwapGW.h"
#include "framework/layout/LayerPreviewParams.h"
#include "framework/panes/ItemADMPane.h"
#include "libs/adm/ADMRecords.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/utilities/CCommander.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <memory>

class CPILayerFilterCTNR;
class CPIPixelDisplay;
class CPIPreviewComponentCTNR;
class wxTimer;

class PreviewPane : public ItemADMPane, public CCommander, public CPIPreviewPane
{
public:
    // The context menu's strings (positions 0 to 2, separator, 4 and 5).
    static constexpr int32_t kMenuFit = 17120;
    static constexpr int32_t kMenuActualPixels = 17121;
    static constexpr int32_t kMenuPrintSize = 17122;
    static constexpr int32_t kMenuZoomIn = 17123;
    static constexpr int32_t kMenuZoomOut = 17124;

    // What a step of the render works on: taken from the pane by UpdateLayerPreview.
    struct Request
    {
        VRect reducedDocument{};
        double reducedScale = 1.0;
        ChannelSelection viewData = EmptyChannelSelection();
        int32_t mode = -1;
        char profileName[256] = {};
        VRect source{};    // Q: reduced coordinates
        VRect view{};      // P: Q in zoomed coordinates
        VRect localArea{}; // the local view area
        bool changed = false;
        VRect visible{}; // V
        double zoom = 1.0;
    };

    // chain, colour drawer and tool are not owned; profileName may be null. The pane
    // registers as a client of the chain and leaves it when destroyed.
    PreviewPane(wxControl* item, const VRect& document, const ChannelSelection& viewData, int32_t displayMode,
                const char* profileName, int32_t documentWidth, int32_t documentHeight, double resolution,
                const ChannelSelection& tileState, CPIPixelDisplay* colourDrawer, CPILayerFilterCTNR* chain,
                CPIPreviewComponentCTNR* tool, void* userData);
    ~PreviewPane() override;

    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    ItemPane* Clone() override;
    void ResizeBy(int32_t dw, int32_t dh) override;
    void ListenToMessage(int32_t message, void* parameter) override;
    bool ObeyCommand(uint32_t command, void* parameter) override;
    wxControl* GetPreviewItem() const override;

    virtual void GetViewArea(_t_ADMRect& area);
    virtual void GetLocalViewArea(_t_ADMRect& area);
    virtual void GetImageOffset(_t_ADMPoint& point);
    virtual void GetImageOrigin(_t_ADMPoint& point);
    virtual void ClampView(VRect& rect, double zoom);
    virtual void DrawMarquee(NDrawer* drawer);
    virtual void DrawPreview(NDrawer* drawer);
    virtual bool IsBusy();
    virtual bool UpdateLayerPreview();
    virtual NDrawer* OpenWindowDrawer();
    virtual void CloseWindowDrawer();

    double GetZoom() const { return m_zoom; }
    int32_t GetViewLeft() const { return m_view.left; }
    int32_t GetViewTop() const { return m_view.top; }
    const VRect& GetView() const { return m_view; }
    int32_t GetClientID() const { return m_clientID; }
    void GetDocumentRect(VRect& rect) const { rect = m_document; }
    void GetViewDescription(ChannelSelection& record) const { record = m_viewData; }
    int32_t GetDisplayMode() const { return m_displayMode; }
    // The name when the buffer holds it with its zero, else an empty text.
    const char* GetProfileName(char* buffer, int32_t size) const;

    virtual void SetDocumentRect(const VRect& rect);
    virtual void SetViewDescription(const ChannelSelection& record);
    virtual void SetOverrideFlag(bool flag);
    virtual void SetDisplayMode(int32_t mode);
    virtual void SetProfileName(const char* name);
    double GetResolution() const { return m_resolution; }
    virtual void SetResolution(double value);
    int32_t GetDocumentWidth() const { return static_cast<int32_t>(m_documentWidth); }
    void SetDocumentWidth(int32_t width) { m_documentWidth = width; }
    int32_t GetDocumentHeight() const { return static_cast<int32_t>(m_documentHeight); }
    void SetDocumentHeight(int32_t height) { m_documentHeight = height; }
    void GetTileState(ChannelSelection& record) const { record = m_tileState; }
    int32_t GetTimerInterval() const { return m_interval; }
    void SetTimerInterval(int32_t milliseconds) { m_interval = milliseconds; }
    bool GetDeferred() const { return m_deferred; }
    void SetDeferred(bool deferred) { m_deferred = deferred; }
    CPIPixelDisplay* GetColourDrawer() const { return m_colourDrawer; }
    CPILayerFilterCTNR* GetChain() const { return m_chain; }
    CPIPreviewComponentCTNR* GetTool() const { return m_tool; }
    bool GetOverrideFlag() const { return m_override; }

    // The tile switch: while on, the outline of the repeat tile is drawn over the picture
    // at every repeat of it (the tile's grid over the whole view), each line pixel's red,
    // green and blue inverted so it shows on any picture. The tile is in document pixels,
    // the whole document until one is given; a change repaints the pane.
    bool GetDrawTile() const { return m_drawTile; }
    virtual void SetDrawTile(bool on);
    const VRect& GetRepeatTile() const { return m_repeatTile; }
    virtual void SetRepeatTile(const VRect& tile);
    virtual void DrawTileOutlines(NDrawer* drawer);

    virtual bool ScrollBy(int32_t dh, int32_t dv);
    // (h, v) item-local, or zoomed coordinates when documentPoint is set; the zoom is
    // taken as given (callers clamp it).
    virtual bool ZoomTo(int32_t h, int32_t v, double zoom, bool documentPoint);
    virtual void ShowContextMenu(const _t_ADMPoint& dialogPoint);
    virtual void UpdateScrollBars();
    void SetAnnounceOnInit(bool announce) { m_announceOnInit = announce; }
    bool GetAnnounceOnInit() const { return m_announceOnInit; }

    // What the render steps work with; for the owner's and the tests' eyes.
    bool IsDirty() const { return m_dirty; }
    bool HasTimer() const { return m_timer != nullptr; }
    bool IsRequestPending() const { return m_requestPending; }
    const Request& GetRequest() const { return m_request; }
    const _t_ADMRect& GetMarquee() const { return m_marquee; }
    CPILayerFilterDrawerSwapGW* GetSwapDrawer() const { return m_swap.get(); }
    NOffscreen* GetPaneImage() const { return m_image; }

    // The timer procedures (the pane is the item's custom data); non-zero keeps the timer.
    static int ImmediateStepProc(wxControl* item, wxTimer* timer);
    static int DeferredStepProc(wxControl* item, wxTimer* timer);
    // The pane last pressed with the left button, or null.
    static PreviewPane* GetCurrentPreview();

    // Fit zoom of a document into an area: min of the two ratios cut to four decimals
    // (rounded down), then into the zoom limits; 1 for a document without width or height.
    static double FitZoom(double areaWidth, double areaHeight, double documentWidth, double documentHeight);
    // The default view description for a chain's colour-space code (mode -1 and no
    // channels for an unknown code).
    static ChannelSelection DefaultViewData(int32_t colorSpace);

private:
    enum class Mode { None, Hand, ZoomIn, ZoomOut };

    int32_t ImmediateStep();
    int32_t DeferredStep();
    // A failing pull: the step ends, the timer stops and the next paint asks again.
    int32_t PullFailed();
    // The chain pull of the working request; its code.
    int16_t PullWorking();
    void TakeRenderedState();
    LayerPreviewParams ParamsOf(const Request& request) const;
    VRect ZoomedDocument(double zoom) const;
    void RecomputeReduced();
    void RecreateImage();
    int32_t AreaWidth();
    int32_t AreaHeight();
    // The local view area shifted into zoomed coordinates.
    VRect VisibleRect();
    void ZoomToNext(bool in, int32_t h, int32_t v);
    void SetModeCursor(Mode mode);
    void InvalidateMarqueeChange();

    bool m_initPending = true;
    int32_t m_pendingLeft = -1;
    int32_t m_pendingTop = -1;
    double m_pendingZoom = 0;
    bool m_announceOnInit = true;
    // The preview whose first view is going out to its own followers only, or null.
    static inline const PreviewPane* s_followersOnly = nullptr;
    NOffscreen* m_image = nullptr;
    CPIPixelDisplay* m_colourDrawer;
    CPILayerFilterCTNR* m_chain;
    CPIPreviewComponentCTNR* m_tool;
    int32_t m_clientID = -1;
    std::unique_ptr<CPILayerFilterDrawerSwapGW> m_swap;
    VRect m_document;
    ChannelSelection m_viewData;
    int32_t m_displayMode;
    char m_profileName[256] = {};
    bool m_override = false;
    double m_documentWidth;
    double m_documentHeight;
    double m_resolution;
    ChannelSelection m_tileState;
    bool m_drawTile = false;
    VRect m_repeatTile{};
    VRect m_view{};
    double m_zoom = 1.0;
    int32_t m_marginTop = 1;
    int32_t m_marginLeft = 1;
    int32_t m_marginBottom = 1;
    int32_t m_marginRight = 1;
    _t_ADMPoint m_anchor{};
    _t_ADMPoint m_lastPoint{};
    _t_ADMRect m_marquee{};
    _t_ADMRect m_drawnMarquee{};
    bool m_dirty = true;
    VRect m_reducedDocument{};
    double m_reducedScale = 1.0;
    bool m_deferred = true;
    int32_t m_interval = 0;
    Request m_request;
    Request m_working;
    bool m_requestPending = false;
    wxTimer* m_timer = nullptr;
    bool m_busy = false;
    VRect m_renderedView{};
    double m_renderedZoom = 0;
    VRect m_renderedP{};
    Request m_rendered;
    WXWidget m_window = nullptr;
    cairo_t* m_windowPort = nullptr;
    NDrawer* m_windowDrawer = nullptr;
    bool m_drawing = false;
    double m_screenResolution = 96.0;
};
