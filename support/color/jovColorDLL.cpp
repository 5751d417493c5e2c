// The exported colour functions over the colour records and the coloration filter.
// Each entry checks its pointers first and turns every exception into its code or a
// null result; the records do the work.
#include "support/color/jovColorDLL.h"

#include "framework/extensions/records/BinaryColorations.h"

#include "framework/colorfilters/NColorationFilter.h"
#include "framework/colorfilters/NImageDesc.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NIData.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/NErrorHandler.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NMutex.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NXML.h"
#include "platform/cmm/jovCMM.h"
#include "support/color/ColorText.h"
#include "support/color/InkSchemeList.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>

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
    }
    *handle = nullptr;
}

// Status wrappers: most exports map anything caught to -1, the filter functions
// pass an integer raised inside through and give -999 for anything else.
template <typename F> int OrFailure(F&& body)
{
    try {
        return body();
    } catch (...) {
        return kFailure;
    }
}

template <typename F> int OrUnexpected(F&& body)
{
    try {
        return body();
    } catch (int code) {
        return code;
    } catch (const NException& e) {
        return e.GetCode() != 0 ? e.GetCode() : kUnexpected;
    } catch (...) {
        return kUnexpected;
    }
}

template <typename T, typename F> T* OrNull(F&& body)
{
    try {
        return body();
    } catch (...) {
        return nullptr;
    }
}

std::string WriteXML(const NXML& xml)
{
    std::ostringstream stream;
    if (!xml.SaveStream(stream, 3u))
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
    } catch (...) {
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
        return kNoFolder;
    }
    return OrFailure([&] { return tvrk::color::InkSchemeList::Get().LoadFolder(path, reserved); });
}

NInkScheme* jovColor_LoadInkSchemeFromStream(const void* text, unsigned length, int reserved)
{
    return OrNull<NInkScheme>([&]() -> NInkScheme* {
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
        [&] { return tvrk::color::InkSchemeList::Get().CopyByName(NString(name).GetUtf8()); });
}

int jovColor_GetInkSchemeInformation(NInkScheme* scheme, int selector, InkSchemeInfo* info, int size)
{
    if (selector != 13 || size != static_cast<int>(sizeof(InkSchemeInfo)))
        return kFailure;
    if (scheme == nullptr || info == nullptr)
        return kNull;
    return OrFailure([&] { return tvrk::color::FillInkSchemeInfo(*scheme, *info); });
}

void jovColor_DeleteInkScheme(NInkScheme** scheme)
{
    DeleteHandle(scheme);
}

// ---- colorations -----------------------------------------------------------

NColoration* jovColor_CreateColoration(const char* name, int recordOption)
{
    return OrNull<NColoration>([&] {
        auto* coloration = new NColoration(recordOption, nullptr);
        try {
            if (name != nullptr)
                coloration->SetString("Name", NString(name));
        } catch (...) {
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
    return OrNull<NColoration>([&]() -> NColoration* {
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
    return OrFailure([&]() -> int {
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
    return OrFailure([&]() -> int {
        const std::string name = NString(key).GetUtf8();
        NXML xml;
        if (tvrk::color::SameNoCase(name, "Coloration"))
            xml = coloration->GetXML();
        else if (NColorBaseXML* member = MemberRecord(*coloration, name))
            xml = member->GetXML();
        else if (!coloration->GetChildXML(name, xml))
            return kFailure;
        return tvrk::color::AnswerText(WriteXML(xml), destination, size);
    });
}

int jovColor_SetColorationXMLObject(NColoration* coloration, const char* key, const char* text,
                                    unsigned length)
{
    if (coloration == nullptr || key == nullptr)
        return kFailure;
    return OrFailure([&]() -> int {
        NXML xml;
        if (!ParseLengthText(text, length, xml))
            return kFailure;
        const std::string name = NString(key).GetUtf8();
        if (tvrk::color::SameNoCase(name, "Coloration"))
            return coloration->SetXML(xml) == 0 ? 0 : kFailure;
        if (NColorBaseXML* member = MemberRecord(*coloration, name))
            return member->SetXML(xml) == 0 ? 0 : kFailure;
        return coloration->SetChildXML(name, xml) ? 0 : kFailure;
    });
}

int jovColor_GetColorationIData(NColoration* coloration, const char* name, char* destination, unsigned* size)
{
    if (coloration == nullptr || name == nullptr || size == nullptr)
        return kNull;
    return OrFailure([&]() -> int {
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
    return OrFailure([&] {
        const NString text(tvrk::color::DecodeLengthText(value, length), NString::kEncodingUTF8);
        constexpr int32_t kTextKind = 19;
        return coloration->GetIData().SetInfo(NString(name), text, kTextKind) ? 0 : kFailure;
    });
}

NColorationItem* jovColor_GetColorationItemAddr(NColoration* coloration, unsigned index)
{
    if (coloration == nullptr || index >= coloration->GetItemCount())
        return nullptr;
    return OrNull<NColorationItem>([&] { return coloration->GetItemAt(static_cast<int32_t>(index)); });
}

NColorationItem* jovColor_GetColorationItem(NColoration* coloration, unsigned index)
{
    return OrNull<NColorationItem>([&]() -> NColorationItem* {
        const NColorationItem* item = jovColor_GetColorationItemAddr(coloration, index);
        return item != nullptr ? new NColorationItem(*item) : nullptr;
    });
}

int jovColor_AppendColorationItem(NColoration* coloration, NColorationItem** item)
{
    if (coloration == nullptr || item == nullptr || *item == nullptr)
        return kNull;
    return OrFailure([&] {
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
    }
    return 0;
}

int jovColor_ColorationColorProfile(NColoration* coloration, jovColorProfile profile, int recordOption)
{
    if (coloration == nullptr)
        return kFailure;
    return OrFailure([&] {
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
    return OrFailure([&] { return coloration->ColorSubstitution(callback, userValue); });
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
    return OrNull<NColorationFilter>([] { return new NColorationFilter(); });
}

NColorationFilter* jovColor_CloneFilter(NColorationFilter* filter)
{
    if (filter == nullptr)
        return nullptr;
    return OrNull<NColorationFilter>([&] { return new NColorationFilter(*filter, false); });
}

NColorationFilter* jovColor_CloneFilterAsChild(NColorationFilter* filter)
{
    if (filter == nullptr)
        return nullptr;
    return OrNull<NColorationFilter>([&] { return new NColorationFilter(*filter, true); });
}

int jovColor_PrepareFilter(NColorationFilter* filter, NColoration* coloration, NInkScheme* inkScheme,
                           int outputType, unsigned short bitsPerSample, int transformOption, int phases)
{
    if (filter == nullptr || coloration == nullptr)
        return kNull;
    return OrUnexpected([&] {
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
    return OrUnexpected([&] {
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
    }
    return nullptr;
}

} // extern "C"
