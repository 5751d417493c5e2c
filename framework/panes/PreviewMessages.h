#pragma once
// The messages of the document preview and its companions (scroll bars, zoom field,
// rulers). The param points to the value: a double for zooms and resolutions, a
// 32-bit value for positions, a VRect (top, left, bottom, right) for rectangles.

#include <cstdint>

constexpr int32_t kPreviewZoom = 18001;          // double zoom: set (to the preview) and announced (by it)
constexpr int32_t kPreviewFit = 18002;           // none
constexpr int32_t kPreviewActualPixels = 18003;  // none
constexpr int32_t kPreviewPrintSize = 18004;     // none
constexpr int32_t kPreviewZoomIn = 18005;        // none
constexpr int32_t kPreviewZoomOut = 18006;       // none
constexpr int32_t kPreviewDocumentRect = 18007;  // VRect
constexpr int32_t kPreviewViewData = 18008;      // 176-byte view description
constexpr int32_t kPreviewDisplayMode = 18009;   // int32
constexpr int32_t kPreviewProfileName = 18010;   // zero-terminated text
constexpr int32_t kPreviewCentreH = 18011;       // int32 h in zoomed document pixels
constexpr int32_t kPreviewCentreV = 18012;       // int32 v
constexpr int32_t kPreviewDocumentWidth = 18013; // int32
constexpr int32_t kPreviewDocumentHeight = 18014;
constexpr int32_t kPreviewScrollH = 18020; // int32: the horizontal bar's value (view left)
constexpr int32_t kPreviewScrollV = 18021; // int32: the vertical bar's value (view top)
constexpr int32_t kPreviewMinimumH = 18022;
constexpr int32_t kPreviewMinimumV = 18023;
constexpr int32_t kPreviewMaximumH = 18024;
constexpr int32_t kPreviewMaximumV = 18025;
constexpr int32_t kPreviewPageH = 18026;
constexpr int32_t kPreviewPageV = 18027;
constexpr int32_t kPreviewStepH = 18028;
constexpr int32_t kPreviewStepV = 18029;
constexpr int32_t kPreviewViewRect = 18043;   // VRect: the view rectangle (announced, or a rectangle to show)
constexpr int32_t kPreviewResolution = 18080; // double pixels per inch
constexpr int32_t kPreviewRulerOffsetH = 18081; // int32
constexpr int32_t kPreviewRulerOffsetV = 18082; // int32
constexpr int32_t kPreviewDirty = 18100;        // byte
