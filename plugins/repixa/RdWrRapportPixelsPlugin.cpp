/*
 * Moves channel pixels for a repeat tile on a caller's request: it either rolls the tile's content
 * round by an offset or brings parts lying outside the tile back into it. Run reads the request
 * into members first, and Move works from those only if the request was not refused. Pieces turns
 * the tile, its drop and the offset into pairs of source and destination rectangles, which Move
 * copies through a temporary port, channel by channel. The channels are picked by one name or by
 * five bit masks. Errors are handed to m_frame, and the answer is written last.
 */
#include "plugins/repixa/RdWrRapportPixelsPlugin.h"

#include "framework/host/ports/HelperKeys.h"

#include "framework/host/tiles/CPSChannelProcs.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/RepeatTileLayout.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace helper;

constexpr DescriptorEnumID kRollInTile = FourCC("RpNO");
constexpr DescriptorEnumID kBringBack = FourCC("RpYO");

// The five lists Repixa works on, with their mask keys, in the order of its walks.
struct List
{
    // The position in kLists is also the index into m_masks, so reordering the table changes the
    // order of the walk but keeps each key with its list.
    DescriptorKeyID key;
    ReadChannelDesc* ReadImageDocumentDesc::*list;
};
constexpr List kLists[5] = {
    {FourCC("CMCm"), &ReadImageDocumentDesc::targetCompositeChannels},
    {FourCC("CMLM"), &ReadImageDocumentDesc::targetLayerMask},
    {FourCC("CMTr"), &ReadImageDocumentDesc::targetTransparency},
    {FourCC("CMAC"), &ReadImageDocumentDesc::alphaChannels},
    {FourCC("CMSl"), &ReadImageDocumentDesc::selection},
};

VRect Moved(const VRect& r, int32_t v, int32_t h)
{
    return VRect{r.top + v, r.left + h, r.bottom + v, r.right + h};
}

// Rectangles that do not meet give one whose edges are reversed, so ask Empty before using the
// result.
VRect Intersection(const VRect& a, const VRect& b)
{
    return VRect{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                 std::min(a.right, b.right)};
}

bool Empty(const VRect& r)
{
    return r.bottom <= r.top || r.right <= r.left;
}

// A temporary port of the document's depth over (0, 0, H, W), disposed on every path.
class TemporaryPort
{
public:
    TemporaryPort(const PSChannelPortsSuite3& ports, const VRect& rect, int32_t depth) : m_ports(ports)
    {
        // A call that reports success but gives no port is treated as out of memory. When the
        // constructor throws, the destructor does not run, so Dispose is not called for a port
        // that was never made.
        if (const SPErr err = m_ports.New(&m_port, &rect, depth, 1); err != 0 || !m_port)
            throw NException("no temporary port", err != 0 ? int32_t(err) : psapi::kPSMemFullErr);
    }
    ~TemporaryPort() { m_ports.Dispose(&m_port); }
    TemporaryPort(const TemporaryPort&) = delete;
    TemporaryPort& operator=(const TemporaryPort&) = delete;
    PIChannelPort Get() const { return m_port; }

private:
    // Held by reference, so the suite has to outlive this object.
    const PSChannelPortsSuite3& m_ports;
    PIChannelPort m_port = nullptr;
};

} // namespace

RdWrRapportPixelsPlugin::RdWrRapportPixelsPlugin() : m_uiHooks(kPSUIHooksSuite, kPSUIHooksSuiteVersion) {}

RdWrRapportPixelsPlugin::~RdWrRapportPixelsPlugin() = default;

void RdWrRapportPixelsPlugin::Run()
{
    // Needed by Move, which chooses between the two forms of the layer's position by this version.
    m_hostVersion = ReadHostVersion(m_frame.Record());
    if (auto request = m_frame.OpenRequest()) {
        ReadRequest(*request);
        m_frame.TakeRefusal(*request);
    }
    if (!m_frame.Refused())
        Move();
    m_frame.WriteAnswer();
}

void RdWrRapportPixelsPlugin::ReadRequest(HelperRequestReader& request)
{
    const DescriptorEnumID command = m_frame.Command();
    if (command != kRollInTile && command != kBringBack) {
        m_frame.SetResult(kResultUnknown);
        return;
    }
    void* repeat = nullptr;
    if (!request.Address(tvrk::helperkeys::kRepeat, kResultNoRepeat, repeat))
        return;
    // The record is read whole: a null address is no record.
    if (!repeat) {
        m_frame.SetResult(kResultNoRepeat);
        return;
    }
    // Copied into a member, so Move no longer depends on the caller's record.
    std::memcpy(&m_repeat, repeat, sizeof m_repeat);
    request.OptionalAddress(tvrk::helperkeys::kProgress, kResultNoPointer, m_progress);
    // The optional read above gives no result to test, so a refusal is asked for here before the
    // next key is read.
    if (request.Refused() || !request.Point(FourCC("Ofst"), kResultNoGeometry, m_offset))
        return;
    request.OptionalBoolean(tvrk::helperkeys::kMoveOrigin, kResultNoGeometry, m_moveOrigin);
    if (request.Refused())
        return;
    // A channel name takes precedence: the masks are then not read at all and need not be in the
    // request.
    if (request.Has(FourCC("ChnN"))) {
        request.String(FourCC("ChnN"), kResultNoChannels, m_channelName);
        return;
    }
    // Without a name all five masks are required. Bit i of a mask stands for the i-th channel of
    // its list, counted from 0.
    for (int32_t i = 0; i < 5; ++i)
        if (!request.Integer64(kLists[i].key, kResultNoChannels, m_masks[i]))
            return;
}

// Cuts both rectangles over the tile and pairs the parts that share tile content. Each cut has up
// to four parts, so at most 16 pairs are tried. A pair's overlap is found between the source
// rectangles and then carried to the place of each side: a's place becomes where to read, b's
// where to write.
std::vector<RdWrRapportPixelsPlugin::Piece> RdWrRapportPixelsPlugin::Pieces(const VRect& a, const VRect& b,
                                                                            VPoint moveB) const
{
    RepeatTileLayout layout{};
    layout.byRow = m_repeat.tileType;
    layout.shiftNumerator = m_repeat.offsetNum;
    layout.shiftDenominator = m_repeat.offsetDen;
    layout.tile = RapportRect{m_repeat.tileTop, m_repeat.tileLeft, m_repeat.tileBottom, m_repeat.tileRight};
    struct Cut
    {
        RapportRect source[4];
        RapportRect place[4];
        uint32_t mask = 0;
    };
    const auto cut = [&](const VRect& r) {
        Cut c{};
        SplitRectOverTile(RapportRect{r.top, r.left, r.bottom, r.right}, layout, c.source, c.place, c.mask);
        return c;
    };
    const Cut ca = cut(a);
    Cut cb = cut(b);
    // Only the places are shifted. The sources stay as they were, because the matching below
    // compares them.
    for (auto& p : cb.place)
        p = RapportRect{p.top + moveB.v, p.left + moveB.h, p.bottom + moveB.v, p.right + moveB.h};
    const auto rect = [](const RapportRect& r) { return VRect{r.top, r.left, r.bottom, r.right}; };
    std::vector<Piece> pieces;
    for (int k = 0; k < 4; ++k)
        for (int m = 0; m < 4; ++m) {
            // A bit in the mask tells which of the four entries are filled, and the others must
            // not be used.
            if (!(ca.mask & (1u << k)) || !(cb.mask & (1u << m)))
                continue;
            const VRect overlap = Intersection(rect(ca.source[k]), rect(cb.source[m]));
            if (Empty(overlap))
                continue;
            // For example, an overlap starting at column 40, in a part whose source starts at 0
            // and whose place starts at 100, is read from column 140.
            pieces.push_back(Piece{
                Moved(overlap, ca.place[k].top - ca.source[k].top, ca.place[k].left - ca.source[k].left),
                Moved(overlap, cb.place[m].top - cb.source[m].top, cb.place[m].left - cb.source[m].left)});
        }
    return pieces;
}

void RdWrRapportPixelsPlugin::Move()
{
    // Positions beyond any document would overflow the sums below.
    if (!WithinReach({m_repeat.tileTop, m_repeat.tileLeft, m_repeat.tileBottom, m_repeat.tileRight,
                      m_repeat.originV, m_repeat.originH, m_offset.v, m_offset.h})) {
        m_frame.KeepError(psapi::kPSParamErr);
        return;
    }
    const FilterRecord& record = m_frame.Record();
    const ReadImageDocumentDesc* document = record.documentInfo;
    const int32_t H = m_repeat.tileBottom - m_repeat.tileTop;
    const int32_t W = m_repeat.tileRight - m_repeat.tileLeft;
    const int32_t v = m_offset.v, h = m_offset.h;
    const int32_t wv = m_repeat.originV, wh = m_repeat.originH;
    const bool roll = m_frame.Command() == kRollInTile;
    // Without a document or with an empty tile there is nothing to move, and this is not reported
    // as an error.
    if (!document || H <= 0 || W <= 0)
        return;
    const VRect area{0, 0, H, W};
    // Rolling compares the tile with itself shifted back by the offset, and the last argument
    // brings the result back over the tile. Bringing back compares a tile-sized rectangle at the
    // wrapped origin with the same one less the offset.
    const std::vector<Piece> pieces =
        roll ? Pieces(area, VRect{-v, -h, H - v, W - h}, VPoint{v, h})
             : Pieces(VRect{wv, wh, wv + H, wh + W}, VRect{wv - v, wh - h, wv - v + H, wh - h + W},
                      VPoint{0, 0});
    // Its corner is taken off to get channel coordinates. With wh = 30 and h = 130, b.left is
    // -100, so a piece at column 30 is read at 130, which is the offset itself.
    const VRect b{wv - v, wh - h, wv - v + H, wh - h + W};
    // The layer's area: the filter's floating position and size.
    const bool big = m_hostVersion >= 0x80000 && record.bigDocumentData;
    const VPoint at =
        big ? record.bigDocumentData->floatCoord32 : VPoint{record.floatCoord.v, record.floatCoord.h};
    const VPoint size =
        big ? record.bigDocumentData->imageSize32 : VPoint{record.imageSize.v, record.imageSize.h};
    const VRect layer{at.v, at.h, at.v + size.v, at.h + size.h};

    HelperSuite<PSChannelPortsSuite3> ports(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion);
    CNewDataController controller;
    // Declared after ports, so the temporary port is disposed while the suite is still held.
    std::unique_ptr<TemporaryPort> temporary;
    try {
        // Of the document's depth, so that every bit of a 16-bit channel comes through.
        temporary = std::make_unique<TemporaryPort>(*ports, area, document->depth);
    } catch (const NException& e) {
        m_frame.KeepError(e.GetCode());
        return;
    }
    const PIChannelPort scratch = temporary->Get();
    // Takes the target as top then left, while CopyChannelRect is given left then top.
    const auto copy = [&](PIChannelPort from, PIChannelPort to, const VRect& r, int32_t top, int32_t left) {
        return CPSChannelProcs::CopyChannelRect(&*ports, &controller, from, to, r, left, top, nullptr);
    };
    // Returns 0 or an error code. A channel that cannot be both read and written is passed over
    // without an error.
    const auto moveChannel = [&](const ReadChannelDesc& c, bool clear) -> int16_t {
        if (!c.port || !c.writePort)
            return 0;
        if (roll) {
            // The whole area is read first, so that no piece reads what another wrote.
            if (const int16_t err = copy(c.port, scratch, area, 0, 0))
                return err;
            for (const Piece& p : pieces) {
                if (const int16_t err =
                        copy(scratch, c.writePort, p.source, p.destination.top, p.destination.left))
                    return err;
                // Asked after each piece, so after a cancel the pieces already written stay in the
                // channel.
                if (m_uiHooks->TestAbort())
                    return psapi::kPSUserCanceledErr;
            }
            return 0;
        }
        for (const Piece& p : pieces) {
            const VRect s2 = Moved(p.source, -b.top, -b.left);
            const VRect inside = Intersection(s2, layer);
            // A piece outside the layer has no pixels to bring, and one that touches the tile area
            // is left where it is.
            if (Empty(inside) || !Empty(Intersection(inside, area)))
                continue;
            // The target shifts by as much as the layer's edge cut off the source. A piece
            // starting at column 130 with the layer starting at 150 is written 20 columns further
            // right.
            const VRect d2 = Moved(p.destination, inside.top - s2.top, inside.left - s2.left);
            if (const int16_t err = copy(c.port, scratch, inside, 0, 0))
                return err;
            const VRect held{0, 0, inside.bottom - inside.top, inside.right - inside.left};
            if (const int16_t err = copy(scratch, c.writePort, held, d2.top - b.top, d2.left - b.left))
                return err;
            // The place the pixels came from becomes transparent. This cannot wipe the tile,
            // because pieces that touch its area were skipped above.
            if (clear)
                if (const int16_t err = CPSChannelProcs::FillChannelRect(&*ports, &controller, c.writePort, 0,
                                                                         inside, nullptr))
                    return err;
            if (m_uiHooks->TestAbort())
                return psapi::kPSUserCanceledErr;
        }
        return 0;
    };
    if (m_channelName) {
        for (const List& l : kLists)
            for (const ReadChannelDesc* c = document->*l.list; c; c = c->next)
                if (c->name && std::strcmp(c->name, m_channelName.get()) == 0) {
                    m_frame.KeepError(moveChannel(*c, false));
                    ReportProgress(m_progress, 1, 1);
                    // Leaves both loops, so if two channels share the name only the first in the
                    // order of kLists is moved.
                    goto moved;
                }
    moved:;
    } else {
        int32_t total = 0;
        for (int32_t l = 0; l < 5; ++l) {
            int32_t i = 0;
            // Counts only bits that have a channel behind them. The limit of 64 keeps the shift
            // within the mask's width, and the walk below uses the same limit, so its count ends
            // at this total.
            for (const ReadChannelDesc* c = document->*kLists[l].list; c && i < 64; c = c->next, ++i)
                total += int32_t((m_masks[l] >> i) & 1);
        }
        ReportProgress(m_progress, 0, total);
        int32_t done = 0;
        for (int32_t l = 0; l < 5; ++l) {
            int32_t i = 0;
            for (const ReadChannelDesc* c = document->*kLists[l].list; c && i < 64; c = c->next, ++i)
                if (m_masks[l] & (uint64_t(1) << i)) {
                    // Only the transparency is cleared, and only when bringing back; a roll writes
                    // over the tile area and leaves nothing behind outside it.
                    m_frame.KeepError(moveChannel(
                        *c, !roll && kLists[l].list == &ReadImageDocumentDesc::targetTransparency));
                    ReportProgress(m_progress, ++done, total);
                }
        }
    }
    // The rulers' origin follows the content: the offset less the wrap.
    if (m_moveOrigin)
        m_frame.KeepError(SetRulerOrigin(record, h - wh, v - wv));
}

TVRK_HELPER_ENTRY_POINTS(RdWrRapportPixelsPlugin)
