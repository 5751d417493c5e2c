// Events on whole documents: make, duplicate, open, close, save, canvas and image size,
// mode and depth conversion, crop, flatten, print options, printing, purge and colour reset.
#include "platform/cmm/jovCMM.h"
#include "platform/host/HostError.h"
#include "platform/host/events/BitmapScreens.h"
#include "platform/host/events/DescriptorAccess.h"
#include "platform/host/events/DocumentReshape.h"
#include "platform/host/events/EventContext.h"
#include "platform/host/events/ObjectDescriptors.h"
#include "platform/host/events/PlaneOps.h"
#include "platform/host/events/PrintEvent.h"
#include "platform/host/events/StringIds.h"
#include "platform/host/io/DocumentFile.h"
#include "platform/psapi/ImageModes.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace tvrk::host::events {

using namespace desc;

// The result descriptor shared by make, duplicate and open: the document's ID and title. Open adds
// the file's path to it.
psapi::ActionDescriptor DocumentAnswer(const Document& doc)
{
    psapi::ActionDescriptor d;
    PutInt(d, FourCC("DocI"), doc.Id());
    PutText(d, FourCC("Ttl "), doc.Title());
    return d;
}

namespace {

constexpr DescriptorKeyID kNull = FourCC("null");

// Converts by unit: distances are points, so 144 at 300 pixels per inch gives 600, and percentages
// refer to current, so 50 of 800 gives 400. Pixels and unit 0, a number without a unit, pass
// unchanged. Any other unit throws.
int32_t ToPixels(double v, DescriptorUnitID unit, double resolution, int32_t current)
{
    double px = v;
    if (unit == psapi::kUnitDistance)
        px = v * resolution / 72.0;
    else if (unit == psapi::kUnitPercent)
        px = current * v / 100.0;
    else if (unit != psapi::kUnitPixels && unit != 0)
        throw HostError(psapi::kPSParamErr, "a size in unit '" + FourCCText(unit) + "'");
    // Written as a negated range so that NaN fails as well. The limit also keeps the rounded value
    // inside int32_t.
    if (!(px >= 1.0 && px <= 300000.0))
        throw HostError(psapi::kPSParamErr, "a document side runs from 1 to 300000 pixels");
    return int32_t(std::lround(px));
}

// Looks a profile up by name and returns a copy of its data. An unknown name throws; a profile
// that does not give its size and data yields an empty vector.
std::vector<uint8_t> ProfileBytes(const std::string& name)
{
    jovCMMProfile p = jovCMM_LoadProfileFromName(name.c_str(), 0);
    if (!p)
        throw HostError(psapi::kPSParamErr, "no colour profile is named \"" + name + "\"");
    uint32_t size = 0;
    const void* data = nullptr;
    std::vector<uint8_t> bytes;
    if (jovCMM_GetProfileInformation(p, kJovCMMInfoDataSize, &size, sizeof size) == 0 &&
        jovCMM_GetProfileInformation(p, kJovCMMInfoDataPointer, &data, sizeof data) == 0 && data)
        bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    // Closed only after the copy above, because data points to memory obtained from the open
    // profile.
    jovCMM_CloseProfile(&p);
    return bytes;
}

// Bitmap and multichannel are matched directly, the other modes through the psapi code table.
// Codes that table does not know, and HSL and HSB, throw, so a caller gets back only a mode that
// passed these tests.
int16_t ModeOfClass(DescriptorClassID cls)
{
    if (cls == psapi::kModeClassBitmap || cls == psapi::kModeBitmap)
        return Document::kBitmap;
    if (cls == psapi::kModeClassMultichannel)
        return Document::kMultichannel;
    const int16_t m = psapi::ImageModeOfModeCode(cls);
    if (m == psapi::kImageModeNone || m == psapi::kImageModeHSL || m == psapi::kImageModeHSB)
        throw HostError(psapi::kPSParamErr, "no document mode '" + FourCCText(cls) + "'");
    return m;
}

// Handles two forms of make: a new document described under 'Nw  ', and a document made from a
// layer named under 'Usng'. A make of anything else returns false, while a recognised form with
// bad values throws.
bool MakeDocument(EventContext& ctx)
{
    if (ObjectClass(ctx.in, FourCC("Nw  ")) == FourCC("Dcmn")) {
        // ObjectClass has just found an object under this key, so the lookup neither misses nor
        // meets a wrong type.
        const psapi::ActionDescriptor* nw = OptObject(ctx.in, FourCC("Nw  "));
        const auto modeCls = OptClass(*nw, psapi::kEnumTypeMode);
        const int16_t mode = modeCls ? ModeOfClass(*modeCls) : Document::kRGB;
        const double res = OptNumber(*nw, FourCC("Rslt")).value_or(72.0);
        if (!(res > 0.0 && res <= 1e5))
            throw HostError(psapi::kPSParamErr, "resolution out of range");
        // Sizes of a new document arrive in points, whatever unit they name.
        DescriptorUnitID wu = 0, hu = 0;
        const double w = GetNumber(*nw, FourCC("Wdth"), &wu), h = GetNumber(*nw, FourCC("Hght"), &hu);
        if (wu == psapi::kUnitPercent || hu == psapi::kUnitPercent)
            throw HostError(psapi::kPSParamErr, "a new document's size cannot be a percentage");
        // The unit is forced to distance: 612 at 300 pixels per inch becomes 2550 pixels. The last
        // argument serves percentages only, which were refused above, so 0 will do.
        const int32_t width = ToPixels(w, psapi::kUnitDistance, res, 0);
        const int32_t height = ToPixels(h, psapi::kUnitDistance, res, 0);
        // Without a depth, bitmap gets 1 bit and the other modes 8. The pair is then checked,
        // since not each mode goes with each depth.
        const int depth = OptInt(*nw, FourCC("Dpth")).value_or(mode == Document::kBitmap ? 1 : 8);
        if (!Document::IsSupported(mode, depth))
            throw HostError(psapi::kPSParamErr, "mode " + std::to_string(mode) + " cannot hold " +
                                                    std::to_string(depth) + " bits");
        const DescriptorEnumID fill = OptEnum(*nw, FourCC("Fl  ")).value_or(FourCC("Wht "));
        if (fill != FourCC("Wht ") && fill != FourCC("BckC") && fill != FourCC("Trns"))
            throw HostError(psapi::kPSParamErr, "no fill '" + FourCCText(fill) + "'");
        std::vector<uint8_t> icc;
        // The profile is loaded before the document exists, so an unknown name throws with nothing
        // added to the host.
        if (auto profile = OptText(*nw, ctx.host.Strings().ToId("profile")); profile && !profile->empty())
            icc = ProfileBytes(*profile);
        auto doc = std::make_unique<Document>(mode, width, height, depth, res);
        doc->SetTitle(OptText(*nw, FourCC("Nm  ")).value_or(""));
        doc->SetIccProfile(std::move(icc));
        // Only the transparent fill creates a layer, which also becomes the target. With 'Wht '
        // and 'BckC' no layer is added here.
        if (fill == FourCC("Trns")) {
            if (mode == Document::kBitmap || mode == Document::kIndexed || mode == Document::kMultichannel)
                throw HostError(psapi::kPSParamErr, "this mode has no transparent layers");
            DocLayer& l = doc->AddLayer("Layer 1", PixelRect{0, 0, height, width});
            doc->TargetLayerIds() = {l.id};
        }
        // Comes after the setup steps, so that the new document starts out as unmodified whatever
        // they did to the flag.
        doc->SetDirty(false);
        const int32_t id = ctx.host.AddDocument(std::move(doc));
        ctx.host.NoteCreated(id);
        // doc was moved into the host, so the answer has to be built from the document found again
        // by its ID.
        ctx.result =
            std::make_unique<psapi::ActionDescriptor>(DocumentAnswer(*ctx.host.FindDocument(id)->doc));
        return true;
    }
    // A document made from the target layer.
    auto ref = ctx.Ref(kNull);
    // The second form needs a reference to the document class rather than to one document, plus
    // the source layer under 'Usng'.
    if (ref && ref->kind == ObjectRef::Kind::Document && ref->classOnly && ctx.in.HasKey(FourCC("Usng"))) {
        const ObjectRef layerRef = ctx.RequireRef(FourCC("Usng"));
        if (layerRef.kind != ObjectRef::Kind::Layer)
            throw HostError(psapi::kPSWrongTypeErr, "a document is made from a layer");
        const Document& src = *EventContext::DocOf(layerRef).doc;
        // Taken by value: the ID and name are changed below, and the source document must keep its
        // own.
        DocLayer layer = src.Layers()[size_t(layerRef.index)];
        if (layer.section != DocLayer::Section::Content)
            throw HostError(psapi::kPSParamErr, "a document is made from a layer, not a group");
        auto doc =
            std::make_unique<Document>(src.Mode(), src.Width(), src.Height(), src.Depth(), src.Resolution());
        doc->SetTitle(OptText(ctx.in, FourCC("Nm  ")).value_or(""));
        doc->SetIccProfile(src.IccProfile());
        // The layer's old ID came from the source document. It gets one from the new document's
        // counter, which is then moved on so that the next layer does not receive the same ID.
        layer.id = doc->NextLayerId();
        doc->SetNextLayerId(layer.id + 1);
        if (auto name = OptText(ctx.in, FourCC("LyrN")))
            layer.name = *name;
        doc->MutableLayers().push_back(std::move(layer));
        doc->TargetLayerIds() = {doc->Layers().back().id};
        doc->SetDirty(false);
        const int32_t id = ctx.host.AddDocument(std::move(doc));
        ctx.host.NoteCreated(id);
        ctx.result =
            std::make_unique<psapi::ActionDescriptor>(DocumentAnswer(*ctx.host.FindDocument(id)->doc));
        return true;
    }
    return false;
}

// Claims the event only for a reference to a document itself; a reference to one of its
// properties, or to something else, returns false.
bool Duplicate(EventContext& ctx)
{
    auto ref = ctx.Ref(kNull);
    if (!ref || ref->kind != ObjectRef::Kind::Document || ref->property != 0)
        return false;
    if (ref->missing)
        throw HostError(psapi::kPSIndexRangeErr, "no such document");
    const Document& src = *ref->doc->doc;
    std::string name = OptText(ctx.in, FourCC("Nm  ")).value_or(src.Title() + " copy");
    if (ctx.WantsDialog()) {
        // The host's own dialog: without dialogs, a cancel.
        HostDialogs* dialogs = ctx.host.Dialogs();
        // The assignment yields true, so a cancel counts as a handled event, with ctx.cancelled
        // telling the caller why there is no result.
        if (!dialogs || !dialogs->ConfirmDuplicate(name))
            return ctx.cancelled = true;
    }
    auto doc = std::make_unique<Document>(src);
    doc->SetTitle(name);
    // The copy must not keep the source's file: with an empty path, a plain save of the copy is
    // refused instead of overwriting the original.
    doc->SetFilePath({});
    doc->SetDirty(false);
    const int32_t id = ctx.host.AddDocument(std::move(doc));
    ctx.host.NoteCreated(id);
    ctx.result = std::make_unique<psapi::ActionDescriptor>(DocumentAnswer(*ctx.host.FindDocument(id)->doc));
    return true;
}

// The path comes either from the host's dialog or from the event's 'null' key, never from both.
// The file's existence is tested before the host is asked to open it.
bool Open(EventContext& ctx)
{
    std::string path;
    if (ctx.WantsDialog()) {
        HostDialogs* dialogs = ctx.host.Dialogs();
        if (!dialogs || !dialogs->ChooseFileToOpen(path))
            return ctx.cancelled = true; // success without a result
    } else {
        auto p = OptAliasPath(ctx.in, kNull);
        if (!p)
            throw HostError(psapi::kPSKeyNotFoundErr, "'Opn ' needs the file under 'null'");
        path = *p;
    }
    if (!std::filesystem::exists(path))
        throw HostError(-43, "no file \"" + path + "\"");
    const int32_t id = ctx.host.OpenDocument(path);
    ctx.host.NoteCreated(id);
    auto answer = DocumentAnswer(*ctx.host.FindDocument(id)->doc);
    // Put under the same key from which the event takes its path, so the answer also tells which
    // file a dialog has chosen.
    PutAliasPath(answer, kNull, path);
    ctx.result = std::make_unique<psapi::ActionDescriptor>(std::move(answer));
    return true;
}

// A document reference overrides the target document. Without 'Svng' the answer is no, so changes
// are dropped without a question.
bool Close(EventContext& ctx)
{
    HostDocument* hd = &ctx.TargetDoc();
    if (auto ref = ctx.Ref(kNull)) {
        if (ref->kind != ObjectRef::Kind::Document || ref->missing)
            throw HostError(psapi::kPSIndexRangeErr, "no such document");
        hd = ref->doc;
    }
    const DescriptorEnumID saving = OptEnum(ctx.in, FourCC("Svng")).value_or(FourCC("N   "));
    if (saving == FourCC("Ys  ")) {
        if (hd->doc->FilePath().empty())
            throw HostError(psapi::kPSParamErr, "the document has no file to save to");
        // Saving comes before closing: if it throws, CloseDocument is not reached and the document
        // stays open.
        ctx.host.SaveDocumentInPlace(hd->doc->Id());
    } else if (saving != FourCC("N   ")) {
        throw HostError(psapi::kPSParamErr, "closing asks to save yes or no");
    }
    ctx.host.CloseDocument(hd->doc->Id());
    return true;
}

// Without 'As  ' the document is saved to the file it already has. With it, the object's class
// picks the format, the object holds that format's options, and 'In  ' names the file.
bool Save(EventContext& ctx)
{
    HostDocument& hd = ctx.TargetDoc();
    DescriptorClassID cls = 0;
    const auto* as = OptObject(ctx.in, FourCC("As  "), &cls);
    if (!as) {
        if (hd.doc->FilePath().empty())
            throw HostError(psapi::kPSParamErr, "the document has never been saved");
        ctx.host.SaveDocumentInPlace(hd.doc->Id());
        return true;
    }
    auto path = OptAliasPath(ctx.in, FourCC("In  "));
    if (!path)
        throw HostError(psapi::kPSKeyNotFoundErr, "a save needs the file under 'In  '");
    std::string target = *path;
    // Adds the format's extension only to a name that has none, so a different extension given by
    // the caller stays. 'LwCs' lowers the case of the extension alone: PHOTO.PSD becomes
    // PHOTO.psd.
    auto withExtension = [&](const char* ext) {
        std::filesystem::path p(target);
        if (p.extension().empty())
            p += ext;
        if (OptBool(ctx.in, FourCC("LwCs")).value_or(false)) {
            std::string e = p.extension().string();
            for (auto& c : e)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            p.replace_extension(e);
        }
        return p.string();
    };
    // 'Cpy ' saves a copy: the open document keeps its file, title and dirty flag,
    // whether the save succeeds or not.
    const bool copy = OptBool(ctx.in, FourCC("Cpy ")).value_or(false);
    const std::string keptPath = hd.doc->FilePath(), keptTitle = hd.doc->Title();
    const bool keptDirty = hd.doc->IsDirty();
    const auto restore = [&] {
        if (copy) {
            hd.doc->SetFilePath(keptPath);
            hd.doc->SetTitle(keptTitle);
            hd.doc->SetDirty(keptDirty);
        }
    };
    // The try block also covers the format test and the reading of options, so state is restored
    // when one of those throws and not just when writing fails.
    try {
        switch (cls) {
        case FourCC("Pht3"):
            DocumentFile::SaveAsPSD(*hd.doc, withExtension(".psd"));
            break;
        case FourCC("Pht8"):
            DocumentFile::SaveAsPSB(*hd.doc, withExtension(".psb"));
            break;
        case FourCC("TIFF"):
            // The first flag is true for the 'Mcnt' byte order; without 'BytO' it is false.
            // Compression stays off unless 'LZWC' asks for it.
            DocumentFile::SaveAsTIFF(*hd.doc, withExtension(".tif"),
                                     OptEnum(*as, FourCC("BytO")).value_or(FourCC("IBMP")) == FourCC("Mcnt"),
                                     OptBool(*as, FourCC("LZWC")).value_or(false));
            break;
        case FourCC("PNGF"):
            DocumentFile::ExportPNG(*hd.doc, withExtension(".png"));
            break;
        default:
            throw HostError(psapi::kPSParamErr, "no file format '" + FourCCText(cls) + "'");
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return true;
}

// Finds the document that CanvasSize works on: the one referred to, or the target when there is no
// reference or it names just the class. The other reshaping events here take the target document
// directly.
HostDocument& DocumentOf(EventContext& ctx)
{
    if (auto ref = ctx.Ref(kNull)) {
        if (ref->kind != ObjectRef::Kind::Document)
            throw HostError(psapi::kPSWrongTypeErr, "the event works on a document");
        if (ref->classOnly)
            return ctx.TargetDoc();
        if (ref->missing)
            throw HostError(psapi::kPSIndexRangeErr, "no such document");
        return *ref->doc;
    }
    return ctx.TargetDoc();
}

// A side that is not given keeps its present length, and percentages refer to that length. Sizes
// and anchors are checked before ctx.Change, so a bad one leaves the document as it was.
bool CanvasSize(EventContext& ctx)
{
    HostDocument& hd = DocumentOf(ctx);
    Document& doc = *hd.doc;
    DescriptorUnitID wu = 0, hu = 0;
    const int32_t w = ctx.in.HasKey(FourCC("Wdth")) ? ToPixels(GetNumber(ctx.in, FourCC("Wdth"), &wu), wu,
                                                               doc.Resolution(), doc.Width())
                                                    : doc.Width();
    const int32_t h = ctx.in.HasKey(FourCC("Hght")) ? ToPixels(GetNumber(ctx.in, FourCC("Hght"), &hu), hu,
                                                               doc.Resolution(), doc.Height())
                                                    : doc.Height();
    const DescriptorEnumID ha = OptEnum(ctx.in, FourCC("Hrzn")).value_or(FourCC("Cntr"));
    const DescriptorEnumID va = OptEnum(ctx.in, FourCC("Vrtc")).value_or(FourCC("Cntr"));
    // The offsets split the growth by anchor. From 100 to 140 pixels wide, dx is 0 for left, 20
    // for centre and 40 for right. When the canvas shrinks they turn negative.
    int32_t dx = 0, dy = 0;
    if (ha == FourCC("Cntr"))
        dx = (w - doc.Width()) / 2;
    else if (ha == FourCC("Rght"))
        dx = w - doc.Width();
    else if (ha != FourCC("Left"))
        throw HostError(psapi::kPSParamErr, "no horizontal anchor '" + FourCCText(ha) + "'");
    if (va == FourCC("Cntr"))
        dy = (h - doc.Height()) / 2;
    else if (va == FourCC("Btom"))
        dy = h - doc.Height();
    else if (va != FourCC("Top "))
        throw HostError(psapi::kPSParamErr, "no vertical anchor '" + FourCCText(va) + "'");
    ctx.Change(hd, "Canvas Size");
    DocumentReshape::Canvas(doc, w, h, dx, dy);
    return true;
}

// Three outcomes: given sides resample to them, a resolution with an interpolation method
// resamples in proportion, and otherwise only the stored resolution changes while the pixels stay.
bool ImageSize(EventContext& ctx)
{
    HostDocument& hd = ctx.TargetDoc();
    Document& doc = *hd.doc;
    const double res = OptNumber(ctx.in, FourCC("Rslt")).value_or(doc.Resolution());
    if (!(res > 0.0 && res <= 1e5))
        throw HostError(psapi::kPSParamErr, "resolution out of range");
    const auto interp = OptEnum(ctx.in, FourCC("Intr"));
    const bool constrain = OptBool(ctx.in, FourCC("CnsP")).value_or(false);
    DescriptorUnitID wu = 0, hu = 0;
    std::optional<int32_t> w, h;
    if (ctx.in.HasKey(FourCC("Wdth")))
        w = ToPixels(GetNumber(ctx.in, FourCC("Wdth"), &wu), wu, res, doc.Width());
    if (ctx.in.HasKey(FourCC("Hght")))
        h = ToPixels(GetNumber(ctx.in, FourCC("Hght"), &hu), hu, res, doc.Height());
    // One side alone settles the other. For an 800 by 600 document, a width of 400 gives a height
    // of 300 with 'CnsP' and leaves 600 without it. After these two steps w and h are either both
    // set or both empty, so the tests below look at w alone.
    if (w && !h)
        h = constrain ? std::max(1, int32_t(std::lround(double(*w) * doc.Height() / doc.Width())))
                      : doc.Height();
    if (h && !w)
        w = constrain ? std::max(1, int32_t(std::lround(double(*h) * doc.Width() / doc.Height())))
                      : doc.Width();
    if (!w && interp) {
        // Resampling to a new resolution keeps the printed size.
        w = std::max(1, int32_t(std::lround(doc.Width() * res / doc.Resolution())));
        h = std::max(1, int32_t(std::lround(doc.Height() * res / doc.Resolution())));
    }
    ctx.Change(hd, "Image Size");
    if (!w) {
        doc.SetResolution(res);
        return true;
    }
    // Resampling a large document takes a while: the program's progress display shows
    // how far it has come.
    HostProgress* progress = ctx.host.Progress();
    // Stays an empty function when the host has no progress display, so it must be tested before
    // it is called.
    std::function<void(double, double)> amount;
    if (progress) {
        progress->Step("Image Size");
        amount = [progress](double done, double total) { progress->Amount(done, total); };
    }
    // Ends the display from a destructor, so that it is closed on the normal return and also when
    // the resampling throws.
    struct EndProgress
    {
        HostProgress* p;
        ~EndProgress()
        {
            if (p)
                p->End();
        }
    } end{progress};
    // Only 'Nrst' sets the flag; other methods, and none at all, pass false.
    DocumentReshape::ImageSize(doc, *w, *h, res, interp && *interp == FourCC("Nrst"), amount);
    return true;
}

// The choices for turning grey into bitmap. An empty resolution keeps the document's, and
// frequency, angle and shape matter only for the halftone screen, method 'HlfS'.
struct BitmapOptions
{
    std::optional<double> resolution;
    DescriptorEnumID method = 0; // 0: the current threshold
    double frequency = 53.0, angle = 45.0;
    BitmapScreens::Shape shape = BitmapScreens::Shape::Round;
};

// Only reads and checks; ConvertMode calls it before ctx.Change, so bad options throw while the
// document is still whole. The screen's keys are looked at only when the method is 'HlfS'.
BitmapOptions ReadBitmapOptions(const psapi::ActionDescriptor& o, double documentResolution)
{
    BitmapOptions b;
    if (auto r = OptNumber(o, FourCC("Rslt"))) {
        if (!(*r >= 1.0 && *r <= 1e5))
            throw HostError(psapi::kPSParamErr, "the output resolution runs from 1 to 100000");
        b.resolution = *r;
    }
    if (auto m = OptEnum(o, FourCC("Mthd"))) {
        if (*m != FourCC("Thrh") && *m != FourCC("PtnD") && *m != FourCC("DfnD") && *m != FourCC("HlfS"))
            throw HostError(psapi::kPSParamErr, "no bitmap method '" + FourCCText(*m) + "'");
        b.method = *m;
    }
    if (b.method == FourCC("HlfS")) {
        b.frequency = GetNumber(o, FourCC("Frqn"));
        // The limit follows the output resolution when one is given, because ScreenGrey resamples
        // to it before it screens. At 300 the highest frequency is 150.
        const double res = b.resolution.value_or(documentResolution);
        // A cell needs at least two pixels across to hold a dot.
        if (!(b.frequency >= 1.0 && b.frequency <= res / 2.0))
            throw HostError(psapi::kPSParamErr, "the screen frequency runs from 1 to half the resolution");
        b.angle = OptNumber(o, FourCC("Angl")).value_or(45.0);
        if (!(b.angle >= -180.0 && b.angle <= 180.0))
            throw HostError(psapi::kPSParamErr, "the screen angle runs from -180 to 180 degrees");
        static constexpr std::pair<DescriptorEnumID, BitmapScreens::Shape> kShapes[] = {
            {FourCC("Rnd "), BitmapScreens::Shape::Round},   {FourCC("Dmnd"), BitmapScreens::Shape::Diamond},
            {FourCC("Elps"), BitmapScreens::Shape::Ellipse}, {FourCC("Ln  "), BitmapScreens::Shape::Line},
            {FourCC("Sqr "), BitmapScreens::Shape::Square},  {FourCC("Crs "), BitmapScreens::Shape::Cross}};
        const DescriptorEnumID shape = OptEnum(o, FourCC("Shp ")).value_or(FourCC("Rnd "));
        // A code outside the table must throw: b.shape already holds Round, so without this flag
        // an unknown shape would pass as a round one.
        bool found = false;
        for (const auto& [code, s] : kShapes)
            if (code == shape)
                b.shape = s, found = true;
        if (!found)
            throw HostError(psapi::kPSParamErr, "no screen shape '" + FourCCText(shape) + "'");
    }
    return b;
}

// Resamples a flat grey document to the output resolution and leaves its grey plane
// black and white by the method, ready for the plain threshold of the mode change.
void ScreenGrey(Document& doc, const BitmapOptions& b)
{
    if (!doc.Layers().empty())
        throw HostError(psapi::kPSParamErr, "flatten the layers before converting to bitmap");
    if (b.resolution && *b.resolution != doc.Resolution()) {
        const double scale = *b.resolution / doc.Resolution();
        // Worked out in double so that the size limit is tested before the conversion to int32_t.
        // From 72 to 300, 1000 pixels give 4166.67 and so 4167; a side never falls below 1.
        const double w = std::max(1.0, std::round(doc.Width() * scale));
        const double h = std::max(1.0, std::round(doc.Height() * scale));
        if (w > 300000.0 || h > 300000.0)
            throw HostError(psapi::kPSParamErr, "the output resolution makes the document too large");
        DocumentReshape::ImageSize(doc, int32_t(w), int32_t(h), *b.resolution, false);
    }
    // With no method the resampling above is all there is to do, and the mode change applies its
    // own threshold.
    if (b.method == 0)
        return;
    TiledPlane& plane = doc.MutableChannels().at(0).plane;
    // The methods work on 8-bit samples, so a copy of one byte per sample is made and the plane
    // itself is replaced only at the end.
    TiledPlane grey = PlaneOps::ConvertDepth(plane, 1);
    const int32_t w = grey.Width(), h = grey.Height();
    // The whole picture goes into one buffer, row after row with no gap, w bytes to a row.
    std::vector<uint8_t> px(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        grey.ReadRow(y, 0, w, px.data() + size_t(y) * size_t(w));
    switch (b.method) {
    case FourCC("Thrh"):
        BitmapScreens::Threshold(px);
        break;
    case FourCC("PtnD"):
        BitmapScreens::Pattern(px, w, h);
        break;
    case FourCC("DfnD"):
        BitmapScreens::Diffusion(px, w, h);
        break;
    // This is 'HlfS': ReadBitmapOptions lets only four methods through, and method 0 has returned
    // above.
    default:
        BitmapScreens::Screen(px, w, h, doc.Resolution(), b.frequency, b.angle, b.shape);
        break;
    }
    for (int32_t y = 0; y < h; ++y)
        grey.WriteRow(y, 0, w, px.data() + size_t(y) * size_t(w));
    // Back to the sample size the plane had, which is read before the assignment replaces the
    // plane.
    plane = PlaneOps::ConvertDepth(grey, plane.BytesPerSample());
}

// Changes mode, depth or both; at least one must be given. Reading and checking the keys come
// first, then ctx.Change, then the screening, the mode and the depth in that order.
bool ConvertMode(EventContext& ctx)
{
    HostDocument& hd = ctx.TargetDoc();
    Document& doc = *hd.doc;
    const auto depth = OptInt(ctx.in, FourCC("Dpth"));
    // The target mode is a class, or an object of that class holding its options.
    const psapi::ActionValue* target = ctx.in.Find(FourCC("T   "));
    // The type is looked at first because OptClass would throw on an object and OptObject on a
    // class.
    const bool withOptions =
        target && (target->type == psapi::kTypeObject || target->type == psapi::kTypeGlobalObject);
    DescriptorClassID objectClass = 0;
    const psapi::ActionDescriptor* options =
        withOptions ? OptObject(ctx.in, FourCC("T   "), &objectClass) : nullptr;
    auto to = withOptions ? std::optional<DescriptorClassID>(objectClass) : OptClass(ctx.in, FourCC("T   "));
    if (!depth && !to)
        throw HostError(psapi::kPSKeyNotFoundErr, "a conversion needs 'T   ' or 'Dpth'");
    if (depth && *depth != 8 && *depth != 16 && *depth != 32 && *depth != 1)
        throw HostError(psapi::kPSParamErr, "no depth of " + std::to_string(*depth) + " bits");
    // Without 'T   ' this is the present mode, and DocumentReshape::Mode is not called.
    const int16_t mode = to ? ModeOfClass(*to) : doc.Mode();
    std::optional<BitmapOptions> bitmap;
    // The options are read only for grey to bitmap. From another mode they are passed over, and
    // the mode change runs without screening.
    if (options && mode == Document::kBitmap && doc.Mode() == Document::kGrayscale)
        bitmap = ReadBitmapOptions(*options, doc.Resolution());
    if (options && mode == Document::kGrayscale && doc.Mode() == Document::kBitmap) {
        if (auto ratio = OptInt(*options, FourCC("Rt  ")); ratio && *ratio != 1)
            throw HostError(psapi::kPSParamErr, "bitmap to grey takes a size ratio of 1 only");
    }
    ctx.Change(hd, "Convert Mode");
    // Must run while the document is still grey, since it rewrites the grey plane that the mode
    // change then thresholds.
    if (bitmap)
        ScreenGrey(doc, *bitmap);
    if (to)
        DocumentReshape::Mode(doc, mode);
    if (depth)
        DocumentReshape::Depth(doc, *depth);
    hd.TargetComponents();
    return true;
}

// The rectangle comes from 'T   ' if given, else from the bounds of the selection, else it is the
// whole document.
bool Crop(EventContext& ctx)
{
    HostDocument& hd = ctx.TargetDoc();
    Document& doc = *hd.doc;
    PixelRect r{0, 0, doc.Height(), doc.Width()};
    if (const auto* t = OptObject(ctx.in, FourCC("T   "))) {
        // The order is top, left, bottom, right. All four sides are required, and a missing one
        // throws before anything changes. Fractions are rounded to whole pixels.
        r = PixelRect{int32_t(std::lround(GetNumber(*t, FourCC("Top ")))),
                      int32_t(std::lround(GetNumber(*t, FourCC("Left")))),
                      int32_t(std::lround(GetNumber(*t, FourCC("Btom")))),
                      int32_t(std::lround(GetNumber(*t, FourCC("Rght"))))};
    } else if (doc.Selection()) {
        // The bounds of the selection.
        const TiledPlane& s = *doc.Selection();
        // Starts inside out, top and left at the far edges and bottom and right at 0, so the first
        // selected row sets all four sides. If no row has a selected pixel it stays empty and is
        // refused below.
        PixelRect b{s.Height(), s.Width(), 0, 0};
        const size_t bytes = size_t(s.BytesPerSample());
        std::vector<uint8_t> row(size_t(s.Width()) * bytes);
        for (int32_t y = 0; y < s.Height(); ++y) {
            s.ReadRow(y, 0, s.Width(), row.data());
            // A row's first and last selected pixels: its first and last bytes not 0.
            const auto first = std::find_if(row.begin(), row.end(), [](uint8_t v) { return v != 0; });
            if (first == row.end())
                continue;
            const auto last = std::find_if(row.rbegin(), row.rend(), [](uint8_t v) { return v != 0; });
            // Byte positions are divided down to pixels: with 2 bytes per sample, byte 7 lies in
            // pixel 3. For the last one, rend minus the reverse iterator minus 1 gives the forward
            // index of that byte.
            const auto x0 = int32_t(size_t(first - row.begin()) / bytes);
            const auto x1 = int32_t(size_t(row.rend() - last - 1) / bytes);
            // Bottom and right are exclusive, hence the added 1: a single selected pixel at row 5
            // gives top 5 and bottom 6.
            b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y + 1);
            b.left = std::min(b.left, x0), b.right = std::max(b.right, x1 + 1);
        }
        if (b.IsEmpty())
            throw HostError(psapi::kPSParamErr, "the selection is empty");
        r = b;
    }
    ctx.Change(hd, "Crop");
    DocumentReshape::Crop(doc, r);
    // The selection is dropped after any crop, also when the rectangle came from 'T   '.
    doc.SetSelection(std::nullopt);
    return true;
}

bool Flatten(EventContext& ctx)
{
    HostDocument& hd = ctx.TargetDoc();
    ctx.Change(hd, "Flatten Image");
    DocumentReshape::Flatten(*hd.doc);
    return true;
}

bool SetPrintOptions(EventContext& ctx, const ObjectRef& ref)
{
    HostDocument& hd = EventContext::DocOf(ref);
    const psapi::ActionDescriptor& to = GetObject(ctx.in, FourCC("T   "));
    // Works on a copy: if a value is refused while the options are applied, the document keeps its
    // old ones and ctx.Change has not been called.
    PrintOptions p = hd.doc->Print();
    ObjectDescriptors::ApplyPrintOptions(to, p);
    ctx.Change(hd, "Print Options");
    hd.doc->Print() = p;
    return true;
}

bool SelectDocument(EventContext& ctx, const ObjectRef& ref)
{
    if (ref.missing)
        throw HostError(psapi::kPSIndexRangeErr, "no such document");
    ctx.host.SetTargetDocument(ref.doc->doc->Id());
    return true;
}

} // namespace

// Sends an event to its handler by code. False means that the event was not dealt with here,
// either because the code is unknown or because the handler found that it concerns something other
// than a document; bad input throws instead.
bool DocumentEvent(EventContext& ctx)
{
    switch (ctx.event) {
    case FourCC("Mk  "):
        return MakeDocument(ctx);
    case FourCC("Dplc"):
        return Duplicate(ctx);
    case FourCC("Opn "):
        return Open(ctx);
    case FourCC("Cls "):
        return Close(ctx);
    case FourCC("save"):
        return Save(ctx);
    case FourCC("CnvS"):
        return CanvasSize(ctx);
    case FourCC("ImgS"):
        return ImageSize(ctx);
    case FourCC("CnvM"):
        return ConvertMode(ctx);
    case FourCC("Crop"):
        return Crop(ctx);
    case FourCC("FltI"):
        return Flatten(ctx);
    case FourCC("Prnt"):
        return Print(ctx);
    case FourCC("Prge"):
        // Clears the history of the target document alone. With no document open there is nothing
        // to clear, and the event still counts as handled.
        if (HostDocument* hd = ctx.host.TargetDocument())
            hd->history.Clear();
        return true;
    case FourCC("Rset"):
        return true; // the host keeps no foreground and background colours
    // Setting is claimed only for a document's print options. That property's ID is looked up from
    // its string when the event runs; any other reference returns false.
    case FourCC("setd"): {
        auto ref = ctx.Ref(kNull);
        if (ref && ref->kind == ObjectRef::Kind::Document &&
            ref->property == ctx.host.Strings().ToId("printOptions"))
            return SetPrintOptions(ctx, *ref);
        return false;
    }
    case FourCC("slct"): {
        auto ref = ctx.Ref(kNull);
        // The reference must name a particular document: one that gives just the class, or a
        // property, returns false.
        if (ref && ref->kind == ObjectRef::Kind::Document && ref->property == 0 && !ref->classOnly)
            return SelectDocument(ctx, *ref);
        return false;
    }
    default:
        return false;
    }
}

} // namespace tvrk::host::events
