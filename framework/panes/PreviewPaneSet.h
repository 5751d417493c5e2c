#pragma once
// The seven panes of a document preview (the preview, its two scroll bars, the zoom
// field, the two rulers and their origin box) as the preview groups build, wire and
// arrange them. Both PreviewSPRGroup and PreviewGroup hold one, so the panes are made,
// linked and given the rulers' band in one way.

#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <vector>

class CPILayerFilterCTNR;
class CPIPixelDisplay;
class CPIPreviewComponentCTNR;
class EditTextZoomPane;
class ItemPane;
class PreviewPane;
class RuleHPane;
class RuleVPane;
class RulesOriginPane;
class ScrollBarHPane;
class ScrollBarVPane;
class wxControl;

// The dialog items the seven panes are made over.
struct PreviewItems
{
    wxControl* preview;
    wxControl* scrollH;
    wxControl* scrollV;
    wxControl* zoom;
    wxControl* rulerH;
    wxControl* rulerV;
    wxControl* origin;
};

// What the preview pane is made with (PreviewPane's arguments); the rulers get the
// document's width and height, its resolution and rulerUnit.
struct PreviewArguments
{
    VRect document{};
    ChannelSelection viewData = EmptyChannelSelection();
    int32_t displayMode = 0;
    const char* profileName = nullptr;
    int32_t documentWidth = 0;
    int32_t documentHeight = 0;
    double resolution = 72.0;
    ChannelSelection tileState = EmptyChannelSelection();
    CPIPixelDisplay* colourDrawer = nullptr;
    int32_t rulerUnit = 0;
    CPILayerFilterCTNR* chain = nullptr;
    CPIPreviewComponentCTNR* tool = nullptr;
};

class PreviewPaneSet
{
public:
    // Makes the panes in the order preview, the two bars, zoom field, the two rulers and
    // the origin box. When one of them fails, those already made are deleted and the
    // exception goes on.
    static PreviewPaneSet Create(const PreviewItems& items, const PreviewArguments& arguments);

    // Deletes the panes present, in the order they are made.
    void DeleteAll();
    // The present panes, in the order they are made.
    std::vector<ItemPane*> All() const;

    // Reads the rulers' thickness (each ruler item's height or width less one) and links
    // the panes: the preview tells the zoom field, both bars and both rulers; the zoom
    // field and both bars tell the preview.
    void Link();

    // The rulers hide and the preview takes their band; nothing when they are hidden.
    void GiveRulerBandToPreview();
    // The preview gives the band back and the rulers show; nothing when they are shown.
    void TakeRulerBandFromPreview();

    PreviewPane* preview = nullptr;
    ScrollBarHPane* scrollH = nullptr;
    ScrollBarVPane* scrollV = nullptr;
    EditTextZoomPane* zoom = nullptr;
    RuleHPane* rulerH = nullptr;
    RuleVPane* rulerV = nullptr;
    RulesOriginPane* origin = nullptr;
    int32_t bandHeight = 0; // the horizontal ruler's height less one
    int32_t bandWidth = 0;  // the vertical ruler's width less one
    bool rulersShown = true;
};
