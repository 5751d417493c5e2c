/*
 * Document commands, each building one host event with a PSEventBuilder and playing it. The steps
 * that add keys are not checked one by one: their failures are left to the builder, and the code
 * from Play is what a command returns. Commands that name a document pass the reference suite as
 * well. New documents are described in a nested builder, and the two open commands also convert
 * between file aliases and paths.
 */
#include "framework/host/docport/PSDocumentCommands.h"

#include "framework/host/docport/PSAliasUtilities.h"
#include "framework/host/docport/PSEventBuilder.h"
#include "libs/utilities/NString.h"
#include "platform/psapi/PSCodes.h"

#include <string>

namespace {

constexpr DescriptorUnitID kPixels = psapi::kUnitPixels;

// Pixels at a resolution as the 72-per-inch values a new document takes.
double Points(int32_t pixels, float resolution)
{
    return static_cast<double>(pixels) / static_cast<double>(resolution) * 72.0;
}

} // namespace

// The size goes out as plain pixel counts; Points is used only for new documents. The two anchors
// say which part of the old canvas keeps its place.
SPErr PSCanvasSize(PSControl control, PSDescriptors descriptors, PSReferences references, int32_t width,
                   int32_t height, DescriptorEnumID horizontalAnchor, DescriptorEnumID verticalAnchor)
{
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), PSRefClass(FourCC("Dcmn")))
        .UnitFloat(FourCC("Wdth"), kPixels, width)
        .UnitFloat(FourCC("Hght"), kPixels, height)
        .Enumerated(FourCC("Hrzn"), FourCC("HrzL"), horizontalAnchor)
        .Enumerated(FourCC("Vrtc"), FourCC("VrtL"), verticalAnchor);
    return e.Play(FourCC("CnvS"), psapi::kDialogDontDisplay);
}

// Plays the same 'ImgS' event as PSImageSize but sends no width or height. An interpolation of 0
// means none was chosen, and its key is then left out rather than sent as 0.
SPErr PSSetResolution(PSControl control, PSDescriptors descriptors, float resolution, bool constrain,
                      DescriptorEnumID interpolation)
{
    PSEventBuilder e(control, descriptors);
    e.UnitFloat(FourCC("Rslt"), psapi::kUnitDensity, resolution);
    if (constrain)
        e.Boolean(FourCC("CnsP"), true);
    if (interpolation != 0)
        e.Enumerated(FourCC("Intr"), FourCC("Intp"), interpolation);
    return e.Play(FourCC("ImgS"), psapi::kDialogSilent);
}

// Unlike PSSetResolution, the interpolation key goes out unconditionally, so callers must pass a
// real value rather than 0.
SPErr PSImageSize(PSControl control, PSDescriptors descriptors, int32_t width, int32_t height,
                  float resolution, DescriptorEnumID interpolation)
{
    PSEventBuilder e(control, descriptors);
    e.UnitFloat(FourCC("Wdth"), kPixels, width)
        .UnitFloat(FourCC("Hght"), kPixels, height)
        .UnitFloat(FourCC("Rslt"), psapi::kUnitDensity, resolution)
        .Enumerated(FourCC("Intr"), FourCC("Intp"), interpolation);
    return e.Play(FourCC("ImgS"), psapi::kDialogSilent);
}

// Shares the 'CnvM' event with PSConvertMode; the key present, 'Dpth' here or 'T   ' there, tells
// the host which conversion is meant.
SPErr PSConvertDepth(PSControl control, PSDescriptors descriptors, int32_t depth)
{
    PSEventBuilder e(control, descriptors);
    e.Integer(FourCC("Dpth"), depth);
    return e.Play(FourCC("CnvM"), psapi::kDialogSilent);
}

SPErr PSConvertMode(PSControl control, PSDescriptors descriptors, DescriptorClassID mode)
{
    PSEventBuilder e(control, descriptors);
    e.Class(FourCC("T   "), mode);
    return e.Play(FourCC("CnvM"), psapi::kDialogSilent);
}

// No key is sent, so the area to crop to is left to the host's current state.
SPErr PSCrop(PSControl control, PSDescriptors descriptors)
{
    return PSEventBuilder(control, descriptors).Play(FourCC("Crop"), psapi::kDialogSilent);
}

SPErr PSFlattenImage(PSControl control, PSDescriptors descriptors)
{
    return PSEventBuilder(control, descriptors).Play(FourCC("FltI"), psapi::kDialogSilent, false);
}

SPErr PSApplyCurvesFile(PSControl control, PSDescriptors descriptors, PSHandle alias)
{
    PSEventBuilder e(control, descriptors);
    e.Alias(FourCC("Usng"), alias);
    return e.Play(FourCC("Crvs"), psapi::kDialogSilent);
}

// 'Svng' set to 'N   ' closes without saving and the play is silent, so unsaved changes are lost
// without a question. Save first if they matter.
SPErr PSCloseDocument(PSControl control, PSDescriptors descriptors)
{
    PSEventBuilder e(control, descriptors);
    e.Enumerated(FourCC("Svng"), FourCC("YsN "), FourCC("N   "));
    return e.Play(FourCC("Cls "), psapi::kDialogSilent);
}

// Shows the host's own dialog, so a user who cancels is reported as 'stop', not as success;
// callers should treat that code apart from real failures.
SPErr PSDuplicateDocumentDialog(PSControl control, PSDescriptors descriptors, PSReferences references)
{
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), PSRefEnum(FourCC("Dcmn"), FourCC("Ordn"), FourCC("Frst")));
    return e.Play(FourCC("Dplc"), psapi::kDialogDisplay);
}

SPErr PSDuplicateDocument(PSControl control, PSDescriptors descriptors, PSReferences references,
                          const char* name)
{
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), PSRefEnum(FourCC("Dcmn"), FourCC("Ordn"), FourCC("Frst")));
    // Without a name the key is left out and the host names the copy itself. Only null counts as
    // no name; an empty string is still sent.
    if (name)
        e.UnicodeText(FourCC("Nm  "), name);
    return e.Play(FourCC("Dplc"), psapi::kDialogSilent);
}

SPErr PSMakeDocument(PSControl control, PSDescriptors descriptors, int32_t width, int32_t height,
                     float resolution, DescriptorClassID mode, DescriptorEnumID fill, int32_t depth,
                     const char* name, const char* profile)
{
    PSEventBuilder e(control, descriptors);
    // Holds the new document's own keys and is put under 'Nw  ' only once filled. For 3000 pixels
    // at 300 per inch, the width sent is 720.
    PSEventBuilder document = e.Nested();
    document.Class(FourCC("Md  "), mode)
        .UnitFloat(FourCC("Wdth"), kPixels, Points(width, resolution))
        .UnitFloat(FourCC("Hght"), kPixels, Points(height, resolution))
        .UnitFloat(FourCC("Rslt"), psapi::kUnitNone, resolution);
    // The pixel scale factor and the profile are keyed by string, so their IDs are looked up
    // through the builder instead of written as four-character codes.
    document.Float(document.Id("pixelScaleFactor"), 1.0)
        .Enumerated(FourCC("Fl  "), FourCC("Fl  "), fill)
        .Integer(FourCC("Dpth"), depth);
    // Null and empty both mean no profile, whereas for the name below only null leaves the key
    // out.
    if (profile && *profile)
        document.UnicodeText(document.Id("profile"), profile);
    if (name)
        document.UnicodeText(FourCC("Nm  "), name);
    e.Object(FourCC("Nw  "), FourCC("Dcmn"), document);
    return e.Play(FourCC("Mk  "), psapi::kDialogDontDisplay);
}

// Plays the same 'Mk  ' event as PSMakeDocument, without the pixel scale factor and profile keys.
SPErr PSNewDocument(PSControl control, PSDescriptors descriptors, int32_t width, int32_t height,
                    float resolution, DescriptorClassID mode, DescriptorEnumID fill, int32_t depth,
                    const char* name)
{
    PSEventBuilder e(control, descriptors);
    PSEventBuilder document = e.Nested();
    document.UnitFloat(FourCC("Wdth"), kPixels, Points(width, resolution))
        .UnitFloat(FourCC("Hght"), kPixels, Points(height, resolution))
        .UnitFloat(FourCC("Rslt"), psapi::kUnitNone, resolution)
        .Enumerated(FourCC("Fl  "), FourCC("Fl  "), fill)
        .Integer(FourCC("Dpth"), depth)
        .Class(FourCC("Md  "), mode);
    if (name)
        document.UnicodeText(FourCC("Nm  "), name);
    e.Object(FourCC("Nw  "), FourCC("Dcmn"), document);
    return e.Play(FourCC("Mk  "), psapi::kDialogDontDisplay);
}

SPErr PSOpenDialog(PSControl control, PSDescriptors descriptors, const PSHandleSuite2* handles)
{
    if (!handles)
        return psapi::kErrParm;
    PSEventBuilder e(control, descriptors);
    PSHeldDescriptor result(descriptors);
    if (const SPErr err = e.Play(FourCC("Opn "), psapi::kDialogDisplay, result))
        return err;
    PSHeldHandle alias(handles);
    // The result descriptor must name the opened file under 'null'. A missing alias is reported as
    // 'stop', like a cancelled dialog.
    if (descriptors->GetAlias(result.Get(), FourCC("null"), alias.Out()) != 0 || !alias)
        return psapi::kErrStop;
    // The path serves only as a test and is not handed back. The array starts zeroed, so a
    // conversion that writes nothing leaves path[0] at 0 and the answer is 'stop'.
    char16_t path[256] = {};
    PSAliasToPath(alias.Get(), path, 256);
    return path[0] ? psapi::kNoErr : psapi::kErrStop;
}

SPErr PSOpenDocument(PSControl control, PSDescriptors descriptors, const PSHandleSuite2* handles,
                     const char* path)
{
    if (!handles || !path)
        return psapi::kErrParm;
    const std::u16string wide = NString(path).GetWString();
    // Declared before the builder, so it is destroyed after it and the handle outlives the event
    // that uses it.
    PSHeldHandle alias(handles);
    PSPathToAlias(wide.c_str(), alias.Out());
    PSEventBuilder e(control, descriptors);
    // A path that gives no alias is recorded as a failure before the null handle is passed on. The
    // calls below still run, so this order relies on the builder keeping the failure through to
    // Play.
    if (!alias)
        e.Fail(psapi::kErrParm);
    e.Alias(FourCC("null"), alias.Get());
    return e.Play(FourCC("Opn "), psapi::kDialogSilent);
}
