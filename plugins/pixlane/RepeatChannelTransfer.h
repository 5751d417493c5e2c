#pragma once
// One repeat transfer of Pixlane: a source region ('From') of channels, cached in a
// scratch port of the document's depth (its content rolled by the repeat's wrap
// offsets), written repeatedly over the repeat area ('T   ') into destination channels
// at (offset + step - area's top-left), tile by tile through the channel pixel service.
//
// Channel results: 0, the first host status of the channel's work (its transfer ends
// there), or -128 when the abort test answered cancel after a step. The scratch port is
// disposed with the object.

#include "framework/host/tiles/CPSChannelProcs.h"
#include "libs/geometric/CRepeater.h"
#include "libs/rapport/VRapport.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/psapi/PSSuites.h"

#include <cstdint>

class CImageComposition;

class RepeatChannelTransfer
{
public:
    enum class Kind {
        Copy,       // the repeated pieces replace the destination's pixels
        Max,        // the greater of the repeated piece and the destination wins
        Blend,      // the piece over the destination through the composition
        MaskedBlend // as Blend, the piece's coverage read from the mask port
    };

    // record: the repeat (tile = from, wrap offsets at originV/originH); gaps between
    // tiles; walkOrder < 0 keeps the repeater's. Throws (NException) when the scratch
    // port cannot be made.
    RepeatChannelTransfer(const PSChannelPortsSuite3& ports, const PSUIHooksSuite1& hooks,
                          const VRapport& record, int16_t gapV, int16_t gapH, int32_t walkOrder,
                          const VRect& from, const VRect& to, VPoint offset, int32_t depth);
    ~RepeatChannelTransfer();
    RepeatChannelTransfer(const RepeatChannelTransfer&) = delete;
    RepeatChannelTransfer& operator=(const RepeatChannelTransfer&) = delete;

    // A rectangle of a repeated tile cut where its content, rolled by (shiftV, shiftH)
    // modulo the tile (th x tw at 0, 0), wraps: piece i reads source[i] (inside the tile)
    // and lands at rect's top-left + place[i]. Answers the number of pieces (at most 4).
    struct Piece
    {
        VRect source;
        VPoint place; // v, h from the rectangle's top-left
    };
    static int32_t RollPieces(const VRect& rect, int32_t shiftV, int32_t shiftH, int32_t th, int32_t tw,
                              Piece pieces[4]);

    // Caches source's 'From', fills the destination over (0, 0, area height, area width)
    // with value when fill is set (on the host's scale at 16 bits), then walks the repeat.
    // Blend and MaskedBlend compose through composition (the destination is the lower
    // source, the piece the upper) with the mask port given to SetMask. Sources apart
    // (SetSourcesApart) that need no rolling and have the document's depth are read where
    // they lie: their cache would be a copy of them.
    int16_t Channel(PIChannelPort source, PIChannelPort destination, Kind kind, bool fill, uint8_t value,
                    CImageComposition* composition = nullptr);
    void SetMask(PIChannelPort mask) { m_mask = mask; }
    // The sources given to Channel are channels of their own, never the destination's
    // storage (the caller's ports): a whole tile placed once is then copied straight
    // from the source, without the scratch port.
    void SetSourcesApart(bool apart) { m_sourcesApart = apart; }
    PIChannelPort Mask() const { return m_mask; }

    // A mask over 'From' made here, at the document's depth: full (255, or 32768 at 16
    // bits) where any of the channels differs from its fill value (on the same scale as
    // the gaps' fill), 0 where all of them equal theirs (the background showing through). Throws
    // (NException) when the port cannot be made; answers the first channel error.
    int16_t BuildColorMask(const PIChannelPort* channels, const uint8_t* fills, int32_t count);

private:
    int16_t Cache(PIChannelPort source);
    // Whether the repeat places the whole unrolled tile once over the area (then kept in
    // m_single): a copy then goes from the source to the destination without the
    // scratch port.
    bool SinglePlacement();
    int16_t CopyOnce(PIChannelPort source, PIChannelPort destination, bool fill, uint8_t value);
    // The tile at (h, v) of the destination, a row of the destination's tiles a task on
    // the band threads; the first failing band's code, in band order.
    int16_t CopyInBands(PIChannelPort source, PIChannelPort destination, int32_t h, int32_t v);
    int16_t Fill(PIChannelPort destination, uint8_t value, const VRect& area);

    const PSChannelPortsSuite3& m_ports;
    const PSUIHooksSuite1& m_hooks;
    CNewDataController m_controller;
    CRepeater m_repeater;
    VRect m_from;
    VRect m_to;
    VPoint m_offset;
    int32_t m_wrapV;
    int32_t m_wrapH;
    PIChannelPort m_scratch = nullptr;
    PIChannelPort m_mask = nullptr;
    PIChannelPort m_maskScratch = nullptr; // owned when BuildColorMask made it
    VRect m_single{};
    bool m_sourcesApart = false;
    int32_t m_depth = 8;
};
