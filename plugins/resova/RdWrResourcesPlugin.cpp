/*
 * Runs one request on the target document's image resources or its colour profile. Run opens the
 * request, ReadRequest copies its keys into members, and Dispatch works from those members after
 * the request has been released. Commands hand data back through the caller's address in m_slot,
 * or through the list at that address, while the frame carries the result code and the error into
 * the answer. A refusal keeps Dispatch from running; a command that fails later keeps its error in
 * the frame and is still answered. Resource indexes are 1-based and pass FitsIndex before they are
 * narrowed to the suite's 16 bits.
 */
#include "plugins/resova/RdWrResourcesPlugin.h"

#include "framework/host/ports/HelperKeys.h"

#include "libs/utilities/CList.h"
#include "platform/psapi/PSCodes.h"

#include <cstring>
#include <limits>

namespace {

using namespace helper;

constexpr DescriptorKeyID kKeyPointer = tvrk::helperkeys::kPointer;
constexpr DescriptorKeyID kKeyType = tvrk::helperkeys::kResourceType;
constexpr DescriptorKeyID kKeyIndex = FourCC("RsId");

constexpr DescriptorEnumID kRead = tvrk::helperkeys::kCommandRead;
constexpr DescriptorEnumID kWrite = tvrk::helperkeys::kCommandWrite;
constexpr DescriptorEnumID kClean = FourCC("Clen");
constexpr DescriptorEnumID kCount = FourCC("Cont");
constexpr DescriptorEnumID kReadProfile = FourCC("RdIC");
constexpr DescriptorEnumID kReadList = FourCC("RdLs");
constexpr DescriptorEnumID kWriteList = FourCC("WrLs");

// Which keys a command reads after 'Cmd '.
struct CommandKeys
{
    DescriptorEnumID command;
    bool pointer;
    bool type;
    enum { None, Required, Optional } index;
};
// A command listed here also needs its case in Dispatch, or its keys are read and it is then
// answered as unknown.
constexpr CommandKeys kCommands[] = {
    {kRead, true, true, CommandKeys::Required},      {kWrite, true, true, CommandKeys::Required},
    {kClean, false, true, CommandKeys::Optional},    {kCount, true, true, CommandKeys::None},
    {kReadProfile, true, false, CommandKeys::None},  {kReadList, true, true, CommandKeys::Required},
    {kWriteList, true, true, CommandKeys::Required},
};

const CommandKeys* KeysOf(DescriptorEnumID command)
{
    for (const CommandKeys& k : kCommands)
        if (k.command == command)
            return &k;
    return nullptr;
}

bool FitsIndex(int32_t index)
{
    // The resource suite takes 16-bit indexes. Without this check 65537 would be cut to 1 and
    // reach another resource.
    return index >= 1 && index <= std::numeric_limits<int16_t>::max();
}

} // namespace

RdWrResourcesPlugin::RdWrResourcesPlugin() : m_resources(kPSResourceSuite, kPSResourceSuiteVersion) {}

RdWrResourcesPlugin::~RdWrResourcesPlugin() = default;

void RdWrResourcesPlugin::Run()
{
    if (auto request = m_frame.OpenRequest()) {
        ReadRequest(*request);
        m_frame.TakeRefusal(*request);
    }
    // The request is freed before the command runs: nothing of it is needed any more.
    if (!m_frame.Refused())
        Dispatch();
    m_frame.WriteAnswer();
}

// The keys are read in the order pointer, type, index, and the first one that fails decides the
// answer's code.
void RdWrResourcesPlugin::ReadRequest(HelperRequestReader& request)
{
    const CommandKeys* keys = KeysOf(m_frame.Command());
    if (!keys) {
        m_frame.SetResult(kResultUnknown);
        return;
    }
    if (keys->pointer) {
        if (!request.Address(kKeyPointer, kResultNoPointer, m_slot))
            return;
        // The helper never writes through a null address.
        if (!m_slot) {
            m_frame.SetResult(kResultNoPointer);
            return;
        }
        if (keys->command == kReadList || keys->command == kWriteList)
            m_list = static_cast<CList*>(m_slot);
    }
    int32_t type = 0;
    if (keys->type) {
        if (!request.Integer(kKeyType, kResultNoChannels, type))
            return;
        // The type travels last character first (the callers' contract); the host and
        // the document file keep the true code, as every other reader of the file does.
        m_type = ResType(__builtin_bswap32(uint32_t(type)));
    }
    if (keys->index == CommandKeys::Required) {
        if (!request.Integer(kKeyIndex, kResultNoChannels, m_index))
            return;
    } else if (keys->index == CommandKeys::Optional) {
        // Without the key m_index keeps its 0, which CleanResources takes as the whole type. A key
        // of the wrong type is a refusal that Run takes over from the request.
        request.OptionalInteger(kKeyIndex, kResultNoChannels, m_index);
    }
    m_first = m_last = m_index;
}

void RdWrResourcesPlugin::Dispatch()
{
    switch (m_frame.Command()) {
    case kRead:
        return ReadResource();
    case kWrite:
        return WriteResource();
    case kClean:
        return CleanResources();
    case kCount:
        return CountResources();
    case kReadProfile:
        return ReadProfile();
    case kReadList:
        return ReadList();
    case kWriteList:
        return WriteList();
    default:
        m_frame.SetResult(kResultUnknown);
    }
}

PSHandle RdWrResourcesPlugin::Get(int32_t index) const
{
    return FitsIndex(index) ? m_resources->Get(m_type, int16_t(index)) : nullptr;
}

// The slot is overwritten even when there is no resource, so null tells the caller that none was
// found. A handle that was in the slot before is not disposed.
void RdWrResourcesPlugin::ReadResource()
{
    *static_cast<PSHandle*>(m_slot) = Get(m_index);
}

void RdWrResourcesPlugin::WriteResource()
{
    // Add takes no index: the value of 'RsId' has no effect here although the request must carry
    // it.
    m_frame.KeepError(m_resources->Add(m_type, *static_cast<PSHandle*>(m_slot)));
}

void RdWrResourcesPlugin::CleanResources()
{
    if (m_index != 0) {
        if (FitsIndex(m_index))
            m_resources->Delete(m_type, int16_t(m_index));
        return;
    }
    // Later resources move down when one is deleted, so index 1 is deleted each time. Counting up
    // over three would delete the first and the third and leave the second. The count is read
    // once, so the loop ends even if a delete does nothing.
    for (int16_t n = m_resources->Count(m_type); n > 0; --n)
        m_resources->Delete(m_type, 1);
}

void RdWrResourcesPlugin::CountResources()
{
    const int64_t count = m_resources->Count(m_type);
    std::memcpy(m_slot, &count, sizeof count);
}

// The slot is set to null first and filled last, so each early return leaves null there. A
// document without a profile ends that way with no error.
void RdWrResourcesPlugin::ReadProfile()
{
    auto* slot = static_cast<PSHandle*>(m_slot);
    *slot = nullptr;
    const FilterRecord& record = m_frame.Record();
    if (!record.iCCprofileData)
        return;
    const HandleProcs* handles = record.handleProcs;
    if (!handles) {
        m_frame.KeepError(psapi::kPSParamErr);
        return;
    }
    // The size the record gives must be what the profile's handle holds.
    const int32_t size = record.iCCprofileSize;
    // A size smaller than the handle's passes too, and then just that many bytes are copied.
    if (size <= 0 || size > handles->getSizeProc(record.iCCprofileData)) {
        m_frame.KeepError(psapi::kPSParamErr);
        return;
    }
    PSHandle copy = handles->newProc(size);
    if (!copy) {
        m_frame.KeepError(psapi::kPSMemFullErr);
        return;
    }
    void* target = handles->lockProc(copy, 0);
    const void* source = target ? handles->lockProc(record.iCCprofileData, 0) : nullptr;
    if (target && source)
        std::memcpy(target, source, size_t(size));
    if (source)
        handles->unlockProc(record.iCCprofileData);
    if (target)
        handles->unlockProc(copy);
    if (!target || !source) {
        // The copy has not reached the slot yet, so it must be disposed here or it would leak.
        handles->disposeProc(copy);
        m_frame.KeepError(psapi::kPSNilHandleErr);
        return;
    }
    *slot = copy; // the caller's to dispose
}

// The caller's list must hold host handles, or items would be copied past them.
bool RdWrResourcesPlugin::ListHoldsHandles()
{
    if (m_list->GetItemSize() == int32_t(sizeof(PSHandle)))
        return true;
    m_frame.KeepError(psapi::kPSParamErr);
    return false;
}

void RdWrResourcesPlugin::ReadList()
{
    if (!ListHoldsHandles())
        return;
    const auto append = [&](PSHandle h) {
        if (m_list->AddItems(&h, 1) < 0) {
            // The list refused it: the handle would be lost with nobody to dispose it.
            m_frame.Record().handleProcs->disposeProc(h);
            m_frame.KeepError(psapi::kPSMemFullErr);
            return false;
        }
        return true;
    };
    if (m_first == 0 && m_last == 0) {
        // Runs from 1 to the first index without a resource. The counter is 32 bits wide, so it
        // can step past 32767 and let FitsIndex end the loop.
        for (int32_t index = 1; FitsIndex(index); ++index) {
            PSHandle h = Get(index);
            if (!h || !append(h))
                return;
        }
        return;
    }
    for (int32_t index = m_first; index <= m_last; ++index)
        if (PSHandle h = Get(index); h && !append(h))
            return;
}

void RdWrResourcesPlugin::WriteList()
{
    if (!ListHoldsHandles())
        return;
    int32_t first = m_first;
    int32_t last = m_last;
    // Here the index is a 0-based position in the list, and 0 stands for the whole list: three
    // items give 0 to 2, an empty list gives last = -1 and no pass.
    if (first == 0 && last == 0)
        last = m_list->GetCount() - 1;
    // The first failed Add ends the loop; resources added before it stay in the document.
    for (int32_t index = first; index <= last && m_frame.Error() == 0; ++index) {
        PSHandle h = nullptr;
        if (m_list->GetItem(index, &h) && h)
            m_frame.KeepError(m_resources->Add(m_type, h));
    }
}

TVRK_HELPER_ENTRY_POINTS(RdWrResourcesPlugin)
