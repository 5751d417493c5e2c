// The exported colour functions over the colour records and the coloration filter.
// Each entry checks its pointers first and turns every exception into its code or a
// null result; the records do the work.
#include "support/color/jovColorDLL.h"

#include "framework/extensions/records/BinaryColorations.h"

#include "framework/colorfilters/NColorationFilter.h"
#include "framework/colorfilters/NImageDesc.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/InkLevelTable.h"
#include "libs/color/NColor.h"
#include "libs/color/NColorCurve.h"
#include "libs/color/NColorLibData.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"
#include "libs/color/NGradientCache.h"
#include "libs/color/NIData.h"
#include "libs/color/NInformation.h"
#include "libs/color/NInkLevels.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NProfile.h"
#include "libs/color/NTexture.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NDataContainerArray.h"
#include "libs/utilities/NErrorHandler.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NMutex.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NXML.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/base/HexDigit.h"
#include "platform/cmm/jovCMM.h"
#include "support/color/ColorText.h"
#include "support/color/DataContainerBin.h"
#include "support/color/InkSchemeList.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

static_assert(sizeof(InkSchemeInfo) == 2372, "InkSchemeInfo is 2372 bytes");
static_assert(offsetof(InkSchemeInfo, space) == 2 && offsetof(InkSchemeInfo, id) == 4 &&
              offsetof(InkSchemeInfo, shortName) == 36 && offsetof(InkSchemeInfo, longName) == 164 &&
              offsetof(InkSchemeInfo, rgb) == 2212 && offsetof(InkSchemeInfo, chromuxPosition) == 2340);
// The caller's image description is read as the filter's own: the same bytes.
static_assert(offsetof(jovColor_ImageRect, width) == offsetof(NImageDesc, width) &&
              offsetof(jovColor_ImageRect, height) == offsetof(NImageDesc, height) &&
              offsetof(jovColor_ImageRect, bitsPerSample) == offsetof(NImageDesc, depth) &&
              offsetof(jovColor_ImageRect, samplesPerPixel) == offsetof(NImageDesc, channels) &&
              offsetof(jovColor_ImageRect, bytesPerPixel) == offsetof(NImageDesc, columnStep) &&
              offsetof(jovColor_ImageRect, bytesPerRow) == offsetof(NImageDesc, rowStep) &&
              offsetof(jovColor_ImageRect, bytesPerSample) == offsetof(NImageDesc, sampleStep) &&
              offsetof(jovColor_ImageRect, data) == offsetof(NImageDesc, data) &&
              offsetof(jovColor_ImageRect, space) == offsetof(NImageDesc, space) &&
              offsetof(jovColor_ImageRect, profile) == offsetof(NImageDesc, profile));
static_assert(offsetof(jovColor_ImageRect, data) == 40 && offsetof(jovColor_ImageRect, space) == 48 &&
              offsetof(jovColor_ImageRect, profile) == 56 && sizeof(jovColor_ImageRect) == 64);

namespace {

constexpr int kFailure = -1;
constexpr int kNull = -5;
constexpr int kNoFolder = -109;
constexpr int kUnexpected = -999;
constexpr int kNoInkScheme = -200;
// Texts handed in with a length are bounded so that no size arithmetic wraps.
constexpr unsigned kMaxTextBytes = 64u << 20;
constexpr uint32_t kProfileSearch = 0x70D01;

// The one delete rule of every record handle.
template <typename T> void DeleteHandle(T** handle)
{
    if (handle == nullptr || *handle == nullptr)
        return;
    try {
        delete *handle;
    } catch (...) {
        tvrk::TellCurrentFailure("DeleteHandle");
    }
    *handle = nullptr;
}

// Status wrappers: most exports map anything caught to -1, the filter functions
// pass an integer raised inside through and give -999 for anything else. Each
// failure is told once, with its reason and the export's name, to the log and to
// the handler a caller installed (jovColor_SetErrorHandler); the codes stay.
template <typename F> int OrFailure(const char* where, F&& body)
{
    try {
        return body();
    } catch (...) {
        tvrk::TellCurrentFailure(where);
        return kFailure;
    }
}

template <typename F> int OrUnexpected(const char* where, F&& body)
{
    try {
        return body();
    } catch (int code) { // a filter's own status, raised on purpose: the result, not a fault
        return code;
    } catch (const NException& e) {
        tvrk::TellCurrentFailure(where);
        return e.GetCode() != 0 ? e.GetCode() : kUnexpected;
    } catch (...) {
        tvrk::TellCurrentFailure(where);
        return kUnexpected;
    }
}

template <typename T, typename F> T* OrNull(const char* where, F&& body)
{
    try {
        return body();
    } catch (...) {
        tvrk::TellCurrentFailure(where);
        return nullptr;
    }
}

std::string WriteXML(const NXML& xml, uint32_t options = 3u)
{
    std::ostringstream stream;
    if (!xml.SaveStream(stream, options & 3u))
        throw NException("the XML cannot be written");
    // The declaration carries the version only.
    std::string text = stream.str();
    const std::string declared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    if (text.compare(0, declared.size(), declared) == 0)
        text.replace(0, declared.size(), "<?xml version=\"1.0\"?>");
    return text;
}

bool ParseLengthText(const char* text, unsigned length, NXML& out)
{
    if (text == nullptr || length > kMaxTextBytes)
        return false;
    const std::string utf8 = tvrk::color::DecodeLengthText(text, length);
    return NColorBaseXML::ParseText(utf8.data(), static_cast<uint32_t>(utf8.size()), out);
}

// The member records reachable by their key.
NColorBaseXML* MemberRecord(NColoration& coloration, const std::string& key)
{
    if (tvrk::color::SameNoCase(key, "IData"))
        return &coloration.GetIData();
    if (tvrk::color::SameNoCase(key, "ProfileInfo"))
        return &coloration.GetProfile();
    if (tvrk::color::SameNoCase(key, "ProofingInfo"))
        return &coloration.GetProofing();
    if (tvrk::color::SameNoCase(key, "InkSettings"))
        return &coloration.GetInkSetting();
    if (tvrk::color::SameNoCase(key, "Curve"))
        return &coloration.GetCurve();
    return nullptr;
}

// The element of a coloration a key names: the whole coloration, a member record or a
// child element. 0 or -1.
int ColorationElement(NColoration& coloration, const std::string& name, NXML& xml)
{
    if (tvrk::color::SameNoCase(name, "Coloration"))
        xml = coloration.GetXML();
    else if (NColorBaseXML* member = MemberRecord(coloration, name))
        xml = member->GetXML();
    else if (!coloration.GetChildXML(name, xml))
        return kFailure;
    return 0;
}

int StoreColorationElement(NColoration& coloration, const std::string& name, const NXML& xml)
{
    if (tvrk::color::SameNoCase(name, "Coloration"))
        return coloration.SetXML(xml) == 0 ? 0 : kFailure;
    if (tvrk::color::SameNoCase(name, "Curve"))
        return coloration.GetCurve().SetXMLWithResolver(xml, nullptr, nullptr) == 0 ? 0 : kFailure;
    if (NColorBaseXML* member = MemberRecord(coloration, name))
        return member->SetXML(xml) == 0 ? 0 : kFailure;
    return coloration.SetChildXML(name, xml) ? 0 : kFailure;
}

// A profile information item of the coloration's profile, opened for the call.
int ProfileItem(NColoration& coloration, int item, void* destination, unsigned size)
{
    ProfileHandle handle = coloration.GetProfile().GetHandle(true);
    if (handle == nullptr)
        return kFailure;
    jovCMM_GetProfileInformation(handle, item, destination, size);
    jovCMM_CloseProfile(&handle);
    return 0;
}

int WriteInt(void* destination, unsigned size, int value)
{
    if (size != sizeof(int))
        return kFailure;
    std::memcpy(destination, &value, sizeof value);
    return 0;
}

// Copies text and its NUL into a destination of size bytes: -4 when it does not fit.
int CopyFixed(const std::string& utf8, void* destination, unsigned size)
{
    const std::string text = tvrk::color::ToSystemText(utf8);
    if (text.size() >= size)
        return -4;
    std::memcpy(destination, text.c_str(), text.size() + 1);
    return 0;
}

unsigned ChecksumOf(NColorBaseXML* record)
{
    if (record == nullptr)
        return 0;
    try {
        // A colorations set or an information block feeds nothing.
        if (dynamic_cast<NColorations*>(record) != nullptr || dynamic_cast<NInformation*>(record) != nullptr)
            return 0;
        return record->ChecksumOfContent();
    } catch (...) {
        tvrk::TellCurrentFailure("ChecksumOf");
        return 0;
    }
}

NImageDesc DescOf(const jovColor_ImageRect& rect)
{
    NImageDesc desc;
    desc.kind = rect.kind;
    desc.x = rect.left;
    desc.y = rect.top;
    desc.width = rect.width;
    desc.height = rect.height;
    desc.depth = static_cast<int16_t>(rect.bitsPerSample);
    desc.channels = static_cast<int16_t>(rect.samplesPerPixel);
    desc.columnStep = rect.bytesPerPixel;
    desc.rowStep = rect.bytesPerRow;
    desc.sampleStep = rect.bytesPerSample;
    desc.data = rect.data;
    desc.space = rect.space;
    desc.profile = static_cast<jovCMMProfile>(rect.profile);
    return desc;
}

jovCMMProfile TryFile(const std::string& path)
{
    return path.empty() ? nullptr : jovCMM_LoadProfileFromFile(path.c_str());
}

} // namespace

extern "C" {

// ---- error handler ---------------------------------------------------------

void jovColor_SetErrorHandler(NErrorHandler* handler)
{
    if (handler == nullptr)
        return;
    try {
        NErrorHandler::Set(handler);
    } catch (...) { // Set refuses only null, checked above
    }
}

// ---- ink schemes -----------------------------------------------------------

int jovColor_LoadInkSchemeFolder(const char* folder, int reserved)
{
    if (folder == nullptr)
        return kNoFolder;
    std::string path;
    try {
        path = NString(folder).GetUtf8();
        tvrk::color::InkSchemeList::Get().Clear();
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return kNoFolder;
    }
    return OrFailure(__func__, [&] { return tvrk::color::InkSchemeList::Get().LoadFolder(path, reserved); });
}

NInkScheme* jovColor_LoadInkSchemeFromStream(const void* text, unsigned length, int reserved)
{
    return OrNull<NInkScheme>(__func__, [&]() -> NInkScheme* {
        NXML xml;
        if (!ParseLengthText(static_cast<const char*>(text), length, xml))
            return nullptr;
        return new NInkScheme(xml, nullptr, static_cast<unsigned>(reserved));
    });
}

NInkScheme* jovColor_GetInkSchemeByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    return OrNull<NInkScheme>(
        __func__, [&] { return tvrk::color::InkSchemeList::Get().CopyByName(NString(name).GetUtf8()); });
}

int jovColor_GetInkSchemeInformation(NInkScheme* scheme, int selector, InkSchemeInfo* info, int size)
{
    if (selector != 13 || size != static_cast<int>(sizeof(InkSchemeInfo)))
        return kFailure;
    if (scheme == nullptr || info == nullptr)
        return kNull;
    return OrFailure(__func__, [&] { return tvrk::color::FillInkSchemeInfo(*scheme, *info); });
}

void jovColor_DeleteInkScheme(NInkScheme** scheme)
{
    DeleteHandle(scheme);
}

// ---- colorations -----------------------------------------------------------

NColoration* jovColor_CreateColoration(const char* name, int recordOption)
{
    return OrNull<NColoration>(__func__, [&] {
        auto* coloration = new NColoration(recordOption, nullptr);
        try {
            if (name != nullptr)
                coloration->SetString("Name", NString(name));
        } catch (...) {
            tvrk::TellCurrentFailure("jovColor_CreateColoration");
        }
        return coloration;
    });
}

namespace {

// The bytes a block may be read from: the caller's count when it gives one.
constexpr size_t kTrustedBlockLimit = size_t{64} << 20;

size_t BlockBytes(int given)
{
    return given > 1 ? static_cast<size_t>(given) : kTrustedBlockLimit;
}

struct ResolveRequest
{
    ProfileResolveCallback callback;
    uint64_t userValue;
};

int ResolveThroughCaller(const char* path, const char* samePath, char** newPath, void* userData)
{
    const auto* request = static_cast<const ResolveRequest*>(userData);
    return request->callback(path, samePath, newPath, request->userValue);
}

NColoration* LoadColoration(const void* record, int recordGiven, const void* extRecord, int extGiven,
                            ProfileResolveCallback callback, uint64_t userValue, int recordOption,
                            int32_t extensionOption)
{
    return OrNull<NColoration>(__func__, [&]() -> NColoration* {
        auto coloration = std::make_unique<NColoration>(recordOption, nullptr);
        size_t consumed = 0;
        if (record != nullptr && recordGiven != 0 &&
            ReadBinaryColoration(static_cast<const uint8_t*>(record), BlockBytes(recordGiven), *coloration,
                                 consumed, BinaryReadOptions{nullptr, nullptr, recordOption}) != 0)
            return nullptr;
        ResolveRequest request{callback, userValue};
        BinaryReadOptions options{nullptr, nullptr, extensionOption};
        if (callback != nullptr) {
            options.finder = &ResolveThroughCaller;
            options.userData = &request;
        }
        if (extRecord != nullptr && extGiven != 0 &&
            ReadBinaryColorationExt(static_cast<const uint8_t*>(extRecord), BlockBytes(extGiven), *coloration,
                                    consumed, options) != 0)
            return nullptr;
        return coloration.release();
    });
}

} // namespace

NColoration* jovColor_LoadColorationFromStream(const void* record, int recordGiven, const void* extRecord,
                                               int extGiven, ProfileResolveCallback /*callback*/,
                                               uint64_t /*userValue*/, int recordOption)
{
    return LoadColoration(record, recordGiven, extRecord, extGiven, nullptr, 0, recordOption, 0);
}

NColoration* jovColor_LoadColorationFromRsrc(const void* record, int recordGiven, const void* extRecord,
                                             int extGiven, ProfileResolveCallback callback,
                                             uint64_t userValue, int recordOption)
{
    return LoadColoration(record, recordGiven, extRecord, extGiven, callback, userValue, recordOption,
                          recordOption);
}

unsigned jovColor_ChecksumColoration(NColoration* coloration)
{
    return ChecksumOf(coloration);
}

unsigned jovColor_ChecksumColorationItem(NColorationItem* item)
{
    return ChecksumOf(item);
}

int jovColor_GetColorationInformation(NColoration* coloration, int selector, void* destination, unsigned size)
{
    if (coloration == nullptr)
        return kNull;
    return OrFailure(__func__, [&]() -> int {
        if (destination == nullptr)
            return selector == 4 ? kFailure : kNull;
        switch (selector) {
        case 0:
            return WriteInt(destination, size, static_cast<int>(coloration->GetItemCount()));
        case 1:
            return WriteInt(destination, size, coloration->GetProfile().GetSpace());
        case 4: {
            NString name;
            if (!coloration->GetString("Name", name))
                return kFailure;
            return CopyFixed(name.GetUtf8(), destination, size);
        }
        case 5:
            return size == 4 ? ProfileItem(*coloration, 2, destination, size) : kFailure;
        case 6:
            return size == 8 ? ProfileItem(*coloration, 3, destination, size) : kFailure;
        case 7:
            return size >= 256 ? ProfileItem(*coloration, 8, destination, size) : kFailure;
        case 17:
            return size >= 256 ? ProfileItem(*coloration, 10, destination, size) : kFailure;
        case 12: {
            if (size < 256)
                return kFailure;
            NString name;
            coloration->GetInkSetting().GetString("Name", name);
            return CopyFixed(name.GetUtf8(), destination, size);
        }
        case 14:
        case 15:
        case 16:
            return WriteInt(destination, size, coloration->CountItems(selector - 13));
        default:
            return kFailure;
        }
    });
}

int jovColor_GetColorationXMLObject(NColoration* coloration, void*, const char* key, char* destination,
                                    unsigned* size)
{
    if (coloration == nullptr || key == nullptr)
        return kFailure;
    if (size == nullptr)
        return kNull;
    return OrFailure(__func__, [&]() -> int {
        NXML xml;
        if (ColorationElement(*coloration, NString(key).GetUtf8(), xml) != 0)
            return kFailure;
        return tvrk::color::AnswerText(WriteXML(xml), destination, size);
    });
}

int jovColor_SetColorationXMLObject(NColoration* coloration, const char* key, const char* text,
                                    unsigned length)
{
    if (coloration == nullptr || key == nullptr)
        return kFailure;
    return OrFailure(__func__, [&]() -> int {
        NXML xml;
        if (!ParseLengthText(text, length, xml))
            return kFailure;
        return StoreColorationElement(*coloration, NString(key).GetUtf8(), xml);
    });
}

int jovColor_GetColorationIData(NColoration* coloration, const char* name, char* destination, unsigned* size)
{
    if (coloration == nullptr || name == nullptr || size == nullptr)
        return kNull;
    return OrFailure(__func__, [&]() -> int {
        const std::string key = NString(name).GetUtf8();
        NString value;
        const NIData& data = coloration->GetIData();
        if (!data.GetInfo(NString(key, NString::kEncodingUTF8), value, nullptr) &&
            !data.GetInfo(NString("__USR_CLR_" + key, NString::kEncodingUTF8), value, nullptr))
            return kFailure;
        return tvrk::color::AnswerText(value.GetUtf8(), destination, size);
    });
}

int jovColor_SetColorationIData(NColoration* coloration, const char* name, const char* value, unsigned length)
{
    if (coloration == nullptr || name == nullptr || value == nullptr)
        return kNull;
    if (length > kMaxTextBytes)
        return kFailure;
    return OrFailure(__func__, [&] {
        const NString text(tvrk::color::DecodeLengthText(value, length), NString::kEncodingUTF8);
        constexpr int32_t kTextKind = 19;
        return coloration->GetIData().SetInfo(NString(name), text, kTextKind) ? 0 : kFailure;
    });
}

NColorationItem* jovColor_GetColorationItemAddr(NColoration* coloration, unsigned index)
{
    if (coloration == nullptr || index >= coloration->GetItemCount())
        return nullptr;
    return OrNull<NColorationItem>(__func__,
                                   [&] { return coloration->GetItemAt(static_cast<int32_t>(index)); });
}

NColorationItem* jovColor_GetColorationItem(NColoration* coloration, unsigned index)
{
    return OrNull<NColorationItem>(__func__, [&]() -> NColorationItem* {
        const NColorationItem* item = jovColor_GetColorationItemAddr(coloration, index);
        return item != nullptr ? new NColorationItem(*item) : nullptr;
    });
}

int jovColor_AppendColorationItem(NColoration* coloration, NColorationItem** item)
{
    if (coloration == nullptr || item == nullptr || *item == nullptr)
        return kNull;
    return OrFailure(__func__, [&] {
        coloration->AddItem(*item, true);
        return 0;
    });
}

int jovColor_SetMonitorProfile(NColoration* coloration, jovColorProfile profile)
{
    if (coloration == nullptr)
        return 0;
    try {
        for (auto it = coloration->ItemsBegin(); it != coloration->ItemsEnd(); ++it)
            (*it)->SetItemProfile(profile);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
    return 0;
}

int jovColor_ColorationColorProfile(NColoration* coloration, jovColorProfile profile, int recordOption)
{
    if (coloration == nullptr)
        return kFailure;
    return OrFailure(__func__, [&] {
        NProfile record(recordOption, "ProfileInfo", coloration);
        record.SetFromHandle(profile);
        coloration->GetProfile().Assign(record);
        return 0;
    });
}

int jovColor_ColorationColorSubstitution(NColoration* coloration, ColorSubstitutionCallback callback,
                                         uint64_t userValue)
{
    if (coloration == nullptr)
        return kFailure;
    // The callback types of the two layers are one signature.
    static_assert(std::is_same_v<ColorSubstitutionCallback, ColorSubstitutionProc>);
    return OrFailure(__func__, [&] { return coloration->ColorSubstitution(callback, userValue); });
}

void jovColor_DeleteColoration(NColoration** coloration)
{
    DeleteHandle(coloration);
}

void jovColor_DeleteColorationItem(NColorationItem** item)
{
    DeleteHandle(item);
}

// ---- filters ---------------------------------------------------------------

NColorationFilter* jovColor_CreateFilter(void)
{
    return OrNull<NColorationFilter>(__func__, [] { return new NColorationFilter(); });
}

NColorationFilter* jovColor_CloneFilter(NColorationFilter* filter)
{
    if (filter == nullptr)
        return nullptr;
    return OrNull<NColorationFilter>(__func__, [&] { return new NColorationFilter(*filter, false); });
}

NColorationFilter* jovColor_CloneFilterAsChild(NColorationFilter* filter)
{
    if (filter == nullptr)
        return nullptr;
    return OrNull<NColorationFilter>(__func__, [&] { return new NColorationFilter(*filter, true); });
}

int jovColor_PrepareFilter(NColorationFilter* filter, NColoration* coloration, NInkScheme* inkScheme,
                           int outputType, unsigned short bitsPerSample, int transformOption, int phases)
{
    if (filter == nullptr || coloration == nullptr)
        return kNull;
    return OrUnexpected(__func__, [&] {
        // Ink output runs every phase the caller asks for; the colour outputs only
        // the colour transforms.
        int mode = 0;
        if (outputType == 9) {
            if (inkScheme == nullptr)
                return kNoInkScheme;
            mode = 7;
        } else if (outputType == 1 || outputType == 3 || outputType == 4 ||
                   (outputType >= 10 && outputType <= 13)) {
            mode = 1;
        }
        return static_cast<int>(filter->Setup(*coloration, inkScheme, outputType,
                                              static_cast<int16_t>(bitsPerSample), transformOption,
                                              mode & phases));
    });
}

int jovColor_GetFilterInformation(NColorationFilter* filter, int selector, int* destination, int size)
{
    if (size != 4)
        return kFailure;
    if (filter == nullptr || destination == nullptr)
        return kNull;
    switch (selector) {
    case 1:
        *destination = filter->GetOutputType();
        return 0;
    case 2:
        *destination = filter->GetOutputChannels();
        return 0;
    case 3:
        *destination = filter->GetDepth();
        return 0;
    default:
        return kFailure;
    }
}

int jovColor_DoFilter(NColorationFilter* filter, jovColor_ImageRect* source, jovColor_ImageRect* destination)
{
    if (filter == nullptr || source == nullptr || destination == nullptr)
        return kNull;
    if (source->data == nullptr || destination->data == nullptr)
        return kNull;
    return OrUnexpected(__func__, [&] {
        NImageDesc in = DescOf(*source);
        NImageDesc out = DescOf(*destination);
        return static_cast<int>(filter->Apply(in, out));
    });
}

int jovColor_InitImageRect(jovColor_ImageRect* rect)
{
    if (rect == nullptr)
        return kNull;
    rect->kind = 2;
    rect->width = rect->height = 0;
    rect->bitsPerSample = rect->samplesPerPixel = 0;
    rect->bytesPerPixel = rect->bytesPerRow = rect->bytesPerSample = 0;
    rect->space = 0;
    rect->data = nullptr;
    rect->profile = nullptr;
    return 0;
}

void jovColor_DeleteFilter(NColorationFilter** filter)
{
    DeleteHandle(filter);
}

// ---- profile resolution ----------------------------------------------------

jovColorProfile jovColor_ResolveProfile(const char* path, const char* name, ProfileResolveCallback callback,
                                        uint64_t userValue, int)
{
    try {
        const std::string given = path != nullptr ? path : "";
        if (!given.empty()) {
            const std::string file = NString(path).GetUtf8();
            if (jovCMMProfile found = TryFile(file))
                return found;
            if (callback != nullptr) {
                char* newPath = nullptr;
                const int answer = callback(path, path, &newPath, userValue);
                // The path is ours to free whatever the answer.
                std::unique_ptr<char, decltype(&std::free)> owned(newPath, &std::free);
                if (answer > 0 && newPath != nullptr)
                    if (jovCMMProfile found = TryFile(NString(newPath).GetUtf8()))
                        return found;
            }
            const std::string fileName = NPath(NString(file, NString::kEncodingUTF8)).GetFileName().GetUtf8();
            if (!fileName.empty())
                if (jovCMMProfile found = jovCMM_LoadProfileFromFileName(fileName.c_str(), kProfileSearch))
                    return found;
        }
        const std::string wanted = name != nullptr ? NString(name).GetUtf8() : "";
        if (!wanted.empty())
            if (jovCMMProfile found = jovCMM_LoadProfileFromName(wanted.c_str(), kProfileSearch))
                return found;
        const std::string shown = !given.empty() ? NString(path).GetUtf8() : wanted;
        NErrorHandler::Handle(JovRuntimeException("Profile '" + shown + "' not found"));
    } catch (...) {
        tvrk::TellCurrentFailure("jovColor_ResolveProfile");
    }
    return nullptr;
}

// ---- coloration items ------------------------------------------------------

} // extern "C"

namespace {

constexpr int32_t kTextKind = 19;

// The item's member records reachable by their key.
NColorBaseXML* ItemMember(NColorationItem& item, const std::string& key)
{
    if (tvrk::color::SameNoCase(key, "Gradient"))
        return &item.GetGradient();
    if (tvrk::color::SameNoCase(key, "ColorLibData"))
        return &item.GetColorLibData();
    if (tvrk::color::SameNoCase(key, "Texture"))
        return &item.GetTexture();
    if (tvrk::color::SameNoCase(key, "InkLevels"))
        return &item.GetInkLevels();
    if (tvrk::color::SameNoCase(key, "Curve"))
        return &item.GetCurve();
    return nullptr;
}

int IntOf(const NColorBaseXML& record, const char* key)
{
    int value = 0;
    record.GetInt(key, value);
    return value;
}

std::string InkSettingName(NColoration& coloration)
{
    NString name;
    coloration.GetInkSetting().GetString("Name", name);
    return name.GetUtf8();
}

// Renders a gradient as the coloration filter of the coloration sees it: through the
// named ink scheme of the library's list when the coloration has an ink setting, else
// through a copy of its profile record. Null when the named scheme is not listed.
const NGradient* RenderThrough(NColoration& coloration, NGradientCache& cache, const NGradient& gradient,
                               int opacity)
{
    const std::string inkName = InkSettingName(coloration);
    if (!inkName.empty()) {
        std::unique_ptr<NInkScheme> scheme(tvrk::color::InkSchemeList::Get().CopyByName(inkName));
        if (scheme == nullptr)
            return nullptr;
        return &cache.GetWithScheme(gradient, opacity, scheme.get());
    }
    NProfile profile(coloration.GetProfile(), nullptr);
    return &cache.GetConverted(gradient, opacity, &profile, profile.GetSpace(), 0);
}

// An unreadable digit counts as 0.
int HexDigit(char c)
{
    const int value = tvrk::base::HexDigitValue(c);
    return value < 0 ? 0 : value;
}

// "RRGGBB": a missing or unreadable digit counts as 0.
void ParseRGB(const std::string& hex, uint8_t rgb[3])
{
    for (size_t c = 0; c < 3; ++c) {
        const int high = 2 * c < hex.size() ? HexDigit(hex[2 * c]) : 0;
        const int low = 2 * c + 1 < hex.size() ? HexDigit(hex[2 * c + 1]) : 0;
        rgb[c] = static_cast<uint8_t>(high * 16 + low);
    }
}

// The element of an item a key names (the key split at its first "#"); 0 or -1.
int ItemElement(NColorationItem& item, NColoration* parent, const std::string& fullKey, NXML& xml)
{
    const size_t mark = fullKey.find('#');
    const std::string key = fullKey.substr(0, mark);
    const std::string subKey = mark == std::string::npos ? std::string() : fullKey.substr(mark + 1);
    if (tvrk::color::SameNoCase(key, "ColorationItem")) {
        xml = item.GetXML();
    } else if (NColorBaseXML* member = ItemMember(item, key)) {
        xml = member->GetXML();
    } else if (tvrk::color::SameNoCase(key, "sRGBGradient")) {
        xml = item.GetSRGBGradient(true).GetXML();
    } else if (tvrk::color::SameNoCase(key, "GradientWithOpacity")) {
        xml = item.CopyGradientWithOpacity().GetXML();
    } else if (tvrk::color::SameNoCase(key, "FilterGradient")) {
        if (parent == nullptr)
            return kFailure;
        const int opacity = IntOf(item, "Opacity");
        if (!InkSettingName(*parent).empty() && item.GetInkLevels().GetCount() > 0) {
            xml = item.GetInkLevels().ToGradient(255 - opacity).GetXML();
        } else {
            const NGradient* rendered = RenderThrough(*parent, item.GetCache(), item.GetGradient(), opacity);
            if (rendered == nullptr)
                return kFailure;
            xml = rendered->GetXML();
        }
    } else if (tvrk::color::SameNoCase(key, "FilterGradientWithOpacity")) {
        if (parent == nullptr)
            return kFailure;
        NProfile profile(parent->GetProfile(), nullptr);
        xml = item.GetCache()
                  .GetConverted(item.GetGradient(), IntOf(item, "Opacity"), &profile, profile.GetSpace(), 0)
                  .GetXML();
    } else if (tvrk::color::SameNoCase(key, "FilterRGB")) {
        if (parent == nullptr)
            return kFailure;
        uint8_t rgb[3] = {0, 0, 0};
        ParseRGB(subKey, rgb);
        const NGradient flat(256, NColor(kSpaceRGB, 3, rgb), false, nullptr);
        NGradientCache cache;
        const NGradient* rendered = RenderThrough(*parent, cache, flat, 255);
        if (rendered == nullptr)
            return kFailure;
        xml = rendered->GetXML();
    } else if (!item.GetChildXML(key, xml)) {
        return kFailure;
    }
    return 0;
}

int StoreItemElement(NColorationItem& item, const std::string& key, const NXML& xml)
{
    if (tvrk::color::SameNoCase(key, "ColorationItem"))
        return item.SetXML(xml) == 0 ? 0 : kFailure;
    // The gradient and the curve are read from the element, not only kept as its text.
    if (tvrk::color::SameNoCase(key, "Gradient"))
        return item.GetGradient().SetXML(xml, nullptr, nullptr, nullptr, item.GetSpace()) == 0 ? 0 : kFailure;
    if (tvrk::color::SameNoCase(key, "Curve"))
        return item.GetCurve().SetXMLWithResolver(xml, nullptr, nullptr) == 0 ? 0 : kFailure;
    if (NColorBaseXML* member = ItemMember(item, key))
        return member->SetXML(xml) == 0 ? 0 : kFailure;
    return item.SetChildXML(key, xml) ? 0 : kFailure;
}

// A profile information item of the gradient's profile, retained for the call.
int GradientProfileItem(NColorationItem& item, int selector, void* destination, unsigned size)
{
    ProfileHandle handle = item.GetGradient().GetProfileHandle(true);
    if (handle == nullptr)
        return kFailure;
    jovCMM_GetProfileInformation(handle, selector, destination, size);
    jovCMM_CloseProfile(&handle);
    return 0;
}

// The 8-bit level table of a copy brought to 256 levels.
int LevelTable(NGradient copy, void* destination, unsigned size)
{
    copy.SetLevels(256);
    const unsigned needed = 256u * static_cast<unsigned>(std::max(copy.GetComponentCount(), 0));
    if (size < needed)
        return kFailure;
    uint32_t bytes = needed;
    return copy.GetValues(destination, bytes, 8, 0);
}

} // namespace

extern "C" {

NColorationItem* jovColor_CreateColorationItem(const char* channelName, int channelNo, int recordOption)
{
    return OrNull<NColorationItem>(__func__, [&] {
        auto* item = new NColorationItem(recordOption, nullptr);
        try {
            if (channelName != nullptr)
                item->SetString("ChannelName", NString(channelName));
            item->SetInt("ChannelNo", channelNo);
        } catch (...) {
            tvrk::TellCurrentFailure("jovColor_CreateColorationItem");
        }
        return item;
    });
}

int jovColor_GetColorationItemInformation(NColorationItem* item, int selector, void* destination,
                                          unsigned size)
{
    if (item == nullptr)
        return kNull;
    if (destination == nullptr)
        return kNull;
    return OrFailure(__func__, [&]() -> int {
        NGradient& gradient = item->GetGradient();
        switch (selector) {
        case 1:
            return WriteInt(destination, size, gradient.GetSpace());
        case 5:
            return size == 4 ? GradientProfileItem(*item, 2, destination, size) : kFailure;
        case 6:
            return size == 4 ? GradientProfileItem(*item, 3, destination, size) : kFailure;
        case 7:
            return size >= 256 ? GradientProfileItem(*item, 8, destination, size) : kFailure;
        case 8:
            return WriteInt(destination, size, 256 * gradient.GetComponentCount());
        case 9:
            return LevelTable(NGradient(gradient, nullptr), destination, size);
        case 10:
            return LevelTable(item->CopyGradientWithOpacity(), destination, size);
        case 11: {
            if (size != sizeof(InkLevelTable))
                return kFailure;
            InkLevelTable table{};
            item->CopyInkLevels().GetTable(table);
            // Only the entries are written: count, ids and levels of at most 32 inks.
            const int16_t count = static_cast<int16_t>(table.UsedCount());
            auto* out = static_cast<uint8_t*>(destination);
            std::memcpy(out, &count, sizeof count);
            std::memcpy(out + offsetof(InkLevelTable, ids), table.ids, static_cast<size_t>(count));
            std::memcpy(out + offsetof(InkLevelTable, levels), table.levels, static_cast<size_t>(count));
            return 0;
        }
        default:
            return kFailure;
        }
    });
}

int jovColor_GetColorationItemXMLObject(NColorationItem* item, NColoration* parent, const char* key,
                                        char* destination, unsigned* size)
{
    if (item == nullptr || key == nullptr)
        return kFailure;
    if (size == nullptr)
        return kNull;
    return OrFailure(__func__, [&]() -> int {
        NXML xml;
        if (ItemElement(*item, parent, NString(key).GetUtf8(), xml) != 0)
            return kFailure;
        return tvrk::color::AnswerText(WriteXML(xml), destination, size);
    });
}

int jovColor_SetColorationItemXMLObject(NColorationItem* item, const char* key, const char* text,
                                        unsigned length)
{
    if (item == nullptr || key == nullptr)
        return kFailure;
    return OrFailure(__func__, [&]() -> int {
        NXML xml;
        if (!ParseLengthText(text, length, xml))
            return kFailure;
        return StoreItemElement(*item, NString(key).GetUtf8(), xml);
    });
}

int jovColor_GetColorationItemIData(NColorationItem* item, const char* name, char* destination,
                                    unsigned* size)
{
    if (item == nullptr || name == nullptr || size == nullptr)
        return kNull;
    return OrFailure(__func__, [&]() -> int {
        NString value;
        if (!item->GetColorLibData().GetInfo(NString(name), value, nullptr))
            return kFailure;
        return tvrk::color::AnswerText(value.GetUtf8(), destination, size);
    });
}

int jovColor_SetColorationItemIData(NColorationItem* item, const char* name, const char* value,
                                    unsigned length)
{
    if (item == nullptr || name == nullptr || value == nullptr)
        return kNull;
    if (length > kMaxTextBytes)
        return kFailure;
    return OrFailure(__func__, [&] {
        const NString text(tvrk::color::DecodeLengthText(value, length), NString::kEncodingUTF8);
        return item->GetColorLibData().SetInfo(NString(name), text, kTextKind) ? 0 : kFailure;
    });
}

// ---- attributes ------------------------------------------------------------

} // extern "C"

namespace {

// Every handle of the library is a colour record whose record part starts the object.
NColorBaseXML* RecordOf(void* handle)
{
    return static_cast<NColorBaseXML*>(handle);
}

// The value of an element attribute: "value" is the element's text.
bool ElementAttribute(const NXML& xml, const std::string& attribute, std::string& value)
{
    if (tvrk::color::SameNoCase(attribute, "value")) {
        value = xml.GetRootValue();
        return true;
    }
    return xml.GetRootAttribute(attribute, &value);
}

// The root attribute set to the bytes as they are.
bool SetRootAttribute(NXML& xml, const char* attribute, const char* value, unsigned length)
{
    if (attribute == nullptr || (value == nullptr && length != 0) || length > kMaxTextBytes)
        return false;
    const std::string root = xml.GetRootName();
    return !root.empty() && xml.SetAttribute(root, NString(attribute).GetUtf8(), std::string(value, length));
}

} // namespace

extern "C" {

int jovColor_GetAttribute(void* record, const char* key, char* destination, unsigned* size)
{
    if (record == nullptr)
        return kNull;
    if (key == nullptr || size == nullptr)
        return kFailure;
    return OrFailure(__func__, [&]() -> int {
        NString value;
        if (!RecordOf(record)->GetString(NString(key).GetUtf8(), value))
            return kFailure;
        // A size query answers -1 here, as callers of this function expect.
        const std::string text = tvrk::color::ToSystemText(value.GetUtf8());
        if (destination == nullptr) {
            *size = static_cast<unsigned>(text.size() + 1);
            return kFailure;
        }
        return tvrk::color::AnswerText(value.GetUtf8(), destination, size);
    });
}

int jovColor_SetAttribute(void* record, const char* key, const char* value, unsigned length)
{
    if (record == nullptr)
        return kNull;
    if (key == nullptr || value == nullptr || length > kMaxTextBytes)
        return kFailure;
    return OrFailure(__func__, [&] {
        const NString text(tvrk::color::DecodeLengthText(value, length), NString::kEncodingUTF8);
        return RecordOf(record)->SetString(NString(key).GetUtf8(), text) ? 0 : kFailure;
    });
}

int jovColor_GetColorationXMLObjectAttr(NColoration* coloration, void*, const char* key,
                                        const char* attribute, char* destination, unsigned* size)
{
    if (coloration == nullptr || key == nullptr || attribute == nullptr)
        return kFailure;
    if (size == nullptr)
        return kNull;
    return OrFailure(__func__, [&]() -> int {
        // The coloration's own answers are taken before the element is written: writing
        // the whole coloration may settle its profile record.
        const std::string name = NString(attribute).GetUtf8();
        NProfile& profile = coloration->GetProfile();
        std::string own;
        bool answered = true;
        if (tvrk::color::SameNoCase(name, "FilterSpace")) {
            if (!InkSettingName(*coloration).empty()) {
                own = "MULTICHANNEL";
            } else {
                NString word;
                profile.GetString("Space", word);
                const int space = SpaceFromName(word.GetUtf8());
                own = space == kSpaceRGB    ? "RGB"
                      : space == kSpaceLab  ? "LAB"
                      : space == kSpaceCMYK ? "CMYK"
                                            : "";
            }
        } else if (tvrk::color::SameNoCase(name, "Alias")) {
            NString alias;
            if (profile.GetString("Alias", alias))
                own = alias.GetUtf8();
        } else if (tvrk::color::SameNoCase(name, "ProfileName")) {
            NString text;
            if (profile.GetString("ProfileName", text) || profile.GetString("Name", text))
                own = text.GetUtf8();
        } else {
            answered = false;
        }
        NXML xml;
        if (ColorationElement(*coloration, NString(key).GetUtf8(), xml) != 0 || xml.IsEmpty())
            return kFailure;
        if (!answered && !ElementAttribute(xml, name, own))
            return kFailure;
        return tvrk::color::AnswerText(own, destination, size);
    });
}

int jovColor_SetColorationXMLObjectAttr(NColoration* coloration, const char* key, const char* attribute,
                                        const char* value, unsigned length)
{
    if (coloration == nullptr || key == nullptr)
        return kFailure;
    return OrFailure(__func__, [&]() -> int {
        const std::string name = NString(key).GetUtf8();
        NXML xml;
        if (ColorationElement(*coloration, name, xml) != 0 ||
            !SetRootAttribute(xml, attribute, value, length))
            return kFailure;
        return StoreColorationElement(*coloration, name, xml);
    });
}

int jovColor_GetColorationItemXMLObjectAttr(NColorationItem* item, NColoration* parent, const char* key,
                                            const char* attribute, char* destination, unsigned* size)
{
    if (item == nullptr || key == nullptr || attribute == nullptr)
        return kFailure;
    if (size == nullptr)
        return kNull;
    return OrFailure(__func__, [&]() -> int {
        NXML xml;
        if (ItemElement(*item, parent, NString(key).GetUtf8(), xml) != 0 || xml.IsEmpty())
            return kFailure;
        std::string value;
        if (!ElementAttribute(xml, NString(attribute).GetUtf8(), value))
            return kFailure;
        return tvrk::color::AnswerText(value, destination, size);
    });
}

int jovColor_SetColorationItemXMLObjectAttr(NColorationItem* item, const char* key, const char* attribute,
                                            const char* value, unsigned length)
{
    if (item == nullptr || key == nullptr)
        return kFailure;
    return OrFailure(__func__, [&]() -> int {
        const std::string name = NString(key).GetUtf8();
        NXML xml;
        if (ItemElement(*item, nullptr, name, xml) != 0 || !SetRootAttribute(xml, attribute, value, length))
            return kFailure;
        return StoreItemElement(*item, name, xml);
    });
}

// ---- coloration update -----------------------------------------------------

} // extern "C"

namespace {

// The names of the additional channels: entries of a length byte and that many bytes,
// up to a zero length byte, the end of the list or an entry that would run past it.
std::vector<NString> ChannelNames(const unsigned char* names, int length)
{
    std::vector<NString> out;
    if (names == nullptr || length <= 0)
        return out;
    for (int at = 0; at < length;) {
        const int n = names[at];
        if (n == 0 || at + 1 + n > length)
            break;
        out.emplace_back(
            std::string(reinterpret_cast<const char*>(names + at + 1), static_cast<size_t>(n)).c_str());
        at += 1 + n;
    }
    return out;
}

int UpdateItems(NColoration& coloration, bool useComposite, const DocumentChannelInfo* channels,
                bool channelsGiven, const unsigned char* names, int namesLength)
{
    int composite = 0;
    int additional = 0;
    if (channels != nullptr && channelsGiven) {
        composite = useComposite ? std::popcount(channels->compositeMask) : 0;
        additional = std::popcount(channels->additionalMask);
    }
    const int total = composite + additional;
    std::vector<bool> free(static_cast<size_t>(total), true);
    const bool listed = names != nullptr && namesLength > 0;
    const std::vector<NString> list = ChannelNames(names, namesLength);
    int32_t option = 0;
    const auto isFree = [&](int p) { return p >= 0 && p < total && free[static_cast<size_t>(p)]; };
    for (int32_t position = 0; position < static_cast<int32_t>(coloration.GetItemCount());) {
        NColorationItem* item = coloration.GetItemAt(position);
        if (item == nullptr) {
            ++position;
            continue;
        }
        option = item->GetSpace();
        const int channel = IntOf(*item, "ChannelNo");
        if (channel < 0) {
            ++position;
            continue;
        }
        NString name;
        item->GetString("ChannelName", name);
        bool matched = false;
        if (channel >= composite && listed) {
            int p = composite;
            for (const NString& entry : list) {
                if (isFree(p) && entry.CompareNoCase(name) == 0) {
                    free[static_cast<size_t>(p)] = false;
                    item->SetInt("ChannelNo", p);
                    matched = true;
                    break;
                }
                ++p;
            }
        }
        if (!matched) {
            if (!isFree(channel)) {
                coloration.RemoveItem(item);
                continue;
            }
            free[static_cast<size_t>(channel)] = false;
            item->SetInt("ChannelNo", channel);
        }
        ++position;
    }
    const uint8_t white[3] = {255, 255, 255};
    for (int p = 0; p < total; ++p) {
        if (!free[static_cast<size_t>(p)])
            continue;
        auto item = std::make_unique<NColorationItem>(option, &coloration);
        item->SetGradient(NGradient(256, NColor(kSpaceRGB, 3, white), false, item.get()));
        item->SetInt("ChannelNo", p);
        if (p >= composite && listed && static_cast<size_t>(p - composite) < list.size())
            item->SetString("ChannelName", list[static_cast<size_t>(p - composite)]);
        item->SetCString("Visible", "N");
        coloration.AddItem(item.release(), false);
    }
    int id = 0;
    for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it)
        (*it)->SetInt("ID", id++);
    return 0;
}

} // namespace

extern "C" {

int jovColor_UpdateColoration(NColoration* coloration, int useComposite, const DocumentChannelInfo* channels,
                              int channelsGiven, const unsigned char* names, int namesLength)
{
    if (coloration == nullptr)
        return kNull;
    return OrUnexpected(__func__, [&] {
        return UpdateItems(*coloration, useComposite != 0, channels, channelsGiven != 0, names, namesLength);
    });
}

// ---- colorations sets ------------------------------------------------------

} // extern "C"

namespace {

constexpr const char* kSetTag = "Rodovarerov";
constexpr int kSaveTooSmall = -108;

struct WorkingPair
{
    const void* profile;
    int isHandle;
};

void AddWorkingProfile(NColorations& set, const WorkingPair& pair, int32_t space)
{
    if (pair.profile == nullptr)
        return;
    if (pair.isHandle != 0) {
        set.SetWorkingProfile(static_cast<ProfileHandle>(const_cast<void*>(pair.profile)), space);
        return;
    }
    const NString path(static_cast<const char*>(pair.profile));
    if (!path.IsEmpty())
        set.SetWorkingProfile(NPath(path), space);
}

std::unique_ptr<NColorations> NewSet(const char* name, int recordOption)
{
    auto set = std::make_unique<NColorations>(recordOption);
    set->SetString("Name", name != nullptr ? NString(name) : NString(""));
    set->SetCString("UseCompositeChannels", "Y");
    return set;
}

std::unique_ptr<NColorations> NewSet(int recordOption, const WorkingPair& rgb, const WorkingPair& cmyk)
{
    auto set = NewSet(nullptr, recordOption);
    AddWorkingProfile(*set, rgb, kSpaceRGB);
    AddWorkingProfile(*set, cmyk, kSpaceCMYK);
    return set;
}

BinaryReadOptions ReadOptions(ResolveRequest& request, int recordOption)
{
    BinaryReadOptions options{nullptr, nullptr, recordOption};
    if (request.callback != nullptr) {
        options.finder = &ResolveThroughCaller;
        options.userData = &request;
    }
    return options;
}

std::string Extension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

NColorations* LoadFile(const char* path, int index, const WorkingPair& rgb, const WorkingPair& cmyk,
                       ProfileResolveCallback callback, uint64_t userValue, int recordOption)
{
    if (path == nullptr)
        return nullptr;
    return OrNull<NColorations>(__func__, [&]() -> NColorations* {
        const std::string file = NString(path).GetUtf8();
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error))
            return nullptr;
        const std::string extension = Extension(file);
        ResolveRequest request{callback, userValue};
        const BinaryReadOptions options = ReadOptions(request, recordOption);
        std::unique_ptr<NColorations> set;
        if (tvrk::color::SameNoCase(extension, "XCM")) {
            set = NewSet(recordOption, rgb, cmyk);
            if (set->LoadFile(NPath(NString(file, NString::kEncodingUTF8)), index, options.finder,
                              options.userData, recordOption) != 0)
                return nullptr;
        } else if (tvrk::color::SameNoCase(extension, "XCL")) {
            set = NewSet(recordOption, rgb, cmyk);
            if (ReadColorationsFile(file, *set, index, options) != 0)
                return nullptr;
        } else {
            return nullptr;
        }
        return set.release();
    });
}

NColorations* LoadStream(const void* bytes, unsigned length, int index, const WorkingPair& rgb,
                         const WorkingPair& cmyk, ProfileResolveCallback callback, uint64_t userValue,
                         int recordOption)
{
    if (bytes == nullptr || length > kMaxTextBytes)
        return nullptr;
    return OrNull<NColorations>(__func__, [&]() -> NColorations* {
        ResolveRequest request{callback, userValue};
        const BinaryReadOptions options = ReadOptions(request, recordOption);
        auto set = NewSet(recordOption, rgb, cmyk);
        NXML xml;
        if (ParseLengthText(static_cast<const char*>(bytes), length, xml)) {
            if (set->Load(xml, index, options.finder, options.userData, recordOption) != 0)
                return nullptr;
            return set.release();
        }
        size_t consumed = 0;
        if (ReadColorationsChunks(static_cast<const uint8_t*>(bytes), length, *set, consumed, index,
                                  options) != 0)
            return nullptr;
        return set.release();
    });
}

// The set header, then coloration records up to the end of the block.
NColorations* LoadResource(const void* block, int size, const WorkingPair& rgb, const WorkingPair& cmyk,
                           int recordOption)
{
    return OrNull<NColorations>(__func__, [&]() -> NColorations* {
        auto set = NewSet(recordOption, rgb, cmyk);
        if (block == nullptr || size == 0)
            return set.release();
        if (size < 0)
            return nullptr;
        const auto* data = static_cast<const uint8_t*>(block);
        const size_t available = static_cast<size_t>(size);
        size_t at = 0;
        if (ReadColorationsHeader(data, available, *set, at) != 0)
            return nullptr;
        const BinaryReadOptions options{nullptr, nullptr, recordOption};
        while (at < available) {
            auto coloration = std::make_unique<NColoration>(recordOption, nullptr);
            size_t consumed = 0;
            if (ReadColorationRecord(data + at, available - at, *coloration, consumed, options) != 0 ||
                consumed == 0)
                return nullptr;
            at += consumed;
            set->AddColoration(coloration.release(), false);
        }
        return set.release();
    });
}

// The set's document, or only the coloration at index (none past the end).
std::string SetText(NColorations& set, int index, int options)
{
    NXML document;
    if (const int status = set.WriteXMLDocument(document, index, 0); status != 0)
        tvrk::ThrowStatus(status, "the colorations cannot be written as XML");
    return "\xEF\xBB\xBF" + WriteXML(document, static_cast<uint32_t>(options));
}

int SaveAnswer(const std::string& text, char* destination, unsigned* size, bool doubled, bool keepSize)
{
    const uint64_t n = text.size() + 1;
    if (n > UINT32_MAX / 2)
        return kSaveTooSmall;
    if (destination == nullptr) {
        if (size != nullptr)
            *size = static_cast<unsigned>(doubled ? 2 * n : n);
        return 0;
    }
    if (size == nullptr || n > *size)
        return kSaveTooSmall;
    std::memcpy(destination, text.c_str(), static_cast<size_t>(n));
    if (!keepSize)
        *size = static_cast<unsigned>(n);
    return 0;
}

// The profile records of the set's colorations, each once, under "Profiles".
NXML ProfilesDocument(NColorations& set)
{
    NXML xml;
    if (xml.CreateDocument("Profiles") != 0)
        tvrk::ThrowStatus(kFailure, "no document for the profiles");
    NDataContainerArray collected;
    set.CollectProfiles(collected, 0);
    if (!collected.IsEmpty() && !xml.AppendChildren("Profiles", collected))
        tvrk::ThrowStatus(kFailure, "the profile records cannot be gathered into one document");
    return xml;
}

std::string Decimal(int value)
{
    return std::to_string(value);
}

enum class NodeType { Set, Coloration, Item };

int PathStep(void* node, void* parent, NodeType type, const std::string& rest, char* destination,
             unsigned* size)
{
    const size_t dot = rest.find('.');
    const std::string part = rest.substr(0, dot);
    const std::string tail = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
    const size_t at = part.find('@');
    const std::string name = part.substr(0, at);
    const int index = at == std::string::npos ? -1 : NString(part.substr(at + 1).c_str()).ToInt();
    const char* key = name.c_str();
    if (tail.empty()) {
        const int status = jovColor_GetAttribute(node, key, destination, size);
        if (status == 0)
            return 0;
        if (type == NodeType::Coloration)
            return jovColor_GetColorationXMLObject(static_cast<NColoration*>(node), parent, key, destination,
                                                   size);
        if (type == NodeType::Item)
            return jovColor_GetColorationItemXMLObject(static_cast<NColorationItem*>(node),
                                                       static_cast<NColoration*>(parent), key, destination,
                                                       size);
        return status;
    }
    if (tvrk::color::SameNoCase(tail, "index"))
        return tvrk::color::AnswerText(Decimal(index), destination, size);
    static const char* const kCounts[] = {"count", "countActive", "countNoBackg", "countActiveNoBackg"};
    for (int selector = 0; selector < 4; ++selector) {
        if (!tvrk::color::SameNoCase(tail, kCounts[selector]))
            continue;
        int count = 0;
        if (type == NodeType::Set) {
            if (node == nullptr)
                return kNull;
            count = static_cast<int>(static_cast<NColorations*>(node)->GetColorationCount());
        } else if (type == NodeType::Coloration) {
            const int status = jovColor_GetColorationInformation(
                static_cast<NColoration*>(node), selector == 0 ? 0 : 13 + selector, &count, 4);
            if (status != 0)
                return status;
        } else {
            return 0;
        }
        return tvrk::color::AnswerText(Decimal(count), destination, size);
    }
    const unsigned position = index < 0 ? 0u : static_cast<unsigned>(index);
    if (tvrk::color::SameNoCase(name, "Coloration")) {
        if (type != NodeType::Set)
            return kFailure;
        return PathStep(jovColor_GetColorationAddr(static_cast<NColorations*>(node), position), node,
                        NodeType::Coloration, tail, destination, size);
    }
    if (tvrk::color::SameNoCase(name, "ColorationItem")) {
        if (type != NodeType::Coloration)
            return kFailure;
        return PathStep(jovColor_GetColorationItemAddr(static_cast<NColoration*>(node), position), node,
                        NodeType::Item, tail, destination, size);
    }
    if (type == NodeType::Coloration) {
        auto* coloration = static_cast<NColoration*>(node);
        const int status =
            jovColor_GetColorationXMLObjectAttr(coloration, parent, key, tail.c_str(), destination, size);
        return status == 0 ? 0 : jovColor_GetColorationIData(coloration, tail.c_str(), destination, size);
    }
    if (type == NodeType::Item) {
        auto* item = static_cast<NColorationItem*>(node);
        const int status = jovColor_GetColorationItemXMLObjectAttr(item, static_cast<NColoration*>(parent),
                                                                   key, tail.c_str(), destination, size);
        return status == 0 ? 0 : jovColor_GetColorationItemIData(item, tail.c_str(), destination, size);
    }
    return 0;
}

} // namespace

extern "C" {

NColorations* jovColor_CreateColorations(const char* name, int recordOption)
{
    return OrNull<NColorations>(__func__, [&] { return NewSet(name, recordOption).release(); });
}

NColorations* jovColor_LoadColorationsFromFileWithWP(const char* path, int index, const void* rgb,
                                                     int rgbIsHandle, const void* cmyk, int cmykIsHandle,
                                                     ProfileResolveCallback callback, uint64_t userValue,
                                                     int recordOption)
{
    return LoadFile(path, index, {rgb, rgbIsHandle}, {cmyk, cmykIsHandle}, callback, userValue, recordOption);
}

NColorations* jovColor_LoadColorationsFromFile(const char* path, int index, ProfileResolveCallback callback,
                                               uint64_t userValue, int recordOption)
{
    return LoadFile(path, index, {nullptr, 0}, {nullptr, 0}, callback, userValue, recordOption);
}

NColorations* jovColor_LoadColorationsFromStreamWithWP(const void* bytes, unsigned length, int index,
                                                       const void* rgb, int rgbIsHandle, const void* cmyk,
                                                       int cmykIsHandle, ProfileResolveCallback callback,
                                                       uint64_t userValue, int recordOption)
{
    return LoadStream(bytes, length, index, {rgb, rgbIsHandle}, {cmyk, cmykIsHandle}, callback, userValue,
                      recordOption);
}

NColorations* jovColor_LoadColorationsFromStream(const void* bytes, unsigned length, int index,
                                                 ProfileResolveCallback callback, uint64_t userValue,
                                                 int recordOption)
{
    return LoadStream(bytes, length, index, {nullptr, 0}, {nullptr, 0}, callback, userValue, recordOption);
}

NColorations* jovColor_LoadColorationsFromRsrcWithWP(const void* block, int size, int, int, const void* rgb,
                                                     int rgbIsHandle, const void* cmyk, int cmykIsHandle,
                                                     int recordOption)
{
    return LoadResource(block, size, {rgb, rgbIsHandle}, {cmyk, cmykIsHandle}, recordOption);
}

NColorations* jovColor_LoadColorationsFromRsrc(const void* block, int size, int, int, int recordOption)
{
    return LoadResource(block, size, {nullptr, 0}, {nullptr, 0}, recordOption);
}

int jovColor_SaveColorationsToStream(NColorations* set, char* destination, unsigned* size, int options)
{
    if (set == nullptr)
        return kNull;
    return OrUnexpected(__func__, [&] {
        return SaveAnswer(SetText(*set, NColorations::kSaveAll, options), destination, size, true, false);
    });
}

int jovColor_SaveColorationToStream(NColorations* set, int position, char* destination, unsigned* size,
                                    int options)
{
    if (set == nullptr)
        return kNull;
    // A negative position is past every coloration, never "all of them".
    const int index = position < 0 ? INT32_MAX : position;
    return OrUnexpected(
        __func__, [&] { return SaveAnswer(SetText(*set, index, options), destination, size, false, true); });
}

int jovColor_UpdateColorations(NColorations* set, const DocumentChannelInfo* channels, int channelsGiven,
                               const unsigned char* names, int namesLength)
{
    if (set == nullptr)
        return kNull;
    return OrUnexpected(__func__, [&] {
        NString composite;
        const bool useComposite =
            set->GetString("UseCompositeChannels", composite) && composite.CompareNoCase(NString("Y")) == 0;
        for (auto it = set->ColorationsBegin(); it != set->ColorationsEnd(); ++it)
            jovColor_UpdateColoration(it->get(), useComposite ? 1 : 0, channels, channelsGiven, names,
                                      namesLength);
        return 0;
    });
}

int jovColor_PropagateWorkingProfiles(NColorations* set)
{
    if (set == nullptr)
        return kNull;
    return OrFailure(__func__, [&] { return set->ResolveProfiles(); });
}

int jovColor_GetColorationsInformation(NColorations* set, int selector, void* destination, int size)
{
    if (set == nullptr)
        return kNull;
    if (destination == nullptr)
        return kNull;
    return OrFailure(__func__, [&]() -> int {
        if (selector == 0)
            return size == 4 ? WriteInt(destination, 4, static_cast<int>(set->GetColorationCount()))
                             : kFailure;
        if (selector == 4 && size > 0) {
            unsigned capacity = static_cast<unsigned>(size);
            return jovColor_GetAttribute(set, "Name", static_cast<char*>(destination), &capacity);
        }
        return kFailure;
    });
}

int jovColor_GetColorationsXMLObject(NColorations* set, const char* key, char* destination, unsigned* size)
{
    if (size == nullptr)
        return kNull;
    if (set == nullptr)
        return tvrk::color::AnswerText("", destination, size);
    if (key == nullptr)
        return kFailure;
    return OrFailure(__func__, [&]() -> int {
        const std::string name = NString(key).GetUtf8();
        NXML xml;
        if (tvrk::color::SameNoCase(name, kSetTag)) {
            if (set->WriteXMLDocument(xml, NColorations::kSaveAll, 0) != 0)
                return kFailure;
        } else if (tvrk::color::SameNoCase(name, "WorkingProfiles")) {
            return kFailure;
        } else if (tvrk::color::SameNoCase(name, "Profiles")) {
            xml = ProfilesDocument(*set);
        } else if (!set->GetChildXML(name, xml)) {
            return kFailure;
        }
        return tvrk::color::AnswerText(WriteXML(xml), destination, size);
    });
}

int jovColor_SetColorationsXMLObject(NColorations* set, const char* key, const char* text, unsigned length)
{
    if (set == nullptr)
        return 0;
    if (key == nullptr || length > kMaxTextBytes)
        return kFailure;
    return OrFailure(__func__, [&]() -> int {
        const std::string name = NString(key).GetUtf8();
        if (tvrk::color::SameNoCase(name, "WorkingProfiles"))
            return kFailure;
        // A text that does not parse is an empty document.
        NXML xml;
        if (text == nullptr || !ParseLengthText(text, length, xml))
            xml = NXML();
        if (tvrk::color::SameNoCase(name, kSetTag)) {
            set->Load(xml, NColorations::kLoadAll, nullptr, nullptr, 0);
            return 0;
        }
        return set->SetChildXML(name, xml) ? 0 : kFailure;
    });
}

int jovColor_GetColorationsData(NColorations* set, const char* path, char* destination, unsigned* size)
{
    if (path == nullptr || size == nullptr)
        return kFailure;
    return OrFailure(__func__, [&]() -> int {
        const std::string text = NString(path).GetUtf8();
        const size_t dot = text.find('.');
        if (!tvrk::color::SameNoCase(text.substr(0, dot), kSetTag))
            return kFailure;
        const std::string rest = dot == std::string::npos ? std::string() : text.substr(dot + 1);
        return PathStep(set, nullptr, NodeType::Set, rest, destination, size);
    });
}

NColoration* jovColor_GetColorationAddr(NColorations* set, unsigned position)
{
    if (set == nullptr || position >= set->GetColorationCount())
        return nullptr;
    return OrNull<NColoration>(__func__,
                               [&] { return set->GetColorationAt(static_cast<int32_t>(position)); });
}

NColoration* jovColor_GetColoration(NColorations* set, unsigned position)
{
    return OrNull<NColoration>(__func__, [&]() -> NColoration* {
        const NColoration* coloration = jovColor_GetColorationAddr(set, position);
        return coloration != nullptr ? new NColoration(*coloration) : nullptr;
    });
}

int jovColor_AppendColoration(NColorations* set, NColoration** coloration)
{
    if (set == nullptr || coloration == nullptr || *coloration == nullptr)
        return kNull;
    return OrFailure(__func__, [&] {
        set->AddColoration(*coloration, true);
        return 0;
    });
}

int jovColor_ColorationsColorSubstitution(NColorations* set, ColorSubstitutionCallback callback,
                                          uint64_t userValue)
{
    if (set == nullptr)
        return kFailure;
    if (callback == nullptr)
        return -307;
    return OrFailure(__func__, [&] {
        for (auto it = set->ColorationsBegin(); it != set->ColorationsEnd(); ++it)
            if (const int status = jovColor_ColorationColorSubstitution(it->get(), callback, userValue))
                return status;
        return 0;
    });
}

void jovColor_DeleteColorations(NColorations** set)
{
    DeleteHandle(set);
}

// ---- information blocks ----------------------------------------------------

} // extern "C"

namespace {

// A block whose caller gives no size is trusted up to this many bytes.
constexpr size_t kTrustedContainerLimit = size_t{64} << 20;

// A length-prefixed text at the start of data, held to the data's size.
std::string PrefixedValue(const uint8_t* data, uint32_t size)
{
    if (data == nullptr || size == 0)
        return {};
    const uint32_t length = std::min<uint32_t>(data[0], size - 1);
    return std::string(reinterpret_cast<const char*>(data) + 1, length);
}

bool SetElement(NInformation& data, const NString& name, const NString& value)
{
    return data.SetInfo(name, value, kTextKind);
}

} // namespace

extern "C" {

NInformation* jovColor_LoadIDataFromRsrc(const void* block, unsigned size)
{
    return OrNull<NInformation>(__func__, [&]() -> NInformation* {
        auto data = std::make_unique<NInformation>();
        if (block == nullptr || (size != 0 && size < 4))
            return data.release();
        const auto* bytes = static_cast<const uint8_t*>(block);
        size_t available = size;
        if (size == 0) {
            const uint32_t stated = static_cast<uint32_t>(bytes[0]) << 24 |
                                    static_cast<uint32_t>(bytes[1]) << 16 |
                                    static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
            available = 4 + std::min<size_t>(stated & 0x7FFFFFFFu, kTrustedContainerLimit);
        }
        tvrk::color::DataContainerBin container;
        if (container.Unflatten(bytes, available) != 0)
            return data.release();
        tvrk::color::DataContainerBin::Block entry;
        for (int32_t at = 0, step = 0; (step = container.ReadBlockAt(at, entry)) > 0; at += step) {
            const NString name(entry.name.c_str());
            const NString value(PrefixedValue(entry.data, entry.dataSize).c_str());
            if (!SetElement(*data, name, value))
                break;
        }
        return data.release();
    });
}

int jovColor_GetIDataElement(NInformation* data, const char* name, char* destination, unsigned* size)
{
    if (data == nullptr)
        return kNull;
    if (name == nullptr || size == nullptr)
        return kFailure;
    return OrFailure(__func__, [&]() -> int {
        NString value;
        if (!data->GetInfo(NString(name), value, nullptr))
            return kFailure;
        return tvrk::color::AnswerText(value.GetUtf8(), destination, size);
    });
}

int jovColor_SetIDataElement(NInformation* data, const char* name, const char* value, int length)
{
    if (data == nullptr)
        return kNull;
    if (name == nullptr || value == nullptr || length < 0 || static_cast<unsigned>(length) > kMaxTextBytes)
        return kFailure;
    return OrFailure(__func__, [&] {
        const NString text(tvrk::color::DecodeLengthText(value, static_cast<unsigned>(length)),
                           NString::kEncodingUTF8);
        return SetElement(*data, NString(name), text) ? 0 : kFailure;
    });
}

void jovColor_DeleteIData(NInformation** data)
{
    DeleteHandle(data);
}

} // extern "C"
