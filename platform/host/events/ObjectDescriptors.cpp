/*
 * Turns host state into action descriptors, and turns two kinds of them, colours and print
 * options, back into model values. Describe takes a resolved ObjectRef and hands its document and
 * index to the builder for that kind, which reads the model and returns a new descriptor. Fixed
 * keys are four-character codes, while keys known by a longer name get their ids from the host's
 * StringIds. The builders index the model's lists directly, so the index must already be in range.
 * ColorObject and ColorOf have to agree on scaling, as PrintOptionsObject and ApplyPrintOptions
 * have to agree on keys.
 */
#include "platform/host/events/ObjectDescriptors.h"

#include "platform/cmm/jovCMM.h"
#include "platform/host/HostError.h"
#include "platform/host/events/DescriptorAccess.h"
#include "platform/host/events/StringIds.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>
#include <cmath>

namespace tvrk::host {

using namespace desc;

namespace {

// Asks colour management for the name of a working profile. An empty result means either that
// there is no such profile or that the query failed; callers can't tell the two apart.
std::string WorkingProfileName(int space)
{
    jovCMMProfile p = jovCMM_GetWorkingProfile(space);
    if (!p)
        return {};
    char buf[512] = {};
    std::string name;
    if (jovCMM_GetProfileInformation(p, 8, buf, sizeof buf) == 0)
        name = buf;
    // Reached on both outcomes of the query, so the handle obtained above is given back even when
    // no name could be read.
    jovCMM_CloseProfile(&p);
    return name;
}

// Rounds first and clamps second, so a value outside the range lands on its end instead of
// wrapping round in the cast: 65540.2 gives 65535 and -3.0 gives 0.
uint16_t Clamp16(double v)
{
    return uint16_t(std::clamp(std::lround(v), 0L, 65535L));
}

} // namespace

// Scales the stored 16-bit components to the units of the colour class. The class goes out through
// cls because the caller needs it as class id when it puts the object under a key. A space without
// a case of its own is described as RGB.
psapi::ActionDescriptor ObjectDescriptors::ColorObject(const DocColor& c, DescriptorClassID& cls)
{
    psapi::ActionDescriptor o;
    const auto& v = c.components;
    switch (c.space) {
    case 1:
        cls = FourCC("HSBC");
        // Hue spreads 360 degrees over the full 16-bit range, so 32768 gives about 180.003.
        // Saturation and brightness spread 100 percent over the same range.
        PutFloat(o, FourCC("H   "), v[0] * 360.0 / 65535.0);
        PutFloat(o, FourCC("Strt"), v[1] * 100.0 / 65535.0);
        PutFloat(o, FourCC("Brgh"), v[2] * 100.0 / 65535.0);
        break;
    case 2:
        cls = FourCC("CMYC");
        // Inks are stored inverted: 65535 is no ink and 0 is full ink. A component of 13107 gives
        // (65535 - 13107) * 100 / 65535 = 80 percent.
        PutFloat(o, FourCC("Cyn "), (65535 - v[0]) * 100.0 / 65535.0);
        PutFloat(o, FourCC("Mgnt"), (65535 - v[1]) * 100.0 / 65535.0);
        PutFloat(o, FourCC("Ylw "), (65535 - v[2]) * 100.0 / 65535.0);
        PutFloat(o, FourCC("Blck"), (65535 - v[3]) * 100.0 / 65535.0);
        break;
    case 7:
        cls = FourCC("LbCl");
        // Lab is held in hundredths, so a lightness of 5000 gives 50. The other two are signed
        // values in unsigned fields, and the int16_t cast brings the sign back: 64536 reads as
        // -1000 and gives -10.
        PutFloat(o, FourCC("Lmnc"), v[0] / 100.0);
        PutFloat(o, FourCC("A   "), int16_t(v[1]) / 100.0);
        PutFloat(o, FourCC("B   "), int16_t(v[2]) / 100.0);
        break;
    case 8:
        cls = FourCC("Grsc");
        // Grey is in hundredths too, so 10000 gives 100, unlike RGB, HSB and CMYK, which use the
        // full 16-bit range.
        PutFloat(o, FourCC("Gry "), v[0] / 100.0);
        break;
    default:
        cls = FourCC("RGBC");
        // Dividing by 257 maps 16 bits onto 0 to 255 exactly, as 255 * 257 = 65535.
        PutFloat(o, FourCC("Rd  "), v[0] / 257.0);
        PutFloat(o, FourCC("Grn "), v[1] / 257.0);
        PutFloat(o, FourCC("Bl  "), v[2] / 257.0);
        break;
    }
    return o;
}

// Inverse of ColorObject: the class selects the space, and each number is scaled back to 16 bits.
// An absent key counts as 0 instead of failing, and numbers out of range are clamped. An unknown
// class throws, as nothing tells which keys to read.
DocColor ObjectDescriptors::ColorOf(DescriptorClassID cls, const psapi::ActionDescriptor& o)
{
    DocColor c;
    // The reference to an array of five chars admits only four-character literals with their
    // terminator, so a key of the wrong length does not compile.
    auto num = [&](const char(&k)[5]) { return OptNumber(o, FourCC(k)).value_or(0.0); };
    switch (cls) {
    case FourCC("RGBC"):
        c.space = 0;
        c.components = {Clamp16(num("Rd  ") * 257.0), Clamp16(num("Grn ") * 257.0),
                        Clamp16(num("Bl  ") * 257.0), 0};
        break;
    case FourCC("HSBC"):
        c.space = 1;
        // A hue of 180 gives exactly 32767.5, which rounds up to 32768. The factor 655.35 is 65535
        // / 100, so 20 percent gives 13107.
        c.components = {Clamp16(num("H   ") * 65535.0 / 360.0), Clamp16(num("Strt") * 655.35),
                        Clamp16(num("Brgh") * 655.35), 0};
        break;
    case FourCC("CMYC"):
        c.space = 2;
        // Percentages go back to the inverted form: 80 percent gives 65535 - 52428 = 13107. An
        // absent ink counts as 0 percent and is therefore stored as 65535, not as 0.
        c.components = {Clamp16(65535.0 - num("Cyn ") * 655.35), Clamp16(65535.0 - num("Mgnt") * 655.35),
                        Clamp16(65535.0 - num("Ylw ") * 655.35), Clamp16(65535.0 - num("Blck") * 655.35)};
        break;
    case FourCC("LbCl"):
        c.space = 7;
        // The signed pair is limited to -128 to 127 in hundredths, then stored by its bit pattern:
        // -10 becomes -1000 and is kept as 64536, the form that ColorObject reads back.
        c.components = {Clamp16(num("Lmnc") * 100.0),
                        uint16_t(int16_t(std::clamp(std::lround(num("A   ") * 100.0), -12800L, 12700L))),
                        uint16_t(int16_t(std::clamp(std::lround(num("B   ") * 100.0), -12800L, 12700L))), 0};
        break;
    case FourCC("Grsc"):
        c.space = 8;
        c.components = {Clamp16(num("Gry ") * 100.0), 0, 0, 0};
        break;
    default:
        throw HostError(psapi::kPSWrongTypeErr, "unknown colour class '" + FourCCText(cls) + "'");
    }
    return c;
}

// Writes page setup and printer settings as two nested objects. The position keys appear only when
// the print is not centred, because ApplyPrintOptions takes either of them as a request to turn
// centring off.
psapi::ActionDescriptor ObjectDescriptors::PrintOptionsObject(const PrintOptions& p)
{
    psapi::ActionDescriptor page;
    PutUnit(page, FourCC("Rslt"), psapi::kUnitPixels, p.resolution);
    if (p.centered)
        PutEnum(page, FourCC("PgPs"), FourCC("PgPs"), FourCC("PgPC"));
    else {
        PutUnit(page, FourCC("Hrzn"), psapi::kUnitPixels, p.positionX);
        PutUnit(page, FourCC("Vrtc"), psapi::kUnitPixels, p.positionY);
    }
    PutUnit(page, FourCC("Scl "), psapi::kUnitPercent, p.scale);
    psapi::ActionDescriptor map;
    // Empty settings leave the key out, though the 'PMps' object itself is still written. Applying
    // such an object therefore keeps the printer settings the target already had.
    if (!p.printerSettings.empty())
        PutData(map, FourCC("SstI"), p.printerSettings);
    psapi::ActionDescriptor o;
    PutObject(o, FourCC("PgSt"), FourCC("PgSt"), page);
    PutObject(o, FourCC("PMps"), FourCC("PMps"), map);
    return o;
}

// Merges the object into the options: an absent key keeps its current value. All changes go to a
// copy that is assigned back at the end, so a failed range check leaves the caller's options
// untouched.
void ObjectDescriptors::ApplyPrintOptions(const psapi::ActionDescriptor& o, PrintOptions& out)
{
    PrintOptions p = out;
    if (const auto* page = OptObject(o, FourCC("PgSt"))) {
        if (auto r = OptNumber(*page, FourCC("Rslt"))) {
            // Written as a negated range so that NaN is rejected too, since its comparisons are
            // false. A resolution of zero passes, whereas the scale below must be above zero.
            if (!(*r >= 0.0 && *r <= 1e6))
                throw HostError(psapi::kPSParamErr, "print resolution out of range");
            p.resolution = *r;
        }
        // Read before the positions so that a position in the same object wins: 'PgPC' together
        // with 'Hrzn' ends up not centred. Another enum value also turns centring off.
        if (auto pos = OptEnum(*page, FourCC("PgPs")))
            p.centered = *pos == FourCC("PgPC");
        if (auto h = OptNumber(*page, FourCC("Hrzn")))
            p.positionX = *h, p.centered = false;
        if (auto v = OptNumber(*page, FourCC("Vrtc")))
            p.positionY = *v, p.centered = false;
        if (auto s = OptNumber(*page, FourCC("Scl "))) {
            if (!(*s > 0.0 && *s <= 10000.0))
                throw HostError(psapi::kPSParamErr, "print scale out of range");
            p.scale = *s;
        }
    }
    if (const auto* map = OptObject(o, FourCC("PMps")))
        if (auto data = OptData(*map, FourCC("SstI")))
            p.printerSettings = *data;
    out = p;
}

psapi::ActionDescriptor ObjectDescriptors::Application(Host& host)
{
    const HostSettings& s = host.Settings();
    StringIds& ids = host.Strings();
    psapi::ActionDescriptor d;
    PutText(d, FourCC("HstN"), s.name);
    psapi::ActionDescriptor version;
    PutInt(version, FourCC("VrsM"), s.versionMajor);
    PutInt(version, FourCC("VrsN"), s.versionMinor);
    PutInt(version, FourCC("VrsF"), s.versionFix);
    PutObject(d, FourCC("HstV"), FourCC("HstV"), version);
    PutEnum(d, FourCC("RlrU"), FourCC("RlrU"), ids.ToId(s.rulerUnit));
    psapi::ActionDescriptor prefs;
    PutEnum(prefs, ids.ToId("kuiBrightnessLevel"), ids.ToId("uiBrightnessLevelEnumType"),
            ids.ToId(s.brightness));
    PutObject(d, ids.ToId("interfacePrefs"), ids.ToId("interfacePrefs"), prefs);
    psapi::ActionDescriptor colors;
    // The monitor choice goes out as an enum and a profile name as text, both under the same key,
    // so a reader has to check the type of the value first.
    if (s.workingRGB == "monitorRGB")
        PutEnum(colors, ids.ToId("workingRGB"), ids.ToId("workingRGB"), ids.ToId("monitorRGB"));
    else
        PutText(colors, ids.ToId("workingRGB"), s.workingRGB.empty() ? WorkingProfileName(0) : s.workingRGB);
    // A profile left empty in the settings is replaced by the name of the current working profile.
    // If that can't be read either, the text stays empty.
    PutText(colors, ids.ToId("workingCMYK"), s.workingCMYK.empty() ? WorkingProfileName(4) : s.workingCMYK);
    PutObject(d, ids.ToId("colorSettings"), ids.ToId("colorSettings"), colors);
    PutInt(d, FourCC("NmbD"), int32_t(host.DocumentCount()));
    return d;
}

// Describes an open document. The file path and the XMP text are left out when empty, so readers
// have to test for those keys, while the target layer list is written even without entries.
psapi::ActionDescriptor ObjectDescriptors::DocumentProps(Host& host, HostDocument& hd)
{
    StringIds& ids = host.Strings();
    const Document& doc = *hd.doc;
    psapi::ActionDescriptor d;
    PutInt(d, FourCC("DocI"), doc.Id());
    PutText(d, FourCC("Ttl "), doc.Title());
    // Item numbers count from 1, matching ResolveDocument, which subtracts 1 from the index it is
    // given.
    PutInt(d, FourCC("ItmI"), host.FindDocumentIndex(doc.Id()) + 1);
    PutEnum(d, psapi::kEnumTypeMode, psapi::kEnumTypeMode, psapi::ModeCodeOfImageMode(doc.Mode()));
    PutInt(d, FourCC("Dpth"), doc.Depth());
    // Pixels divided by pixels per inch give inches, and 72 points make an inch: 1500 pixels at a
    // resolution of 300 give 360 points.
    PutUnit(d, FourCC("Wdth"), psapi::kUnitDistance, doc.Width() * 72.0 / doc.Resolution());
    PutUnit(d, FourCC("Hght"), psapi::kUnitDistance, doc.Height() * 72.0 / doc.Resolution());
    PutUnit(d, FourCC("Rslt"), psapi::kUnitDensity, doc.Resolution());
    PutInt(d, FourCC("NmbO"), int32_t(doc.Channels().size()));
    // The background does not count as a layer here, so a background with two layers above it
    // gives 2.
    PutInt(d, FourCC("NmbL"), int32_t(doc.Layers().size()) - (doc.HasBackground() ? 1 : 0));
    PutInt(d, FourCC("NmbP"), int32_t(doc.Paths().size()));
    PutBool(d, FourCC("IsDr"), doc.IsDirty());
    if (!doc.FilePath().empty())
        PutAliasPath(d, FourCC("FilR"), doc.FilePath());
    psapi::ActionList targets;
    for (int32_t id : doc.TargetLayerIds()) {
        // An id that no longer finds a layer is skipped, so the list can be shorter than the
        // document's list of target ids.
        const int k = doc.FindLayerById(id);
        if (k < 0)
            continue;
        psapi::ActionReference r;
        r.Append(
            Part(psapi::kFormIndex, FourCC("Lyr "), uint32_t(ObjectRefResolver::LayerItemIndex(doc, k) - 1)));
        targets.Append(ReferenceValue(r));
    }
    PutList(d, ids.ToId("targetLayers"), targets);
    if (!doc.Xmp().empty())
        PutText(d, ids.ToId("XMPMetadataAsUTF8"), doc.Xmp());
    PutObject(d, ids.ToId("printOptions"), ids.ToId("printOptions"), PrintOptionsObject(doc.Print()));
    PutBool(d, FourCC("Bckg"), doc.HasBackground());
    return d;
}

// The index is zero-based and must lie within the document's channels; Resolve marks a reference
// as missing when it finds none. 'ItmI' is the one-based number that ResolveChannel takes.
psapi::ActionDescriptor ObjectDescriptors::ChannelProps(HostDocument& hd, int index)
{
    const DocChannel& c = hd.doc->Channels()[size_t(index)];
    psapi::ActionDescriptor d;
    PutText(d, FourCC("ChnN"), c.name);
    PutInt(d, FourCC("ItmI"), index + 1);
    PutBool(d, FourCC("Vsbl"), c.visible);
    PutInt(d, FourCC("Cnt "), c.channelType);
    // Component channels have no display colour to report, so a reader finds 'AChn' on the other
    // channels only.
    if (!c.IsComponent()) {
        psapi::ActionDescriptor o;
        DescriptorClassID cls = 0;
        // Has to run before the object is put into its parent, because it fills in the class id
        // used there.
        const psapi::ActionDescriptor color = ColorObject(c.color, cls);
        PutObject(o, FourCC("Clr "), cls, color);
        PutInt(o, FourCC("Opct"), c.opacity);
        PutEnum(o, FourCC("ClrI"), FourCC("MskI"), c.colorIndicates);
        PutObject(d, FourCC("AChn"), FourCC("AChn"), o);
    }
    return d;
}

// Describes one entry of the layer list, with a zero-based index that must be in range. The start
// and end markers of groups are entries as well, so they get the same keys and are told apart by
// "layerSection".
psapi::ActionDescriptor ObjectDescriptors::LayerProps(Host& host, HostDocument& hd, int index)
{
    StringIds& ids = host.Strings();
    const Document& doc = *hd.doc;
    const DocLayer& l = doc.Layers()[size_t(index)];
    psapi::ActionDescriptor d;
    PutText(d, FourCC("Nm  "), l.name);
    PutInt(d, FourCC("ItmI"), ObjectRefResolver::LayerItemIndex(doc, index));
    PutBool(d, FourCC("Vsbl"), l.visible);
    PutInt(d, FourCC("LyrI"), l.id);
    PutBool(d, FourCC("Bckg"), l.isBackground);
    // Opacity is stored as 0 to 255, so 128 gives 128 * 100 / 255, about 50.2 percent.
    PutUnit(d, FourCC("Opct"), psapi::kUnitPercent, l.opacity * 100.0 / 255.0);
    // Modes are compared as four characters, padded with a blank as in "mul ". A mode not listed
    // here gets an id made from "blend:" and its characters, so "scrn" goes out as "blend:scrn"
    // and is not mistaken for normal.
    const std::string blend(l.blendMode.begin(), l.blendMode.end());
    DescriptorEnumID blendId = FourCC("Nrml");
    if (blend == "mul ")
        blendId = FourCC("Mltp");
    else if (blend == "pass")
        blendId = ids.ToId("passThrough");
    else if (blend != "norm")
        blendId = ids.ToId("blend:" + blend);
    PutEnum(d, FourCC("Md  "), FourCC("BlnM"), blendId);
    // True only for a mask that is also enabled. A disabled mask gives false here but still true
    // under "hasUserMask".
    PutBool(d, FourCC("UsrM"), l.mask.present && l.mask.enabled);
    PutBool(d, FourCC("Usrs"), l.mask.present && l.mask.linked);
    const DescriptorEnumID section = l.IsGroupStart() ? ids.ToId("layerSectionStart")
                                     : l.IsGroupEnd() ? ids.ToId("layerSectionEnd")
                                                      : ids.ToId("layerSectionContent");
    PutEnum(d, ids.ToId("layerSection"), ids.ToId("layerSectionType"), section);
    PutInt(d, ids.ToId("layerKind"), l.kind);
    psapi::ActionDescriptor locks;
    PutBool(locks, ids.ToId("protectTransparency"), l.protectTransparency);
    PutBool(locks, ids.ToId("protectPosition"), l.protectPosition);
    PutBool(locks, ids.ToId("protectComposite"), l.protectComposite);
    PutBool(locks, ids.ToId("protectAll"), l.protectAll);
    PutBool(locks, ids.ToId("hasUserMask"), l.mask.present);
    PutBool(locks, ids.ToId("hasVectorMask"), l.HasVectorMask());
    PutBool(locks, ids.ToId("hasFilterMask"), l.HasFilterMask());
    PutObject(d, ids.ToId("layerLocking"), ids.ToId("layerLocking"), locks);
    // The mask flags also stand in the layer's own descriptor, where readers may look.
    PutBool(d, ids.ToId("hasUserMask"), l.mask.present);
    PutBool(d, ids.ToId("hasVectorMask"), l.HasVectorMask());
    PutBool(d, ids.ToId("hasFilterMask"), l.HasFilterMask());
    psapi::ActionDescriptor bounds;
    PutUnit(bounds, FourCC("Top "), psapi::kUnitPixels, l.bounds.top);
    PutUnit(bounds, FourCC("Left"), psapi::kUnitPixels, l.bounds.left);
    PutUnit(bounds, FourCC("Btom"), psapi::kUnitPixels, l.bounds.bottom);
    PutUnit(bounds, FourCC("Rght"), psapi::kUnitPixels, l.bounds.right);
    PutObject(d, ids.ToId("bounds"), FourCC("Rctn"), bounds);
    // Link group 0 means not linked; without that test all unlinked layers would be listed as
    // partners of each other. Partners are named by id, which does not depend on their place in
    // the list, and the layer itself is left out.
    psapi::ActionList linked;
    if (l.linkGroup != 0)
        for (const auto& other : doc.Layers())
            if (other.id != l.id && other.linkGroup == l.linkGroup) {
                psapi::ActionReference r;
                r.Append(Part(psapi::kFormIdentifier, FourCC("Lyr "), uint32_t(other.id)));
                linked.Append(ReferenceValue(r));
            }
    PutList(d, FourCC("LnkL"), linked);
    return d;
}

// Nests the path as a 'PthC' object holding a 'PthC' list with one 'PaCm' component, whose
// subpaths hold their points. All subpaths share that component, and a path without subpaths still
// gets it, with an empty list.
psapi::ActionDescriptor ObjectDescriptors::PathProps(HostDocument& hd, int index)
{
    const DocPath& p = hd.doc->Paths()[size_t(index)];
    psapi::ActionDescriptor d;
    PutText(d, FourCC("PthN"), p.name);
    PutInt(d, FourCC("ItmI"), index + 1);
    auto point = [](const PixelPoint& pt) {
        psapi::ActionDescriptor o;
        PutUnit(o, FourCC("Hrzn"), psapi::kUnitPixels, pt.h);
        PutUnit(o, FourCC("Vrtc"), psapi::kUnitPixels, pt.v);
        return o;
    };
    psapi::ActionList subpaths;
    for (const auto& sp : p.subpaths) {
        psapi::ActionList points;
        for (const auto& k : sp.knots) {
            psapi::ActionDescriptor pt;
            // The anchor is wrapped in a list of one entry, while the two direction points are
            // plain objects; readers depend on that difference in type.
            psapi::ActionList anchors;
            anchors.Append(ObjectValue(FourCC("Pnt "), point(k.anchor)));
            PutList(pt, FourCC("Anch"), anchors);
            PutObject(pt, FourCC("Fwd "), FourCC("Pnt "), point(k.leaving));
            PutObject(pt, FourCC("Bwd "), FourCC("Pnt "), point(k.preceding));
            PutBool(pt, FourCC("Smoo"), k.linked);
            points.Append(ObjectValue(FourCC("Pthp"), pt));
        }
        psapi::ActionDescriptor s;
        PutBool(s, FourCC("Clsp"), sp.closed);
        PutList(s, FourCC("Pts "), points);
        subpaths.Append(ObjectValue(FourCC("Sbpl"), s));
    }
    psapi::ActionDescriptor component;
    // 'SbpL' is the key of the list and 'Sbpl' the class of its entries. They differ only in the
    // case of the last letter.
    PutList(component, FourCC("SbpL"), subpaths);
    psapi::ActionList components;
    components.Append(ObjectValue(FourCC("PaCm"), component));
    psapi::ActionDescriptor contents;
    PutList(contents, FourCC("PthC"), components);
    PutObject(d, FourCC("PthC"), FourCC("PthC"), contents);
    return d;
}

// The test for missing and class-only references has to come first, since the cases below
// dereference ref.doc and use ref.index, which may then be null or -1. A property named by the
// reference is not picked out here; the result is the whole descriptor.
std::optional<psapi::ActionDescriptor> ObjectDescriptors::Describe(Host& host, const ObjectRef& ref)
{
    if (ref.missing || ref.classOnly)
        return std::nullopt;
    switch (ref.kind) {
    case ObjectRef::Kind::Application:
        return Application(host);
    case ObjectRef::Kind::Document:
        return DocumentProps(host, *ref.doc);
    case ObjectRef::Kind::Channel:
        return ChannelProps(*ref.doc, ref.index);
    case ObjectRef::Kind::Layer:
        return LayerProps(host, *ref.doc, ref.index);
    case ObjectRef::Kind::Path:
        return PathProps(*ref.doc, ref.index);
    case ObjectRef::Kind::Guide: {
        const Guide& g = ref.doc->doc->Guides()[size_t(ref.index)];
        psapi::ActionDescriptor d;
        PutUnit(d, FourCC("Pstn"), psapi::kUnitPixels, g.position);
        PutEnum(d, FourCC("Ornt"), FourCC("Ornt"), g.horizontal ? FourCC("Hrzn") : FourCC("Vrtc"));
        return d;
    }
    // Layer masks, selections, history states and snapshots can be resolved, but have no
    // descriptor here.
    default:
        return std::nullopt;
    }
}

} // namespace tvrk::host
