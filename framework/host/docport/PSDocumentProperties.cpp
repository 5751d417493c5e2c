/*
 * Answers questions about the host's open documents by building a reference, asking the host for
 * it and decoding one key of the answer. The property reads go through ReadDocumentProperty, which
 * picks the target document or an indexed one; ReadInteger, ReadPixels and ReadTitleByIndex add
 * the decoding that several getters share. The counting and finding functions walk the indexes
 * from 1 up and stop where the host gives no descriptor. PSSelectDocument is the one function here
 * that changes host state, and it shares the remembered index with the rest of the module.
 * MakeDocumentName and ImageModeOfDocumentMode work on their arguments alone.
 */
#include "framework/host/docport/PSDocumentProperties.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSAliasUtilities.h"
#include "framework/host/docport/PSDescriptorUtilities.h"
#include "framework/host/docport/PSHeld.h"
#include "framework/host/docport/PSUnicodeText.h"
#include "libs/rapport/RapportArithmetic.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"
#include "platform/base/Utf.h"
#include "platform/psapi/ImageModes.h"
#include "platform/psapi/PSCodes.h"

#include <cstring>
#include <functional>
#include <string>

// Document indexes start at 1, so the initial 0 matches no real index and the first selection
// reaches the host.
int32_t gCurrentDocumentIndex = 0;

namespace {

// Three bytes and a terminator; MakeDocumentName counts the three against the caller's capacity.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

using ReadKey = std::function<SPErr(const PSActionDescriptorSuite5&, PIActionDescriptor)>;

// One property read of the target document (index 0) or of the indexed one. read runs
// only when the host answers with a descriptor; *found says whether it did. The code of
// Get itself is not kept: a document or property the host does not have reads as
// "nothing", which is how the enumerations find their end.
SPErr ReadDocumentProperty(DescriptorClassID propertyClass, DescriptorKeyID propertyKey, uint32_t index,
                           const ReadKey& read, bool* found = nullptr)
{
    // Cleared before anything can fail, because the walks reuse one flag or test it after an error
    // and must not see an old answer.
    if (found)
        *found = false;
    const PSActionDescriptorSuite5& descriptors = RequireDescriptorSuite();
    PSHeldDescriptor object(descriptors);
    SPErr getResult = psapi::kNoErr;
    const SPErr err = PSGetReferencedObject(
        [&](const PSActionReferenceSuite3& r, PIActionReference reference) {
            // The reference is built from the inside out: first the property, then the document
            // that holds it.
            const SPErr e = r.PutProperty(reference, propertyClass, propertyKey);
            if (e)
                return e;
            // Index 0 is not a position but stands for the target document, so a walk must start
            // at 1 or it would read the current document as an extra one.
            return index ? r.PutIndex(reference, FourCC("Dcmn"), index)
                         : r.PutEnumerated(reference, FourCC("Dcmn"), FourCC("Ordn"), FourCC("Trgt"));
        },
        object.Out(), getResult);
    if (err)
        return err;
    // No descriptor is a success without a value: the caller's output stays untouched, so a caller
    // that must tell this from a real value has to pass found or preset its output.
    if (!object)
        return psapi::kNoErr;
    // Set before read runs, so a value that exists but cannot be decoded still counts as found.
    // FindTitleFrom needs this to tell an overlong title from the end of the documents.
    if (found)
        *found = true;
    return read(descriptors, object.Get());
}

// The same key names the property in the reference and the value in the answer. Index 0 reads the
// target document; a null output is refused before the host is asked.
SPErr ReadInteger(DescriptorKeyID key, uint32_t index, int32_t* out, bool* found = nullptr)
{
    if (!out)
        return psapi::kErrParm;
    return ReadDocumentProperty(
        FourCC("Prpr"), key, index,
        [&](const PSActionDescriptorSuite5& d, PIActionDescriptor o) { return d.GetInteger(o, key, out); },
        found);
}

// Turns a length in points into whole pixels: 360 points at a resolution of 300 give 360 / 72 *
// 300 = 1500. The output is written only when the value was read, so a failure leaves the caller's
// number alone.
SPErr ReadPixels(DescriptorKeyID key, double resolution, double* out)
{
    if (!out)
        return psapi::kErrParm;
    return ReadDocumentProperty(FourCC("Prpr"), key, 0,
                                [&](const PSActionDescriptorSuite5& d, PIActionDescriptor o) {
                                    DescriptorUnitID unit = 0;
                                    double points = 0;
                                    const SPErr err = d.GetUnitFloat(o, key, &unit, &points);
                                    if (!err)
                                        *out = rapport::RoundHalfAway(points / 72.0 * resolution);
                                    return err;
                                });
}

// Reads the title as a host string and converts it into the caller's bytes. A failed conversion
// comes back as 'PARM' with found already true, a pair that FindTitleFrom treats as a document to
// step over.
SPErr ReadTitleByIndex(uint32_t index, char* buffer, int32_t size, bool* found)
{
    if (!buffer)
        return psapi::kErrParm;
    return ReadDocumentProperty(
        FourCC("Prpr"), FourCC("Ttl "), index,
        [&](const PSActionDescriptorSuite5& d, PIActionDescriptor o) {
            PSHeldZString title(RequireZStringSuite());
            if (const SPErr err = d.GetZString(o, FourCC("Ttl "), title.Out()))
                return err;
            return PSZStringToCString(title.Get(), buffer, size) ? psapi::kNoErr : psapi::kErrPARM;
        },
        found);
}

} // namespace

SPErr PSGetDocumentID(int32_t* id)
{
    return ReadInteger(FourCC("DocI"), 0, id);
}

SPErr PSGetDocumentIDByIndex(uint32_t index, int32_t* id)
{
    return ReadInteger(FourCC("DocI"), index, id);
}

// The suite returns an enumeration as a type and a value; both are received in locals, and the
// value is copied out only on success.
SPErr PSGetDocumentMode(int32_t* mode)
{
    if (!mode)
        return psapi::kErrParm;
    return ReadDocumentProperty(FourCC("Prpr"), FourCC("Md  "), 0,
                                [&](const PSActionDescriptorSuite5& d, PIActionDescriptor o) {
                                    DescriptorEnumTypeID type = 0;
                                    DescriptorEnumID value = 0;
                                    const SPErr err = d.GetEnumerated(o, FourCC("Md  "), &type, &value);
                                    if (!err)
                                        *mode = static_cast<int32_t>(value);
                                    return err;
                                });
}

SPErr PSGetDocumentDepth(int32_t* depth)
{
    return ReadInteger(FourCC("Dpth"), 0, depth);
}

SPErr PSGetDocumentChannelCount(int32_t* count)
{
    return ReadInteger(FourCC("NmbO"), 0, count);
}

// Gives the host's own 'NmbL' number as it comes; nothing is added for a background layer, which
// PSHasBackgroundLayer reports separately.
SPErr PSGetDocumentLayerCount(int32_t* count)
{
    return ReadInteger(FourCC("NmbL"), 0, count);
}

SPErr PSGetDocumentPathCount(int32_t* count)
{
    return ReadInteger(FourCC("NmbP"), 0, count);
}

SPErr PSIsDocumentDirty(uint8_t* dirty)
{
    if (!dirty)
        return psapi::kErrParm;
    return ReadDocumentProperty(FourCC("Prpr"), FourCC("IsDr"), 0,
                                [&](const PSActionDescriptorSuite5& d, PIActionDescriptor o) {
                                    return d.GetBoolean(o, FourCC("IsDr"), dirty);
                                });
}

// Takes the number without conversion. PSReadDocumentInfo feeds it straight into the width and
// height reads.
SPErr PSGetDocumentResolution(double* resolution)
{
    if (!resolution)
        return psapi::kErrParm;
    return ReadDocumentProperty(FourCC("Prpr"), FourCC("Rslt"), 0,
                                [&](const PSActionDescriptorSuite5& d, PIActionDescriptor o) {
                                    DescriptorUnitID unit = 0;
                                    return d.GetUnitFloat(o, FourCC("Rslt"), &unit, resolution);
                                });
}

// The caller supplies the resolution, so the same document can be measured at another one: 720
// points are 720 pixels at 72 and 3000 at 300.
SPErr PSGetDocumentWidth(double resolution, double* width)
{
    return ReadPixels(FourCC("Wdth"), resolution, width);
}

SPErr PSGetDocumentHeight(double resolution, double* height)
{
    return ReadPixels(FourCC("Hght"), resolution, height);
}

SPErr PSGetBackgroundLayerID(int32_t* id)
{
    if (!id)
        return psapi::kErrParm;
    *id = 0;
    return ReadDocumentProperty(FourCC("BckL"), FourCC("Bckg"), 0,
                                [&](const PSActionDescriptorSuite5& d, PIActionDescriptor o) {
                                    // The key read here differs from the one asked for: the
                                    // request names the background, and the answer is searched for
                                    // its layer ID.
                                    return d.GetInteger(o, FourCC("LyrI"), id);
                                });
}

// Asks for the same property as PSGetBackgroundLayerID but looks only at whether a descriptor came
// back, so the callback decodes nothing. The answer is also written on failure, as 0, next to the
// returned code.
SPErr PSHasBackgroundLayer(uint8_t* has)
{
    if (!has)
        return psapi::kErrParm;
    bool found = false;
    const SPErr err = ReadDocumentProperty(
        FourCC("BckL"), FourCC("Bckg"), 0,
        [](const PSActionDescriptorSuite5&, PIActionDescriptor) { return 0; }, &found);
    *has = found ? 1 : 0;
    return err;
}

SPErr PSGetDocumentFilePath(char16_t* buffer, int32_t capacity)
{
    if (!buffer || capacity <= 0)
        return psapi::kErrParm;
    // Emptied before the host is asked, so a document without a file reference returns 0 and an
    // empty path instead of the buffer's old content.
    buffer[0] = 0;
    return ReadDocumentProperty(FourCC("Prpr"), FourCC("FilR"), 0,
                                [&](const PSActionDescriptorSuite5& d, PIActionDescriptor o) {
                                    PSHeldHandle alias(RequireHandleSuite());
                                    const SPErr err = d.GetAlias(o, FourCC("FilR"), alias.Out());
                                    if (!err)
                                        PSAliasToPath(alias.Get(), buffer, capacity);
                                    return err;
                                });
}

SPErr PSGetDocumentTitle(char16_t* buffer, int32_t capacity)
{
    if (!buffer || capacity <= 0)
        return psapi::kErrParm;
    return ReadDocumentProperty(FourCC("Prpr"), FourCC("Ttl "), 0,
                                [&](const PSActionDescriptorSuite5& d, PIActionDescriptor o) {
                                    PSHeldZString title(RequireZStringSuite());
                                    if (const SPErr err = d.GetZString(o, FourCC("Ttl "), title.Out()))
                                        return err;
                                    // Emptied only once the host has delivered a title; when no
                                    // title is read, the caller's text stays as it was.
                                    buffer[0] = 0;
                                    NString text;
                                    if (!PSZStringToNString(title.Get(), text))
                                        return psapi::kErrPARM;
                                    const std::u16string wide = text.GetWString();
                                    // The whole title or nothing: a cut title would name
                                    // another document.
                                    if (wide.size() >= static_cast<size_t>(capacity))
                                        return psapi::kErrPARM;
                                    // The size check above leaves room for the terminator copied
                                    // here: with a capacity of 32, a title of 31 units fits and
                                    // one of 32 is refused.
                                    std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
                                    return psapi::kNoErr;
                                });
}

SPErr PSGetDocumentTitleByIndex(uint32_t index, char* buffer, int32_t size)
{
    return ReadTitleByIndex(index, buffer, size, nullptr);
}

int32_t PSCountDocuments()
{
    int32_t id = 0;
    bool found = false;
    int32_t index = 1;
    // Both tests are needed, since an index past the last document reads as 0 with found false.
    // With two documents open, 1 and 2 are found, 3 is not, and the result is 3 - 1 = 2.
    while (ReadInteger(FourCC("DocI"), static_cast<uint32_t>(index), &id, &found) == 0 && found)
        ++index;
    return index - 1;
}

// Walks up from index 1 and gives up at the first index that fails or has no document. Testing
// found before comparing matters: otherwise the preset 0 in read would match a wanted ID of 0 past
// the end.
int32_t PSFindDocumentByID(int32_t id)
{
    bool found = false;
    for (int32_t index = 1;; ++index) {
        int32_t read = 0;
        if (ReadInteger(FourCC("DocI"), static_cast<uint32_t>(index), &read, &found) != 0 || !found)
            return -1;
        if (read == id)
            return index;
    }
}

namespace {

// The first document from index `from` on whose title equals the text; -1 when none.
int32_t FindTitleFrom(const NString& wanted, int32_t from)
{
    for (int32_t index = from;; ++index) {
        char buffer[256] = {};
        bool found = false;
        const SPErr err = ReadTitleByIndex(static_cast<uint32_t>(index), buffer, sizeof buffer, &found);
        // Ends the walk at the first index without a document or on a host error; a 'PARM' from
        // the conversion is let through, so that one title cannot hide the documents behind it.
        if (!found || (err != 0 && err != psapi::kErrPARM))
            return -1;
        // A title that does not fit the buffer cannot equal a text that would; later
        // documents may still match.
        if (err == 0 && wanted.Compare(NString(buffer)) == 0)
            return index;
    }
}

} // namespace

int32_t PSFindDocumentByTitle(const char* title)
{
    if (!title)
        return -1;
    return FindTitleFrom(NString(title), 1);
}

// Tries each document with the wanted title and resumes one index after a title whose ID differs.
// With two documents titled A and IDs 5 and 9, a search for A and 9 rejects index 1 and returns 2.
// A null title, or no match on both, falls back to the ID alone.
int32_t PSFindDocumentByTitleAndID(const char* title, int32_t id)
{
    if (title) {
        const NString wanted(title);
        for (int32_t index = FindTitleFrom(wanted, 1); index > 0; index = FindTitleFrom(wanted, index + 1)) {
            int32_t read = 0;
            bool found = false;
            if (ReadInteger(FourCC("DocI"), static_cast<uint32_t>(index), &read, &found) == 0 && found &&
                read == id)
                return index;
        }
    }
    return PSFindDocumentByID(id);
}

SPErr PSGetMadeDocumentID(int32_t* id)
{
    return PSGetDocumentID(id);
}

// The resolution has to be read before width and height, which are computed from it. A property
// the host does not have counts as success, so its field keeps its earlier value and the reads go
// on.
SPErr PSReadDocumentInfo(PSDocumentInfo& info)
{
    SPErr err = PSGetDocumentID(&info.documentID);
    if (!err)
        err = PSGetDocumentResolution(&info.resolution);
    if (!err)
        err = PSGetDocumentWidth(info.resolution, &info.width);
    if (!err)
        err = PSGetDocumentHeight(info.resolution, &info.height);
    if (!err)
        err = PSGetDocumentMode(&info.mode);
    if (!err)
        err = PSGetDocumentChannelCount(&info.channelCount);
    if (!err)
        err = PSGetDocumentLayerCount(&info.layerCount);
    if (!err)
        err = PSGetDocumentPathCount(&info.pathCount);
    if (!err)
        err = PSGetDocumentDepth(&info.depth);
    if (!err)
        err = PSIsDocumentDirty(&info.dirty);
    if (!err)
        err = PSHasBackgroundLayer(&info.hasBackground);
    return err;
}

// A repeated request for the remembered index returns at once without a host event. The index is
// stored only after a successful selection, so a failed one is sent again on the next call.
SPErr PSSelectDocument(int32_t index)
{
    if (index == gCurrentDocumentIndex)
        return psapi::kNoErr;
    const SPErr err =
        PSSelectByIndex(&RequireActionControlSuite(), &RequireDescriptorSuite(), &RequireReferenceSuite(),
                        FourCC("Dcmn"), static_cast<uint32_t>(index), false);
    if (!err)
        gCurrentDocumentIndex = index;
    return err;
}

void MakeDocumentName(char* buffer, size_t capacity, bool dropExtension)
{
    if (!buffer || capacity == 0)
        return;
    // The length is bounded by capacity, so a buffer without a terminator is not read past its
    // end.
    NPath path(std::string(buffer, strnlen(buffer, capacity)));
    // The mark follows the text given: replacing characters does not change what the
    // caller's text is.
    const bool marked = path.GetEncoding() == NString::kEncodingUTF8;
    path.HasValidFileName();
    const std::string extension = path.GetExtension().GetUtf8();
    std::string name = path.GetBaseName().GetUtf8();
    const std::string whole = path.GetUtf8();
    // The cut replaces the base name with the start of the whole text, and the extension is added
    // after it: 70 bytes ending in .psd become 63 + 4 = 67 bytes unless the extension is dropped.
    if (whole.size() >= 64)
        name = whole.substr(0, tvrk::base::Utf::Utf8Cut(whole, 63));
    if (!dropExtension && !extension.empty())
        name += "." + extension;
    const std::string mark = marked ? kUtf8Mark : "";
    // The mark is kept whole or the result is empty: a marked text needs at least 4 bytes, three
    // for the mark and one for the terminator.
    if (mark.size() + 1 > capacity) {
        buffer[0] = 0;
        return;
    }
    // The name gets what the mark and terminator leave: a marked text in a capacity of 10 keeps at
    // most 10 - 3 - 1 = 6 bytes, fewer if the sixth would split a character.
    name.resize(tvrk::base::Utf::Utf8Cut(name, capacity - mark.size() - 1));
    const std::string result = mark + name;
    std::memcpy(buffer, result.c_str(), result.size() + 1);
}

// Forwards to the function of the same name in psapi, where the qualifier keeps this from calling
// itself, and replaces its "none" result with the caller's fallback.
int32_t ImageModeOfDocumentMode(uint32_t mode, int32_t other)
{
    const int16_t imageMode = psapi::ImageModeOfDocumentMode(mode);
    return imageMode == psapi::kImageModeNone ? other : imageMode;
}
