/*
 * Moves data between the numbered image resource records of a layered document file and the fields
 * of a Document. Apply walks the records once, decodes the ids that IsKnown accepts and keeps the
 * others as raw bytes in the document; Build encodes the same fields afresh and then appends the
 * raw records. Apply expects the document's size, mode, channels and layers to be in place,
 * because points scale by the size and channel and layer data is matched by position. Names and
 * the target layer are settled only after the last record, so their record order does not matter.
 */
#include "platform/host/io/PsdResources.h"

#include "platform/base/ByteReader.h"
#include "platform/base/ByteWriter.h"
#include "platform/base/Utf.h"
#include "platform/host/io/TextCodec.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>
#include <cmath>

namespace tvrk::host {

namespace {

// kVersionInfo is listed here but not in IsKnown, so that record travels as raw bytes and Build
// only adjusts it.
enum : int16_t {
    kResolution = 1005,
    kAlphaNames = 1006,
    kDisplayInfoOld = 1007,
    kLayerState = 1024,
    kLayerGroups = 1026,
    kGuides = 1032,
    kIcc = 1039,
    kUnicodeAlphaNames = 1045,
    kAlphaIds = 1053,
    kVersionInfo = 1057,
    kXmp = 1060,
    kPrintScale = 1062,
    kLayerSelection = 1069,
    kDisplayInfo = 1077,
    kPrinterSettings = 1085,
};

// Paths have no single id: one fixed id marks the work path and a whole range holds the saved
// ones, so they are tested here and not by enum values.
bool IsPathId(int16_t id)
{
    return id == DocPath::kWorkPathId ||
           (id >= DocPath::kFirstSavedPathId && id <= DocPath::kLastSavedPathId);
}

// Turns a fraction into signed 8.24 fixed point: 0.5 becomes 8388608. Values outside the 32-bit
// range stick at its ends, so 200.0 gives 2147483647; converting such a double straight to int32_t
// would be undefined.
int32_t ToFixed824(double fraction)
{
    const double v = std::round(fraction * 16777216.0);
    if (v > 2147483647.0)
        return 2147483647;
    // Spelled as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    if (v < -2147483648.0)
        return int32_t(-2147483647 - 1);
    return int32_t(v);
}

// Points are stored vertical first, as fractions of the document's size, so 8388608 in a document
// 1000 high gives v = 500. The height and width must be set before any path is read.
void ReadPoint(base::ByteReader& r, const Document& doc, PixelPoint& p)
{
    p.v = double(r.S32()) / 16777216.0 * doc.Height();
    p.h = double(r.S32()) / 16777216.0 * doc.Width();
}

void WritePoint(base::ByteWriter& w, const Document& doc, const PixelPoint& p)
{
    w.U32(uint32_t(ToFixed824(p.v / doc.Height())));
    w.U32(uint32_t(ToFixed824(p.h / doc.Width())));
}

// Decodes a run of 26-byte records, each a two-byte selector and 24 bytes of content. A subpath
// record announces its knot count and the knot records after it count knotsLeft down to zero.
DocPath ReadPath(base::ByteReader& r, const ImageResource& rec, const Document& doc)
{
    DocPath path;
    path.resourceId = rec.id;
    path.name = TextCodec::LegacyToUtf8(rec.name);
    if (r.Remaining() % 26 != 0)
        r.Fail("path data of " + std::to_string(r.Remaining()) +
               " bytes is not a whole number of 26-byte records");
    // Knots the current subpath still lacks. It is above zero only after a subpath was pushed,
    // which is what lets checkComplete use back(). With 2 knots read and 1 missing the error says
    // "subpath of 3 knots has 2".
    size_t knotsLeft = 0;
    uint64_t subpathAt = 0;
    // A subpath's record counts its knots; fewer knots behind it is a damaged path, not
    // a shorter one.
    auto checkComplete = [&](const base::ByteReader& at) {
        if (knotsLeft > 0)
            at.FailAt(subpathAt, "subpath of " +
                                     std::to_string(path.subpaths.back().knots.size() + knotsLeft) +
                                     " knots has " + std::to_string(path.subpaths.back().knots.size()));
    };
    while (!r.AtEnd()) {
        // A reader of its own for each record means that bytes a case leaves unread are skipped,
        // and the next record still starts on its boundary.
        base::ByteReader rr = r.Sub(26, r.Section());
        const uint16_t sel = rr.U16();
        switch (sel) {
        case 0:
        case 3: {
            checkComplete(rr);
            // The selector has already been read, so stepping back two bytes points a later error
            // at the start of this record.
            subpathAt = rr.Offset() - 2;
            Subpath sp;
            sp.closed = sel == 0;
            knotsLeft = rr.U16();
            path.subpaths.push_back(sp);
            break;
        }
        case 1:
        case 2:
        case 4:
        case 5: {
            // Catches both a knot before the first subpath and one more knot than the subpath
            // announced.
            if (path.subpaths.empty() || knotsLeft == 0)
                rr.FailAt(rr.Offset() - 2, "path knot outside a subpath");
            PathKnot k;
            // Selectors 1 and 2 belong to closed subpaths, 4 and 5 to open ones; the first of each
            // pair is linked. Only the linked half is kept here, as WritePath takes the other half
            // from the subpath's closed flag.
            k.linked = sel == 1 || sel == 4;
            ReadPoint(rr, doc, k.preceding);
            ReadPoint(rr, doc, k.anchor);
            ReadPoint(rr, doc, k.leaving);
            path.subpaths.back().knots.push_back(k);
            --knotsLeft;
            break;
        }
        case 8:
            path.hasInitialFillRule = true;
            path.initialFillAll = rr.U16() != 0;
            break;
        case 6:
        case 7:
            break; // fill rule and clipboard records: written anew
        default:
            rr.FailAt(rr.Offset() - 2, "unknown path record " + std::to_string(sel));
        }
    }
    // The last subpath has no following subpath record to trigger the check, so it is made once
    // more at the end.
    checkComplete(r);
    return path;
}

// Each record written must fill exactly 26 bytes, or ReadPath would refuse the result: the
// selector plus 24 zeros, selector plus value plus 22 zeros, or selector plus three points of 8
// bytes.
std::vector<uint8_t> WritePath(const DocPath& path, const Document& doc)
{
    base::ByteWriter w;
    w.U16(6);
    w.Zeros(24);
    if (path.hasInitialFillRule) {
        w.U16(8);
        w.U16(path.initialFillAll ? 1 : 0);
        w.Zeros(22);
    }
    for (const Subpath& sp : path.subpaths) {
        w.U16(sp.closed ? 0 : 3);
        w.U16(uint16_t(sp.knots.size()));
        w.Zeros(22);
        for (const PathKnot& k : sp.knots) {
            // Gives 1 or 2 for a closed subpath and 4 or 5 for an open one, the lower number when
            // the knot is linked.
            w.U16(uint16_t(sp.closed ? (k.linked ? 1 : 2) : (k.linked ? 4 : 5)));
            WritePoint(w, doc, k.preceding);
            WritePoint(w, doc, k.anchor);
            WritePoint(w, doc, k.leaving);
        }
    }
    return std::move(w.Bytes());
}

// Each name is a length byte and that many characters, with no padding between names. A zero
// length still adds an empty name, which keeps later names lined up with their channels.
std::vector<std::string> ReadPascalList(base::ByteReader& r)
{
    std::vector<std::string> names;
    while (!r.AtEnd()) {
        const uint8_t n = r.U8();
        const uint8_t* p = r.Take(n);
        names.push_back(TextCodec::LegacyToUtf8(std::string(reinterpret_cast<const char*>(p), n)));
    }
    return names;
}

std::vector<std::string> ReadUnicodeList(base::ByteReader& r)
{
    std::vector<std::string> names;
    while (!r.AtEnd()) {
        const uint32_t n = r.U32();
        // The product is taken in 64 bits: in 32 bits a count of 2147483648 would double to 0 and
        // pass the check.
        if (uint64_t(n) * 2 > r.Remaining())
            r.Fail("name of " + std::to_string(n) + " characters, " + std::to_string(r.Remaining()) +
                   " bytes remain");
        std::u16string s;
        for (uint32_t i = 0; i < n; ++i)
            s.push_back(char16_t(r.U16()));
        // The count may include a closing zero, as the one Build writes does, and it must not end
        // up in the name.
        while (!s.empty() && s.back() == 0)
            s.pop_back();
        names.push_back(base::Utf::Utf16ToUtf8(s));
    }
    return names;
}

// A kind other than 0 or 2 becomes "MskA", which KindFromIndicates turns into 1; an unusual kind
// such as 5 is therefore written back as 1.
uint32_t IndicatesFromKind(uint8_t kind)
{
    switch (kind) {
    case 0:
        return FourCC("SlcA");
    case 2:
        return FourCC("Spot");
    default:
        return FourCC("MskA");
    }
}

uint8_t KindFromIndicates(uint32_t ci)
{
    if (ci == FourCC("SlcA"))
        return 0;
    if (ci == FourCC("Spot"))
        return 2;
    return 1;
}

} // namespace

// Decides for both directions whether a record is decoded or carried raw. An id added here also
// needs a case in Apply, whose default branch parses the data as a path, and code in Build, which
// drops known ids from the raw records.
bool PsdResources::IsKnown(int16_t id)
{
    switch (id) {
    case kResolution:
    case kAlphaNames:
    case kDisplayInfoOld:
    case kLayerState:
    case kLayerGroups:
    case kGuides:
    case kIcc:
    case kUnicodeAlphaNames:
    case kAlphaIds:
    case kXmp:
    case kPrintScale:
    case kLayerSelection:
    case kDisplayInfo:
    case kPrinterSettings:
        return true;
    default:
        return IsPathId(id);
    }
}

// The offsets run parallel to the block's records and serve error positions; a record without one
// counts from 0. Guides, paths, target layers and raw records are appended to what the document
// already holds.
void PsdResources::Apply(const ImageResourceBlock& block, const std::vector<uint64_t>& offsets,
                         const std::string& format, Document& doc)
{
    const int comps = Document::ComponentCount(doc.Mode());
    auto& channels = doc.MutableChannels();
    // Both name lists are held back until the loop ends, since the Unicode one is preferred
    // wherever it stands in the file.
    std::vector<std::string> names, unicodeNames;
    bool haveNewDisplay = false;
    int layerStateIndex = -1;
    bool haveSelection = false;

    for (size_t i = 0; i < block.Records().size(); ++i) {
        const ImageResource& rec = block.Records()[i];
        if (!IsKnown(rec.id)) {
            doc.Resources().Records().push_back(rec);
            continue;
        }
        base::ByteReader r(rec.data.data(), rec.data.size(), i < offsets.size() ? offsets[i] : 0, format,
                           "image resource " + std::to_string(rec.id));
        switch (rec.id) {
        case kResolution: {
            // 16.16 fixed point: 4718592 is 72. Only the horizontal value is used, and a zero
            // leaves the document's resolution as it was.
            const double h = double(r.U32()) / 65536.0;
            r.U16();
            r.U16();
            if (h > 0)
                doc.SetResolution(h);
            break;
        }
        case kAlphaNames:
            names = ReadPascalList(r);
            break;
        case kUnicodeAlphaNames:
            unicodeNames = ReadUnicodeList(r);
            break;
        case kDisplayInfo:
        case kDisplayInfoOld: {
            // The newer display record wins in either order: an older one after it is skipped, and
            // an older one before it is overwritten.
            if (rec.id == kDisplayInfoOld && haveNewDisplay)
                break;
            if (rec.id == kDisplayInfo) {
                r.U32(); // version
                haveNewDisplay = true;
            }
            // The older layout has one extra byte at the end of each entry, read and dropped
            // below.
            const size_t each = rec.id == kDisplayInfo ? 13 : 14;
            // Entries describe only the channels after the colour components. If the data ends
            // early, the remaining channels keep their values.
            for (size_t k = size_t(comps); k < channels.size() && r.Remaining() >= each; ++k) {
                DocChannel& c = channels[k];
                c.color.space = r.S16();
                for (auto& v : c.color.components)
                    v = r.U16();
                c.opacity = r.S16();
                c.colorIndicates = IndicatesFromKind(r.U8());
                c.channelType = c.IsSpot() ? psapi::kChannelSpot : psapi::kChannelProtectedAlpha;
                if (each == 14)
                    r.U8();
            }
            break;
        }
        case kAlphaIds:
            for (size_t k = size_t(comps); k < channels.size() && r.Remaining() >= 4; ++k)
                channels[k].identifier = r.U32();
            break;
        case kGuides: {
            r.U32(); // version
            const uint32_t gh = r.U32();
            const uint32_t gv = r.U32();
            doc.SetGridCycle(gh, gv);
            const uint32_t n = r.U32();
            // A guide takes five bytes, four for the position and one for the direction. Checking
            // the count first, in 64 bits, stops a huge one before the loop starts.
            if (uint64_t(n) * 5 > r.Remaining())
                r.Fail(std::to_string(n) + " guides need " + std::to_string(uint64_t(n) * 5) + " bytes, " +
                       std::to_string(r.Remaining()) + " remain");
            for (uint32_t g = 0; g < n; ++g) {
                Guide guide;
                // Positions are stored in steps of 1/32, so 3200 is read as 100.
                guide.position = double(r.S32()) / 32.0;
                guide.horizontal = r.U8() != 0;
                doc.Guides().push_back(guide);
            }
            break;
        }
        case kIcc:
            doc.SetIccProfile(rec.data);
            break;
        case kXmp:
            doc.SetXmp(std::string(rec.data.begin(), rec.data.end()));
            break;
        case kPrintScale: {
            PrintOptions& p = doc.Print();
            // Zero means centred and any other value does not; Build writes 2 for every such case.
            p.centered = r.U16() == 0;
            p.positionX = r.F32();
            p.positionY = r.F32();
            p.scale = r.F32();
            break;
        }
        case kPrinterSettings:
            doc.Print().printerSettings = rec.data;
            break;
        case kLayerState:
            // This is a position in the layer list, not a layer id; it is turned into an id after
            // the loop, and only when no selection record was found.
            layerStateIndex = r.U16();
            break;
        case kLayerGroups: {
            // The groups are set on a copy that is then handed back through SetLayers. Values go
            // to layers in list order, and layers past the end of the data keep theirs.
            std::vector<DocLayer> layers = doc.Layers();
            for (size_t k = 0; k < layers.size() && r.Remaining() >= 2; ++k)
                layers[k].linkGroup = r.U16();
            doc.SetLayers(std::move(layers));
            break;
        }
        case kLayerSelection: {
            const uint16_t n = r.U16();
            haveSelection = true;
            for (uint16_t k = 0; k < n; ++k)
                doc.TargetLayerIds().push_back(int32_t(r.U32()));
            break;
        }
        default:
            // Only path ids get this far, because IsKnown has let through nothing else without a
            // case above.
            doc.Paths().push_back(ReadPath(r, rec, doc));
            break;
        }
    }
    const auto& chosen = unicodeNames.empty() ? names : unicodeNames;
    // The first name belongs to the first channel after the colour components: with three
    // components, name 0 goes to channel 3. Surplus names or channels are left alone.
    for (size_t k = size_t(comps), n = 0; k < channels.size() && n < chosen.size(); ++k, ++n)
        channels[k].name = chosen[n];
    // A selection record takes precedence even when it lists no layers, so an empty selection
    // stays empty.
    if (!haveSelection && layerStateIndex >= 0 && size_t(layerStateIndex) < doc.Layers().size())
        doc.TargetLayerIds().push_back(doc.Layers()[size_t(layerStateIndex)].id);
}

// Resolution, guides and print scale are written for every document, the other records only when
// there is something to put in them. Layer records also need withLayers.
ImageResourceBlock PsdResources::Build(const Document& doc, bool withLayers)
{
    ImageResourceBlock out;
    const uint32_t plain = ImageResourceBlock::kPlainType;
    {
        base::ByteWriter w;
        // 16.16 fixed point: a resolution past what it holds is stored as its largest
        // value rather than wrapped round to a small one.
        const auto fixed = uint32_t(std::clamp(std::round(doc.Resolution() * 65536.0), 0.0, 4294967295.0));
        w.U32(fixed);
        w.U16(1); // pixels per inch
        w.U16(1); // width shown in inches
        // The document holds one resolution, so the vertical value repeats the horizontal one.
        w.U32(fixed);
        w.U16(1);
        w.U16(1);
        out.Add(plain, w.Bytes(), kResolution);
    }
    const int comps = Document::ComponentCount(doc.Mode());
    const auto& channels = doc.Channels();
    if (channels.size() > size_t(comps)) {
        // The four records are filled side by side in one pass, so entry n of each describes the
        // same channel.
        base::ByteWriter pascal, unicode, ids, display;
        bool anyId = false;
        display.U32(1);
        for (size_t k = size_t(comps); k < channels.size(); ++k) {
            const DocChannel& c = channels[k];
            // The legacy name is limited to 255 because its length has to fit in one byte.
            const std::string legacy = TextCodec::Utf8ToLegacy(c.name, 255);
            pascal.U8(uint8_t(legacy.size()));
            pascal.Raw(legacy.data(), legacy.size());
            std::u16string u = base::Utf::Utf8ToUtf16(c.name);
            // The count includes the closing zero written after the characters: a name of 2 units
            // is stored with a count of 3.
            unicode.U32(uint32_t(u.size() + 1));
            for (char16_t ch : u)
                unicode.U16(uint16_t(ch));
            unicode.U16(0);
            ids.U32(c.identifier);
            anyId = anyId || c.identifier != 0;
            display.U16(uint16_t(c.color.space));
            for (uint16_t v : c.color.components)
                display.U16(v);
            display.U16(uint16_t(c.opacity));
            // A component channel found past the mode's own components is stored as a spot
            // channel, whatever its colorIndicates says.
            display.U8(KindFromIndicates(c.IsComponent() ? FourCC("Spot") : c.colorIndicates));
        }
        out.Add(plain, pascal.Bytes(), kAlphaNames);
        out.Add(plain, unicode.Bytes(), kUnicodeAlphaNames);
        // Identifiers that are all zero carry nothing, so the record is left out; a single nonzero
        // one brings in the whole list, keeping positions aligned.
        if (anyId)
            out.Add(plain, ids.Bytes(), kAlphaIds);
        out.Add(plain, display.Bytes(), kDisplayInfo);
    }
    {
        base::ByteWriter w;
        w.U32(1);
        w.U32(doc.GridCycleH());
        w.U32(doc.GridCycleV());
        w.U32(uint32_t(doc.Guides().size()));
        for (const Guide& g : doc.Guides()) {
            w.U32(uint32_t(int32_t(std::lround(g.position * 32.0))));
            w.U8(g.horizontal ? 1 : 0);
        }
        out.Add(plain, w.Bytes(), kGuides);
    }
    if (!doc.IccProfile().empty())
        out.Add(plain, doc.IccProfile(), kIcc);
    if (!doc.Xmp().empty())
        out.Add(plain, std::vector<uint8_t>(doc.Xmp().begin(), doc.Xmp().end()), kXmp);
    {
        base::ByteWriter w;
        const PrintOptions& p = doc.Print();
        w.U16(p.centered ? 0 : 2);
        w.F32(float(p.positionX));
        w.F32(float(p.positionY));
        w.F32(float(p.scale));
        out.Add(plain, w.Bytes(), kPrintScale);
        if (!p.printerSettings.empty())
            out.Add(plain, p.printerSettings, kPrinterSettings);
    }
    const auto& layers = doc.Layers();
    // A document whose only layer is the background counts as flat and gets no layer records.
    const bool layered = withLayers && !layers.empty() && !(layers.size() == 1 && layers[0].isBackground);
    if (layered) {
        if (!doc.TargetLayerIds().empty()) {
            const int first = doc.FindLayerById(doc.TargetLayerIds().front());
            // The state record holds one layer position, so the first target stands for the
            // selection; it is omitted if that id matches no layer. The full list of ids follows
            // in its own record.
            if (first >= 0) {
                base::ByteWriter w;
                w.U16(uint16_t(first));
                out.Add(plain, w.Bytes(), kLayerState);
            }
            base::ByteWriter s;
            s.U16(uint16_t(doc.TargetLayerIds().size()));
            for (int32_t id : doc.TargetLayerIds())
                s.U32(uint32_t(id));
            out.Add(plain, s.Bytes(), kLayerSelection);
        }
        base::ByteWriter g;
        for (const DocLayer& l : layers)
            g.U16(l.linkGroup);
        out.Add(plain, g.Bytes(), kLayerGroups);
    }
    // New ids continue after the highest saved id in use, so they cannot collide with a stored
    // path that comes later in the list. Gaps are not filled: with the first and fourth ids taken,
    // the next path gets the fifth.
    int16_t nextPathId = DocPath::kFirstSavedPathId;
    for (const DocPath& p : doc.Paths())
        if (p.resourceId >= nextPathId && p.resourceId <= DocPath::kLastSavedPathId)
            nextPathId = int16_t(p.resourceId + 1);
    for (const DocPath& p : doc.Paths()) {
        int16_t id = p.resourceId;
        if (!IsPathId(id)) {
            // An id past the saved range would not be recognised as a path on reading, so none is
            // given out there.
            if (nextPathId > DocPath::kLastSavedPathId)
                continue;
            id = nextPathId++;
        }
        out.Add(plain, WritePath(p, doc), id,
                id == DocPath::kWorkPathId ? std::string() : TextCodec::Utf8ToLegacy(p.name, 255));
    }
    for (const ImageResource& rec : doc.Resources().Records())
        if (!IsKnown(rec.id)) {
            // The record is copied first and the byte changed in the copy, leaving the const
            // document untouched.
            out.Records().push_back(rec);
            // The version record is kept, but the merged image is always written now.
            if (rec.id == kVersionInfo && rec.data.size() >= 5)
                out.Records().back().data[4] = 1;
        }
    return out;
}

} // namespace tvrk::host
