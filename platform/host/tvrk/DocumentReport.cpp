/*
 * Describes a document in two forms, an indented JSON tree and lines of plain text, without
 * changing it. Pixel planes and resource payloads appear as CRC-32 sums, so two reports can be
 * compared for equal content without carrying the data. Json builds the tree through Report and
 * prints it; Text walks the document itself. Both take their words, sums and profile name from the
 * same helpers, so a change to one of those shows in both forms.
 */
#include "platform/host/tvrk/DocumentReport.h"

#include "platform/base/Utf.h"
#include "platform/cmm/jovCMM.h"
#include "platform/psapi/PSCodes.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <zlib.h>

#include <sstream>

namespace tvrk::host::cli {

namespace {

using Poco::JSON::Array;
using Poco::JSON::Object;

Object::Ptr NewObject()
{
    // Without this option Poco sorts keys by name; with it they come out in the order they are
    // set, so the order of the set calls below is the order of the output.
    return new Object(Poco::JSON_PRESERVE_KEY_ORDER);
}

const char* ModeName(int16_t mode)
{
    switch (mode) {
    case Document::kBitmap:
        return "bitmap";
    case Document::kGrayscale:
        return "grey";
    case Document::kIndexed:
        return "indexed";
    case Document::kRGB:
        return "rgb";
    case Document::kCMYK:
        return "cmyk";
    case Document::kMultichannel:
        return "multichannel";
    case Document::kDuotone:
        return "duotone";
    case Document::kLab:
        return "lab";
    default:
        return "unknown";
    }
}

// Gives an empty string when the document has no profile, which Text turns into "no profile"; a
// profile that does not load gives a fixed text instead, so the two cases stay apart.
std::string ProfileName(const Document& doc)
{
    if (doc.IccProfile().empty())
        return {};
    jovCMMProfile p =
        jovCMM_LoadProfileFromBuffer(doc.IccProfile().data(), uint32_t(doc.IccProfile().size()));
    if (!p)
        return "(unreadable profile)";
    // Zero-filled, so the return reads a terminated string even if the call below writes nothing.
    // The name is in this buffer by then, so the handle can be closed first.
    char name[512] = {};
    jovCMM_GetProfileInformation(p, kJovCMMInfoDescription, name, sizeof name);
    jovCMM_CloseProfile(&p);
    return name;
}

std::string Hex8(uint32_t v)
{
    // Eight digits and the terminating zero. Small values are padded, so 0x1a2b becomes "00001a2b"
    // and sums have one width.
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

uint32_t Crc(const std::vector<uint8_t>& bytes)
{
    return uint32_t(crc32(0L, bytes.data(), uInt(bytes.size())));
}

// A plane's CRC-32 over its samples row by row, as stored.
uint32_t PlaneCrc(const TiledPlane& p)
{
    // Starts from zlib's initial value and feeds each row into the running sum, which gives the
    // same result as one pass over all rows joined, with only one row in memory. A plane 100
    // samples wide at 2 bytes each uses a 200-byte row. A plane without rows keeps the initial
    // value, 0.
    uLong crc = crc32(0L, Z_NULL, 0);
    std::vector<uint8_t> row(size_t(p.Width()) * size_t(p.BytesPerSample()));
    for (int32_t y = 0; y < p.Height(); ++y) {
        p.ReadRow(y, 0, p.Width(), row.data());
        crc = crc32(crc, row.data(), uInt(row.size()));
    }
    return uint32_t(crc);
}

const char* SectionName(const DocLayer& l)
{
    return l.IsGroupStart() ? "group" : l.IsGroupEnd() ? "group end" : "layer";
}

// A channel's kind as its file stores it (the display information of the channels after
// the mode's components): a spot channel, or an alpha channel whose colour shows masked
// or selected areas.
const char* ChannelKind(const DocChannel& c)
{
    return c.IsComponent() ? "component" : c.IsSpot() ? "spot" : "alpha";
}

const char* AlphaIndicates(const DocChannel& c)
{
    // Only the code for selected areas is tested; whatever else is stored reads as masked areas.
    return c.colorIndicates == FourCC("SlcA") ? "selected areas" : "masked areas";
}

// Builds the whole tree in memory and reads every colour plane and channel plane to sum it, so the
// cost grows with the pixel count.
Object::Ptr Report(const Document& doc)
{
    Object::Ptr o = NewObject();
    o->set("title", DocumentReport::JsonText(doc.Title()));
    o->set("mode", ModeName(doc.Mode()));
    o->set("depth", doc.Depth());
    o->set("width", doc.Width());
    o->set("height", doc.Height());
    o->set("resolution", doc.Resolution());
    o->set("profile", DocumentReport::JsonText(ProfileName(doc)));
    Array::Ptr layers = new Array;
    for (const auto& l : doc.Layers()) {
        Object::Ptr j = NewObject();
        j->set("name", l.name);
        j->set("id", l.id);
        j->set("section", SectionName(l));
        j->set("kind", l.kind);
        j->set("background", l.isBackground);
        j->set("visible", l.visible);
        j->set("opacity", int(l.opacity));
        // The blend mode is stored as bytes, so it passes through JsonText in case they are not
        // valid UTF-8.
        j->set("blend", DocumentReport::JsonText(std::string(l.blendMode.begin(), l.blendMode.end())));
        Array::Ptr bounds = new Array;
        // Order matters to readers of the array: top, left, bottom, right.
        for (int32_t v : {l.bounds.top, l.bounds.left, l.bounds.bottom, l.bounds.right})
            bounds->add(v);
        j->set("bounds", bounds);
        Array::Ptr locks = new Array;
        if (l.protectTransparency)
            locks->add("transparency");
        if (l.protectComposite)
            locks->add("composite");
        if (l.protectPosition)
            locks->add("position");
        if (l.protectAll)
            locks->add("all");
        j->set("locks", locks);
        j->set("mask", l.mask.present);
        j->set("linkGroup", int(l.linkGroup));
        Array::Ptr crcs = new Array;
        // Covers the colour planes alone; the mask is reported above only as present or not.
        for (const auto& p : l.colorPlanes)
            crcs->add(Hex8(PlaneCrc(p)));
        j->set("planes", crcs);
        layers->add(j);
    }
    o->set("layers", layers);
    Array::Ptr targets = new Array;
    for (int32_t id : doc.TargetLayerIds())
        targets->add(id);
    o->set("targetLayers", targets);
    Array::Ptr channels = new Array;
    for (const auto& c : doc.Channels()) {
        Object::Ptr j = NewObject();
        j->set("name", c.name);
        j->set("type", int(c.channelType));
        j->set("kind", ChannelKind(c));
        if (c.IsAlpha())
            j->set("indicates", AlphaIndicates(c));
        j->set("visible", c.visible);
        // Opacity and colour are left out for the mode's components. For the others the colour
        // array starts with the colour space, followed by the component values.
        if (!c.IsComponent()) {
            j->set("opacity", int(c.opacity));
            Array::Ptr color = new Array;
            color->add(int(c.color.space));
            for (uint16_t v : c.color.components)
                color->add(int(v));
            j->set("color", color);
        }
        j->set("crc32", Hex8(PlaneCrc(c.plane)));
        channels->add(j);
    }
    o->set("channels", channels);
    Array::Ptr resources = new Array;
    // Counts records per type. A plain record is listed under its own id; any other gets its
    // 1-based position among records of the same type, so two of one type become 1 and 2. The map
    // starts a new type at 0 and the increment comes first.
    std::map<uint32_t, int> seen;
    for (const auto& r : doc.Resources().Records()) {
        const uint32_t type = ImageResourceBlock::TypeOf(r);
        const auto payload = ImageResourceBlock::PayloadOf(r);
        Object::Ptr j = NewObject();
        j->set("type", DocumentReport::JsonText(FourCCText(type)));
        j->set("index", type == ImageResourceBlock::kPlainType ? int(r.id) : ++seen[type]);
        j->set("size", int(payload.size()));
        j->set("crc32", Hex8(Crc(payload)));
        resources->add(j);
    }
    o->set("resources", resources);
    o->set("xmp", DocumentReport::JsonText(doc.Xmp()));
    Array::Ptr guides = new Array;
    for (const auto& g : doc.Guides()) {
        Object::Ptr j = NewObject();
        j->set("position", g.position);
        j->set("orientation", g.horizontal ? "horizontal" : "vertical");
        guides->add(j);
    }
    o->set("guides", guides);
    Array::Ptr paths = new Array;
    for (const auto& p : doc.Paths()) {
        Object::Ptr j = NewObject();
        j->set("name", p.name);
        j->set("subpaths", int(p.subpaths.size()));
        // Summed over the subpaths: one with 4 knots and one with 3 give 7.
        size_t knots = 0;
        for (const auto& s : p.subpaths)
            knots += s.knots.size();
        j->set("knots", int(knots));
        paths->add(j);
    }
    o->set("paths", paths);
    Object::Ptr print = NewObject();
    const PrintOptions& po = doc.Print();
    // The print options' own value, written as it is even when 0; Text falls back to the
    // document's resolution in that case.
    print->set("resolution", po.resolution);
    print->set("centered", po.centered);
    print->set("x", po.positionX);
    print->set("y", po.positionY);
    print->set("scale", po.scale);
    print->set("printerSettings", int(po.printerSettings.size()));
    o->set("printOptions", print);
    return o;
}

} // namespace

std::string DocumentReport::JsonText(const std::string& text)
{
    // Valid UTF-8 is returned unchanged. Other bytes take the way through UTF-16 and back, since
    // JSON text has to be valid Unicode.
    return base::Utf::IsValidUtf8(text) ? text : base::Utf::Utf16ToUtf8(base::Utf::Utf8ToUtf16(text));
}

std::string DocumentReport::Json(const Document& doc)
{
    std::ostringstream out;
    Report(doc)->stringify(out, 2);
    out << "\n";
    return out.str();
}

std::string DocumentReport::Text(const Document& doc)
{
    std::ostringstream out;
    out << doc.Title() << ": " << ModeName(doc.Mode()) << " " << doc.Depth() << "-bit, " << doc.Width()
        << " x " << doc.Height() << " pixels at " << doc.Resolution() << " ppi";
    const std::string profile = ProfileName(doc);
    out << (profile.empty() ? std::string(", no profile") : ", profile \"" + profile + "\"") << "\n";
    out << "layers (bottom first):\n";
    // Layers come bottom first, so a group's end marker is met before its members and its start
    // after them. For end, layer A, start G the depth goes 0 to 1, A is printed with four spaces,
    // then the depth drops to 0 and G with two. G thus stands below its members.
    int depth = 0;
    for (const auto& l : doc.Layers()) {
        if (l.IsGroupEnd()) {
            ++depth;
            continue;
        }
        // Lowered before printing, so that the group's line aligns with its siblings and not its
        // members. A start without an end takes the depth below 0; the clamp in the next statement
        // keeps that from becoming a huge size_t.
        if (l.IsGroupStart())
            --depth;
        out << "  " << std::string(size_t(std::max(depth, 0)) * 2, ' ') << (l.IsGroupStart() ? "group " : "")
            << "\"" << l.name << "\" id " << l.id << (l.visible ? "" : " hidden")
            << (l.isBackground ? " background" : "") << (l.IsLocked() ? " locked" : "")
            << (l.mask.present ? " mask" : "") << "\n";
    }
    out << "channels:\n";
    for (const auto& c : doc.Channels())
        out << "  \"" << c.name << "\" " << ChannelKind(c)
            << (c.IsAlpha() ? std::string(" (") + AlphaIndicates(c) + ")" : std::string())
            << (c.visible ? "" : " hidden") << " crc32 " << Hex8(PlaneCrc(c.plane)) << "\n";
    out << "resources:\n";
    // Same numbering as in the JSON form, so a resource can be found in both under the same type
    // and number.
    std::map<uint32_t, int> seen;
    for (const auto& r : doc.Resources().Records()) {
        const uint32_t type = ImageResourceBlock::TypeOf(r);
        const auto payload = ImageResourceBlock::PayloadOf(r);
        out << "  " << FourCCText(type) << " "
            << (type == ImageResourceBlock::kPlainType ? int(r.id) : ++seen[type]) << ": " << payload.size()
            << " bytes, crc32 " << Hex8(Crc(payload)) << "\n";
    }
    out << "guides: " << doc.Guides().size() << ", paths: " << doc.Paths().size()
        << ", XMP: " << doc.Xmp().size() << " bytes\n";
    // The resolution a print lays the page out at, as 'Prnt' takes it: the print options'
    // own (set in the session; files do not store it), else the document's, the file's.
    const bool ownResolution = doc.Print().resolution > 0.0;
    out << "print: " << (ownResolution ? doc.Print().resolution : doc.Resolution()) << " ppi"
        << (ownResolution ? "" : " (the document's)") << ", scale " << doc.Print().scale << "%"
        << (doc.Print().centered ? ", centred" : "") << "\n";
    return out.str();
}

} // namespace tvrk::host::cli
