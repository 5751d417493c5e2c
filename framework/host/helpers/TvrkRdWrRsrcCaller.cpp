#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"

#include "framework/host/ports/HelperKeys.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/helpers/CResourceMemberSet.h"
#include "framework/host/helpers/HelperCallGuard.h"
#include "framework/host/helpers/HelperRequest.h"
#include "framework/host/helpers/RepeatInfo.h"
#include "framework/host/helpers/ReportHelperFailure.h"
#include "framework/host/module/SampleUtilities.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/rapport/RepeatRecords.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NXML.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/RefusedRecord.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Set while a resources call of this module runs.
bool g_resourcesCallRunning = false;

constexpr ResType kRepeatInfo = FourCC("VRap");
constexpr ResType kLegacyRepeat = FourCC("Rapp");
constexpr ResType kRepeatDisplay = FourCC("RapD");
constexpr ResType kAutoRepeat = FourCC("RapL");
constexpr ResType kTrapping = FourCC("Trap");
constexpr ResType kColoration = FourCC("Colo");
constexpr ResType kColorations = FourCC("Cols");
constexpr ResType kColorationExt = FourCC("Clxo");
constexpr ResType kColorationsExt = FourCC("Clxs");
constexpr ResType kHalftone = FourCC("HtSc");
constexpr ResType kPanels = FourCC("ISPn");
constexpr ResType kOldPanels = FourCC("TvPn");
constexpr int32_t kLegacyLimit = 30000;

// The type as the helper's contract carries it: last character first. The helper turns
// it back before the host stores it.
int32_t Reversed(ResType type)
{
    return int32_t(__builtin_bswap32(type));
}

// A host handle the caller holds: locked while its bytes are used, unlocked and disposed
// when it goes, on every path.
class HeldHandle
{
public:
    HeldHandle() : m_suite(RequireHandleSuite()) {}
    explicit HeldHandle(int32_t size) : m_suite(RequireHandleSuite()), m_handle(m_suite.New(size)) {}
    ~HeldHandle()
    {
        if (!m_handle)
            return;
        if (m_locked)
            m_suite.SetLock(m_handle, false, nullptr, nullptr);
        m_suite.Dispose(m_handle);
    }
    HeldHandle(const HeldHandle&) = delete;
    HeldHandle& operator=(const HeldHandle&) = delete;

    PSHandle* Variable() { return &m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    int32_t Size() const { return m_handle ? std::max(m_suite.GetSize(m_handle), 0) : 0; }
    uint8_t* Lock()
    {
        void* address = nullptr;
        uint8_t old = 0;
        m_suite.SetLock(m_handle, true, &address, &old);
        m_locked = true;
        return static_cast<uint8_t*>(address);
    }
    void Unlock()
    {
        if (m_locked)
            m_suite.SetLock(m_handle, false, nullptr, nullptr);
        m_locked = false;
    }
    std::vector<uint8_t> Bytes()
    {
        const int32_t size = Size();
        const uint8_t* data = size > 0 ? Lock() : nullptr;
        std::vector<uint8_t> bytes(data, data ? data + size : data);
        Unlock();
        return bytes;
    }
    void Fill(const void* bytes, size_t size)
    {
        if (uint8_t* data = Lock(); data && size > 0)
            std::memcpy(data, bytes, size);
        Unlock();
    }

private:
    const PSHandleSuite2& m_suite;
    PSHandle m_handle = nullptr;
    bool m_locked = false;
};

// Reads the resource of the type at the index into the handle (null when there is none).
int32_t ReadInto(HeldHandle& handle, ResType type, int32_t index)
{
    return TvrkRdWrRsrcCaller::CallResource(TvrkRdWrRsrcCaller::kRead, handle.Variable(), type, index, true);
}

// No 'Clen' before a write.
constexpr int32_t kKeepStored = -1;

// Deletes the resources of the type at clearIndex ('Clen': 0 for all of them; none for
// kKeepStored), then adds the handle as a new resource of the type at the index.
int32_t ReplaceWith(HeldHandle& handle, ResType type, int32_t index, int32_t clearIndex)
{
    if (clearIndex != kKeepStored)
        if (const int32_t status = TvrkRdWrRsrcCaller::ClearResource(type, clearIndex))
            return status;
    return TvrkRdWrRsrcCaller::CallResource(TvrkRdWrRsrcCaller::kWrite, handle.Variable(), type, index, true);
}

// Adds the bytes as a new resource of the type, after the 'Clen' of ReplaceWith. The
// handle is made first: when the host gives none (or the size passes its 32-bit sizes)
// the answer is -108 and the stored resources stay as they were.
int32_t WriteBytes(const void* bytes, size_t size, ResType type, int32_t index, int32_t clearIndex)
{
    if (size > size_t(INT32_MAX))
        return psapi::kPSMemFullErr;
    HeldHandle handle{int32_t(size)};
    if (!handle)
        return psapi::kPSMemFullErr;
    handle.Fill(bytes, size);
    return ReplaceWith(handle, type, index, clearIndex);
}

bool FitsLegacy(int32_t value)
{
    return value >= -kLegacyLimit && value <= kLegacyLimit;
}

// The older 16-bit record: each field keeps its low 16 bits.
Rapport Narrowed(const VRapport& r)
{
    Rapport legacy{};
    legacy.tileType = r.tileType;
    legacy.unused = 0;
    legacy.offsetNum = int16_t(r.offsetNum);
    legacy.offsetDen = int16_t(r.offsetDen);
    legacy.extraByte1 = r.extraByte1;
    legacy.extraByte2 = r.extraByte2;
    legacy.tileTop = int16_t(r.tileTop);
    legacy.tileLeft = int16_t(r.tileLeft);
    legacy.tileBottom = int16_t(r.tileBottom);
    legacy.tileRight = int16_t(r.tileRight);
    legacy.secondTop = int16_t(r.secondTop);
    legacy.secondLeft = int16_t(r.secondLeft);
    legacy.secondBottom = int16_t(r.secondBottom);
    legacy.secondRight = int16_t(r.secondRight);
    legacy.extentV = int16_t(r.extentV);
    legacy.extentH = int16_t(r.extentH);
    legacy.originV = int16_t(r.originV);
    legacy.originH = int16_t(r.originH);
    return legacy;
}

// The host colour space of a document mode; -1 for a mode with none of its own, -2 for
// a mode outside the table (its colour is left as it is).
int16_t SpaceOfMode(uint32_t mode)
{
    switch (mode) {
    case psapi::kModeRGB:
        return 0;
    case psapi::kModeHSB:
        return 1;
    case psapi::kModeCMYK:
        return 2;
    case psapi::kModeLab:
        return 3;
    case psapi::kModeGrayscaleAlt:
    case psapi::kModeGrayscale:
    case psapi::kModeMultichannel:
        return 4;
    case psapi::kModeHSL:
        return 5;
    case psapi::kModeBitmap:
    case psapi::kModeCMYK16:
    case psapi::kModeGray16:
    case psapi::kModeIndexed:
    case psapi::kModeLab16:
    case psapi::kModeRGB16:
        return -1;
    default:
        return -2;
    }
}

// The colour-space suite's four bytes: CMYK in order, grey last, three components in the
// last three places.
PSColor8 Pack(const Repeat& r)
{
    PSColor8 c{};
    if (r.colorSpace == 2)
        std::memcpy(c.c, r.color, 4);
    else if (r.colorSpace == 4)
        c.c[3] = r.color[0];
    else
        std::memcpy(c.c + 1, r.color, 3);
    return c;
}

void Unpack(const PSColor8& c, int16_t space, Repeat& r)
{
    std::memset(r.color, 0, sizeof r.color);
    if (space == 2)
        std::memcpy(r.color, c.c, 4);
    else if (space == 4)
        r.color[0] = c.c[3];
    else
        std::memcpy(r.color, c.c + 1, 3);
}

// The handles of a list read or list write ('RdLs', 'WrLs'): a CList of handle values on
// the data controller, which the helper fills or walks through its own operations. The
// operation owns every handle in it and disposes them all when it ends.
class HandleList
{
public:
    explicit HandleList(CMemoryController* controller)
        : m_suite(RequireHandleSuite()), m_list(controller, int32_t(sizeof(PSHandle)))
    {
    }
    ~HandleList()
    {
        for (int32_t i = 0; i < m_list.GetCount(); ++i)
            if (PSHandle h = At(i))
                m_suite.Dispose(h);
    }
    HandleList(const HandleList&) = delete;
    HandleList& operator=(const HandleList&) = delete;

    CList* List() { return &m_list; }
    int32_t Count() const { return m_list.GetCount(); }
    PSHandle At(int32_t index) const
    {
        PSHandle h = nullptr;
        return m_list.GetItem(index, &h) ? h : nullptr;
    }
    std::vector<uint8_t> Bytes(int32_t index) const
    {
        PSHandle h = At(index);
        const int32_t size = h ? std::max(m_suite.GetSize(h), 0) : 0;
        void* data = nullptr;
        uint8_t old = 0;
        if (size > 0)
            m_suite.SetLock(h, true, &data, &old);
        std::vector<uint8_t> bytes(static_cast<uint8_t*>(data),
                                   data ? static_cast<uint8_t*>(data) + size : nullptr);
        if (size > 0)
            m_suite.SetLock(h, false, nullptr, nullptr);
        return bytes;
    }
    // A new handle of size bytes filled by fill, kept in the list; false (and nothing
    // kept) when it cannot be made, fill fails or the list cannot take it.
    template <class Fill> bool Add(int32_t size, Fill fill)
    {
        PSHandle h = m_suite.New(size);
        if (!h)
            return false;
        void* data = nullptr;
        uint8_t old = 0;
        m_suite.SetLock(h, true, &data, &old);
        const bool filled = fill(data);
        m_suite.SetLock(h, false, nullptr, nullptr);
        if (!filled || m_list.AddItems(&h, 1) < 0) {
            m_suite.Dispose(h);
            return false;
        }
        return true;
    }

private:
    const PSHandleSuite2& m_suite;
    CList m_list;
};

// A list object from the resource of the type at the index: 0 when there is none, the
// list's refusal (-108) when its stream does not fit the resource.
int32_t ReadListStream(CList& list, ResType type, int32_t index)
{
    HeldHandle handle;
    if (const int32_t status = ReadInto(handle, type, index))
        return status;
    if (!handle)
        return 0;
    const std::vector<uint8_t> bytes = handle.Bytes();
    int32_t read = 0;
    return list.Unflatten(bytes.data(), int32_t(bytes.size()), &read);
}

// Replaces the resources at clearIndex (as ReplaceWith takes it) with the list's stream
// at index n + 1 (added at the end). The stream is made first, so that a handle the host
// cannot give (-108) or a list that cannot flatten leaves the stored resources alone.
int32_t WriteListStream(const CList& list, ResType type, int32_t n, int32_t clearIndex)
{
    HeldHandle handle{list.GetFlattenedSize()};
    if (!handle)
        return psapi::kPSMemFullErr;
    const int16_t flattened = list.Flatten(handle.Lock());
    handle.Unlock();
    if (flattened != 0)
        return flattened;
    return ReplaceWith(handle, type, n + 1, clearIndex);
}

// Every stored stream of the type, in index order, into the operation's handle list.
int32_t ReadAllStreams(HandleList& handles, ResType type)
{
    return TvrkRdWrRsrcCaller::CallResourceList(TvrkRdWrRsrcCaller::kReadList, handles.List(), type, 0, 0,
                                                true);
}

int32_t ReadSet(CMemoryController* controller, CResourceMemberSet& set, ResType setType, ResType memberType)
{
    {
        HeldHandle own;
        if (const int32_t status = ReadInto(own, setType, 1))
            return status;
        if (own) {
            const std::vector<uint8_t> bytes = own.Bytes();
            set.ReadSetStream(bytes.data(), int32_t(bytes.size()));
        }
    }
    HandleList handles(controller);
    if (const int32_t status = ReadAllStreams(handles, memberType))
        return status;
    for (int32_t i = 0; i < handles.Count(); ++i) {
        CList* member = set.NewMember();
        if (!member)
            continue;
        const std::vector<uint8_t> bytes = handles.Bytes(i);
        int32_t read = 0;
        member->Unflatten(bytes.data(), int32_t(bytes.size()), &read);
    }
    return 0;
}

int32_t WriteSet(CMemoryController* controller, const CResourceMemberSet& set, ResType setType,
                 ResType memberType)
{
    // Every stream is made before anything stored is deleted: a handle the host cannot
    // give (-108) leaves the set's resources as they were.
    HeldHandle own{set.GetSetStreamSize()};
    if (!own)
        return psapi::kPSMemFullErr;
    const int16_t written = set.WriteSetStream(own.Lock());
    own.Unlock();
    if (written != 0)
        throw NException("the set's resource cannot be written", written);
    HandleList handles(controller);
    for (int32_t i = 0; i < set.CountMembers(); ++i)
        if (const CList* member = set.GetMember(i))
            if (!handles.Add(member->GetFlattenedSize(),
                             [&](void* data) { return member->Flatten(data) == 0; }))
                return psapi::kPSMemFullErr;
    if (const int32_t status = TvrkRdWrRsrcCaller::ClearResource(setType, 0))
        throw NException("the set's resource cannot be deleted", status);
    if (const int32_t status =
            TvrkRdWrRsrcCaller::CallResource(TvrkRdWrRsrcCaller::kWrite, own.Variable(), setType, 0, true))
        throw NException("the set's resource cannot be written", status);
    if (const int32_t status = TvrkRdWrRsrcCaller::ClearResource(memberType, 0))
        return status;
    return TvrkRdWrRsrcCaller::CallResourceList(TvrkRdWrRsrcCaller::kWriteList, handles.List(), memberType, 0,
                                                0, true);
}

// A record a later version stored: said once (ReportLaterRecord), noted as the refused
// record and refused with the host's code for it.
int32_t RefuseLaterRecord(const char* what, uint32_t version)
{
    tvrk::base::NoteRefusedRecord(what, version);
    ReportLaterRecord(what, version);
    return psapi::kPSRecordVersionErr;
}

} // namespace

std::string TvrkRdWrRsrcCaller::ReadDocumentXmp()
{
    const PSActionDescriptorSuite5& descriptors = RequireDescriptorSuite();
    DescriptorTypeID key = 0;
    if (RequireActionControlSuite().StringIDToTypeID("XMPMetadataAsUTF8", &key) != 0)
        return {};
    PIActionDescriptor result = nullptr;
    std::string text;
    if (GetTargetProperty(FourCC("Dcmn"), key, &result) == 0 && result) {
        uint32_t length = 0;
        // The length is the host's word: a packet past the bound is not taken.
        if (descriptors.GetStringLength(result, key, &length) == 0 && length > 0 && length <= kMaxXmpBytes) {
            std::vector<char> buffer(size_t(length) + 1);
            if (descriptors.GetString(result, key, buffer.data(), length + 1) == 0)
                text.assign(buffer.data(), strnlen(buffer.data(), length));
        }
    }
    if (result)
        descriptors.Free(result);
    return text;
}

int32_t TvrkRdWrRsrcCaller::CallHelper(DescriptorEnumID command, void* address, bool alert)
{
    HelperCallGuard guard(g_resourcesCallRunning);
    if (!guard.Entered())
        return psapi::kPSBusyErr;
    HelperRequest request(command);
    request.PutAddress(tvrk::helperkeys::kPointer, address);
    return request.Play(kUniqueString, kHelperName, alert ? HelperAlert::Always : HelperAlert::Never,
                        HelperAnswer::ReadsErrorKey);
}

int32_t TvrkRdWrRsrcCaller::CallResource(DescriptorEnumID command, void* address, ResType type, int32_t index,
                                         bool alert)
{
    HelperCallGuard guard(g_resourcesCallRunning);
    if (!guard.Entered())
        return psapi::kPSBusyErr;
    HelperRequest request(command);
    request.PutAddress(tvrk::helperkeys::kPointer, address);
    request.PutInteger(tvrk::helperkeys::kResourceType, Reversed(type));
    request.PutInteger(FourCC("RsId"), index);
    return request.Play(kUniqueString, kHelperName, alert ? HelperAlert::Always : HelperAlert::Never,
                        HelperAnswer::ReadsErrorKey);
}

int32_t TvrkRdWrRsrcCaller::CallResourceList(DescriptorEnumID command, void* list, ResType type,
                                             int32_t first, int32_t last, bool alert)
{
    HelperCallGuard guard(g_resourcesCallRunning);
    if (!guard.Entered())
        return psapi::kPSBusyErr;
    HelperRequest request(command);
    request.PutAddress(tvrk::helperkeys::kPointer, list);
    request.PutInteger(tvrk::helperkeys::kResourceType, Reversed(type));
    // The index key goes twice: the first and the last index of the range.
    request.PutInteger(FourCC("RsId"), first);
    request.PutInteger(FourCC("RsId"), last);
    return request.Play(kUniqueString, kHelperName, alert ? HelperAlert::Always : HelperAlert::Never,
                        HelperAnswer::ReadsErrorKey);
}

bool TvrkRdWrRsrcCaller::IsAvailable()
{
    // The helper stores a 64-bit count.
    int64_t count = 0;
    return CallResource(kCount, &count, 0, 0, false) == 0;
}

int32_t TvrkRdWrRsrcCaller::ClearResource(ResType type, int32_t index)
{
    return CallResource(kClean, nullptr, type, index, true);
}

int32_t TvrkRdWrRsrcCaller::ClearRapL()
{
    return ClearResource(kAutoRepeat, 0);
}

int32_t TvrkRdWrRsrcCaller::ClearRepeatDisplay()
{
    return ClearResource(kRepeatDisplay, 0);
}

int32_t TvrkRdWrRsrcCaller::ClearTrap()
{
    return ClearResource(kTrapping, 0);
}

int32_t TvrkRdWrRsrcCaller::ClearRepeatInfo()
{
    if (const int32_t status = ClearResource(kRepeatInfo, 0))
        return status;
    return ClearResource(kLegacyRepeat, 0);
}

int32_t TvrkRdWrRsrcCaller::ReadResource(void* buffer, int32_t* length, ResType type, int32_t index)
{
    HeldHandle handle;
    if (const int32_t status = ReadInto(handle, type, index))
        return status;
    if (!handle)
        return psapi::kPSNilHandleErr;
    const int32_t count = std::clamp(*length, 0, handle.Size());
    if (count > 0) {
        const uint8_t* data = handle.Lock();
        std::memcpy(buffer, data, size_t(count));
        handle.Unlock();
    }
    *length = count;
    return 0;
}

int32_t TvrkRdWrRsrcCaller::GetResourceSize(int32_t* size, ResType type, int32_t index)
{
    *size = 0;
    HeldHandle handle;
    if (const int32_t status = ReadInto(handle, type, index))
        return status;
    if (!handle)
        return psapi::kPSNilHandleErr;
    *size = handle.Size();
    return 0;
}

int32_t TvrkRdWrRsrcCaller::ReadResourceBytes(std::vector<uint8_t>& bytes, ResType type, int32_t index)
{
    bytes.clear();
    HeldHandle handle;
    if (const int32_t status = ReadInto(handle, type, index))
        return status;
    if (!handle)
        return psapi::kPSNilHandleErr;
    bytes = handle.Bytes();
    return 0;
}

int32_t TvrkRdWrRsrcCaller::ReadDocumentProfile(std::vector<uint8_t>& bytes)
{
    bytes.clear();
    HeldHandle handle;
    if (const int32_t status = CallHelper(kReadProfile, handle.Variable(), true))
        return status;
    if (handle)
        bytes = handle.Bytes();
    return 0;
}

int32_t TvrkRdWrRsrcCaller::WriteResource(const void* bytes, int32_t length, ResType type, bool clear)
{
    return WriteBytes(bytes, size_t(std::max(length, 0)), type, 0, clear ? 0 : kKeepStored);
}

int32_t TvrkRdWrRsrcCaller::ReadStreamResource(NXML& xml, ResType type, std::string* reason)
{
    HeldHandle handle;
    if (const int32_t status = ReadInto(handle, type, 1))
        return status;
    if (!handle)
        return 0;
    const std::vector<uint8_t> bytes = handle.Bytes();
    std::istringstream stream(std::string(bytes.begin(), bytes.end()));
    try {
        if (xml.LoadStream(stream))
            return 0;
        if (reason)
            *reason = "the XML text does not load";
    } catch (const NException& e) {
        if (reason)
            *reason = e.GetMessage();
    }
    return psapi::kPSMemFullErr;
}

int32_t TvrkRdWrRsrcCaller::WriteStreamResource(const NXML& xml, ResType type)
{
    // The text is made before the stored one is deleted.
    std::ostringstream stream;
    try {
        if (!xml.SaveStream(stream, uint32_t(-1)))
            return psapi::kPSMemFullErr;
    } catch (const NException&) {
        return psapi::kPSMemFullErr;
    }
    const std::string text = stream.str();
    return WriteBytes(text.data(), text.size(), type, 0, 0);
}

int32_t TvrkRdWrRsrcCaller::ReadRapL(tvrk::framework::AutoRapport& record)
{
    HeldHandle handle;
    const int32_t status = ReadInto(handle, kAutoRepeat, 1);
    if (status != 0 || !handle) {
        tvrk::framework::ResetAutoRapport(record);
        return status;
    }
    const std::vector<uint8_t> bytes = handle.Bytes();
    // A size it does not know for its tag leaves the record as it is; a tag it does not
    // know is a later version's record, which the command must not store its own over.
    if (!tvrk::framework::ConvertRapL(bytes.data(), bytes.size(), record) && bytes.size() >= 4) {
        const uint32_t tag = tvrk::base::LoadBig32(bytes.data());
        if (!tvrk::framework::IsKnownRapLTag(int32_t(tag)))
            return RefuseLaterRecord("an automatic repeat record ('RapL')", tag);
    }
    return 0;
}

int32_t TvrkRdWrRsrcCaller::WriteRapL(const tvrk::framework::AutoRapport& record)
{
    const std::vector<uint8_t> stored = tvrk::framework::SwapAutoRapport(record);
    return WriteBytes(stored.data(), stored.size(), kAutoRepeat, 0, 0);
}

int32_t TvrkRdWrRsrcCaller::ReadRepeatInfo(VRapport* record, int32_t width, int32_t height, int32_t maximum,
                                           bool scale, bool* found)
{
    rapport::ResetVRapport(record, width, height, maximum);
    bool isFound = false;
    int32_t status = 0;
    HeldHandle current;
    if (ReadInto(current, kRepeatInfo, 1) == 0 && current) {
        // A description of another size counts as not found; nothing further is tried.
        if (current.Size() == int32_t(sizeof(VRapport))) {
            const std::vector<uint8_t> bytes = current.Bytes();
            std::memcpy(record, bytes.data(), sizeof(VRapport));
            rapport::EndianVRapport(record);
            if (scale)
                ScaleRepeatInfo(record, width, height);
            isFound = true;
        }
    } else {
        HeldHandle legacy;
        status = ReadInto(legacy, kLegacyRepeat, 1);
        if (status == 0 && legacy) {
            if (legacy.Size() == int32_t(sizeof(Rapport))) {
                const std::vector<uint8_t> bytes = legacy.Bytes();
                Rapport old{};
                std::memcpy(&old, bytes.data(), sizeof old);
                rapport::EndianRapport(&old);
                rapport::Rapport2VRapport(record, &old);
                if (scale)
                    ScaleRepeatInfo(record, width, height);
                isFound = true;
            }
        } else {
            const std::string xmp = ReadDocumentXmp();
            if (!xmp.empty())
                isFound =
                    ReadRepeatInfoFromXMP(xmp.data(), xmp.size(), record, width, height, maximum, false);
        }
    }
    if (found)
        *found = isFound;
    return status;
}

int32_t TvrkRdWrRsrcCaller::WriteRepeatInfo(const VRapport* record)
{
    VRapport stored = *record;
    rapport::EndianVRapport(&stored);
    if (const int32_t status = WriteBytes(&stored, sizeof stored, kRepeatInfo, 0, 0))
        return status;
    if (const int32_t status = ClearResource(kLegacyRepeat, 0))
        return status;
    const VRapport& r = *record;
    for (int32_t value : {r.offsetNum, r.offsetDen, r.tileTop, r.tileLeft, r.tileBottom, r.tileRight,
                          r.secondBottom, r.secondRight, r.extentV, r.extentH, r.originV, r.originH})
        if (!FitsLegacy(value))
            return 0; // the older record cannot hold it: 'VRap' alone describes the repeat
    Rapport legacy = Narrowed(r);
    rapport::EndianRapport(&legacy);
    return WriteBytes(&legacy, sizeof legacy, kLegacyRepeat, 0, kKeepStored);
}

int32_t TvrkRdWrRsrcCaller::ReadRepeatDisplay(Repeat* record, double resolution, uint32_t mode, bool update)
{
    rapport::ResetRepeat(record, resolution);
    HeldHandle handle;
    const int32_t status = ReadInto(handle, kRepeatDisplay, 1);
    if (status == 0 && handle && handle.Size() == int32_t(sizeof(Repeat))) {
        const std::vector<uint8_t> bytes = handle.Bytes();
        std::memcpy(record, bytes.data(), sizeof(Repeat));
        rapport::EndianRepeat(record);
        if (update) {
            // A later version's settings: the defaults, refused, so that no command
            // stores them over the settings it could not read.
            if (uint32_t(record->version) > uint32_t(REPEAT_CURRENT_VERSION)) {
                const uint32_t version = uint32_t(record->version);
                rapport::ResetRepeat(record, resolution);
                return RefuseLaterRecord("repeat display settings ('RapD')", version);
            }
            // Without a resolution there is nothing to measure the lengths by.
            if (resolution != 0)
                rapport::UpdateRepeat(record, resolution);
        }
    }
    const int16_t target = SpaceOfMode(mode);
    if (target == -1)
        return psapi::kErrParm;
    if (status != 0)
        return status;
    // A mode outside the table, or a stored space without a packing rule, keeps the colour.
    if (target < 0 || record->colorSpace == target || record->colorSpace < 0 || record->colorSpace > 5)
        return 0;
    PSColor8 color = Pack(*record);
    if (const SPErr err = RequireColorSpaceSuite().Convert8(record->colorSpace, target, &color, 1))
        return HelperRequest::HostStatus(err);
    record->colorSpace = target;
    Unpack(color, target, *record);
    return 0;
}

int32_t TvrkRdWrRsrcCaller::WriteRepeatDisplay(const Repeat* record)
{
    Repeat stored = *record;
    rapport::EndianRepeat(&stored);
    return WriteBytes(&stored, sizeof stored, kRepeatDisplay, 0, 0);
}

int32_t TvrkRdWrRsrcCaller::ReadColo(CList& coloration, int32_t n)
{
    return ReadListStream(coloration, kColoration, n + 1);
}

int32_t TvrkRdWrRsrcCaller::ReadClxo(CList& coloration, int32_t n)
{
    return ReadListStream(coloration, kColorationExt, n + 1);
}

int32_t TvrkRdWrRsrcCaller::WriteColo(const CList& coloration, int32_t n)
{
    return WriteListStream(coloration, kColoration, n, n + 1);
}

int32_t TvrkRdWrRsrcCaller::WriteClxo(const CList& coloration, int32_t n)
{
    return WriteListStream(coloration, kColorationExt, n, n + 1);
}

int32_t TvrkRdWrRsrcCaller::ReadHtSc(CList& list)
{
    return ReadListStream(list, kHalftone, 1);
}

int32_t TvrkRdWrRsrcCaller::ReadTrap(CList& list)
{
    return ReadListStream(list, kTrapping, 1);
}

int32_t TvrkRdWrRsrcCaller::WriteHtSc(const CList& list)
{
    return WriteListStream(list, kHalftone, 0, 0);
}

int32_t TvrkRdWrRsrcCaller::WriteTrap(const CList& list)
{
    return WriteListStream(list, kTrapping, 0, 0);
}

int32_t TvrkRdWrRsrcCaller::ReadCols(CMemoryController* controller, CResourceMemberSet& set)
{
    return ReadSet(controller, set, kColorations, kColoration);
}

int32_t TvrkRdWrRsrcCaller::ReadClxs(CMemoryController* controller, CResourceMemberSet& set)
{
    return ReadSet(controller, set, kColorationsExt, kColorationExt);
}

int32_t TvrkRdWrRsrcCaller::WriteCols(CMemoryController* controller, const CResourceMemberSet& set)
{
    return WriteSet(controller, set, kColorations, kColoration);
}

int32_t TvrkRdWrRsrcCaller::WriteClxs(CMemoryController* controller, const CResourceMemberSet& set)
{
    return WriteSet(controller, set, kColorationsExt, kColorationExt);
}

int32_t TvrkRdWrRsrcCaller::ReadISPn(CMemoryController* controller, CDrapescopeData& panels)
{
    HandleList handles(controller);
    if (const int32_t status = ReadAllStreams(handles, kPanels))
        return status;
    for (int32_t i = 0; i < handles.Count(); ++i) {
        CDrapescopePanel* panel = panels.AddPanel(nullptr);
        if (!panel)
            continue;
        const std::vector<uint8_t> bytes = handles.Bytes(i);
        panel->Unflatten(bytes.data(), int32_t(bytes.size()));
    }
    return 0;
}

int32_t TvrkRdWrRsrcCaller::ReadPanelResources(CMemoryController* controller, CDrapescopeData& panels)
{
    HandleList handles(controller);
    if (const int32_t status = ReadAllStreams(handles, kOldPanels))
        return status;
    for (int32_t i = 0; i < handles.Count(); ++i) {
        const std::vector<uint8_t> bytes = handles.Bytes(i);
        auto panel =
            std::make_unique<CDrapescopePanel>(panels.GetController(), panels.GetResolution(), &panels);
        const int16_t status = panel->Unflatten(bytes.data(), int32_t(bytes.size()));
        // An old record whose embedded block was skipped still gives its panel.
        if (status != 0 && status != CDrapescopePanel::kOldRecordBlock)
            continue;
        CDrapescopePanel* added = panel.get();
        if (panels.AddItems(&added, 1) >= 0)
            panel.release();
    }
    return 0;
}

int32_t TvrkRdWrRsrcCaller::WriteISPn(CMemoryController* controller, const CDrapescopeData& panels)
{
    // The panels' streams are made before the stored ones are deleted.
    HandleList handles(controller);
    for (int32_t i = 0; i < panels.GetCount(); ++i)
        if (const CDrapescopePanel* panel = panels.GetPanel(i))
            if (!handles.Add(panel->GetFlatSize(), [&](void* data) {
                    return panel->Flatten(static_cast<unsigned char*>(data)) == 0;
                }))
                return psapi::kPSMemFullErr;
    if (const int32_t status = ClearResource(kPanels, 0))
        return status;
    return CallResourceList(kWriteList, handles.List(), kPanels, 0, 0, true);
}
