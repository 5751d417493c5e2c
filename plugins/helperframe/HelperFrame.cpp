/*
 * Carries one helper call from the host's entry to the answer it reads back. BeginHelperCall
 * stores the host's record and basic suite in globals that the suite functions and the HelperFrame
 * constructor read, so it has to run first. The frame then opens the request, keeps the first
 * refusal and the first error as it goes, and WriteAnswer puts both in place of the request's
 * descriptor.
 */
#include "plugins/helperframe/HelperFrame.h"

#include "framework/cms/CStProgress.h"
#include "libs/utilities/NException.h"
#include "platform/psapi/PSCodes.h"

namespace helper {

namespace {

// The records of the current call; the host calls one helper at a time on its thread.
FilterRecord* g_filterRecord = nullptr;
// Kept apart from the record because an about call brings a suite in its own block, without a
// FilterRecord.
SPBasicSuite* g_basicSuite = nullptr;

constexpr uint32_t kHostSignature = FourCC("8BIM");
constexpr uint32_t kPropertyVersion = FourCC("vers");

} // namespace

FilterRecord* CurrentFilterRecord()
{
    return g_filterRecord;
}

SPBasicSuite* CurrentBasicSuite()
{
    return g_basicSuite;
}

// Returns a usable suite or throws, so callers need no null check. The release takes the same name
// and version.
const void* AcquireHelperSuite(const char* name, int32_t version)
{
    if (!g_basicSuite)
        throw NException("the host gave no basic suite", int32_t(psapi::kErrParm));
    const void* suite = nullptr;
    const SPErr err = g_basicSuite->AcquireSuite(name, version, &suite);
    // A null suite with a zero code still has to carry an error, so it is thrown as
    // kErrSuiteNotFound.
    if (err != 0 || !suite)
        throw NException(std::string("the host does not give the suite ") + name,
                         err != 0 ? int32_t(err) : int32_t(psapi::kErrSuiteNotFound));
    return suite;
}

void ReleaseHelperSuite(const char* name, int32_t version)
{
    if (g_basicSuite)
        g_basicSuite->ReleaseSuite(name, version);
}

// Both limits count as within reach, and an empty list passes.
bool WithinReach(std::initializer_list<int32_t> values)
{
    for (const int32_t v : values)
        if (v < -kCoordinateReach || v > kCoordinateReach)
            return false;
    return true;
}

bool BeginHelperCall(int16_t selector, void* block)
{
    // The about block has another layout, so the selector is tested before the block is cast to a
    // FilterRecord.
    if (selector == kFilterSelectorAbout) {
        const auto* about = static_cast<const AboutRecord*>(block);
        g_basicSuite = about ? about->sSPBasic : nullptr;
        return false;
    }
    auto* record = static_cast<FilterRecord*>(block);
    g_filterRecord = record;
    g_basicSuite = record ? record->sSPBasic : nullptr;
    if (!record)
        return false;
    // Tells the host that the plug-in uses the 32-bit coordinates of big documents; this happens
    // for other selectors too, not just start.
    if (record->bigDocumentData)
        record->bigDocumentData->pluginUsing32BitCoordinates = 1;
    return selector == kFilterSelectorStart;
}

// 0 stands for a version that could not be read.
int64_t ReadHostVersion(const FilterRecord& record)
{
    if (!record.propertyProcs || !record.propertyProcs->getPropertyProc)
        return 0;
    intptr_t value = 0;
    if (record.propertyProcs->getPropertyProc(kHostSignature, kPropertyVersion, 0, &value, nullptr) != 0)
        return 0;
    return int64_t(value);
}

// The pointer must have been made from a CStProgress pointer, since a cast from void does not
// adjust for base classes.
void ReportProgress(void* reporter, int32_t done, int32_t total)
{
    // A virtual call on the caller's object: the calling module reports it as it shows it.
    if (reporter)
        static_cast<CStProgress*>(reporter)->SetProgress(double(done), double(total));
}

int32_t SetRulerOrigin(const FilterRecord& record, int32_t h, int32_t v)
{
    if (!record.propertyProcs || !record.propertyProcs->setPropertyProc)
        return 0;
    const auto set = [&](uint32_t key, int32_t value) {
        // The host takes 16.16 fixed point: 3 is sent as 196608. Widening comes first because
        // 40000 * 65536 is past int32_t.
        return record.propertyProcs->setPropertyProc(kHostSignature, key, 0, intptr_t(int64_t(value) * 65536),
                                                     nullptr);
    };
    const int32_t err = set(FourCC("rorH"), h);
    // The vertical origin is set only after the horizontal one succeeded.
    return err != 0 ? err : set(FourCC("rorV"), v);
}

HelperFrame::HelperFrame()
    : m_record(g_filterRecord), m_descriptors(kPSActionDescriptorSuite, kPSActionDescriptorSuiteVersion)
{
    if (!m_record || !m_record->descriptorParameters)
        throw NException("the helper runs without its filter record", int32_t(psapi::kErrParm));
}

// Null means the command could not be read; the refusal is already kept by then, so WriteAnswer
// can still report it.
std::unique_ptr<HelperRequestReader> HelperFrame::OpenRequest()
{
    auto reader =
        std::make_unique<HelperRequestReader>(*m_descriptors, m_record->descriptorParameters->descriptor);
    if (!reader->Enumerated(kKeyCommand, kResultNoCommand, m_command)) {
        TakeRefusal(*reader);
        return nullptr;
    }
    return reader;
}

void HelperFrame::TakeRefusal(const HelperRequestReader& reader)
{
    // Only an OK result is replaced, so a later refusal changes neither the result nor the error.
    if (reader.Refused() && m_result == kResultOK) {
        m_result = reader.Refusal();
        KeepError(reader.RefusalError());
    }
}

// The first nonzero error stays: -128 followed by another code, or by 0, is still -128.
void HelperFrame::KeepError(int32_t error)
{
    if (m_error == 0)
        m_error = error;
}

void HelperFrame::WriteAnswer()
{
    PIActionDescriptor answer = nullptr;
    SPErr err = m_descriptors->Make(&answer);
    if (err == 0)
        err = m_descriptors->PutEnumerated(answer, kKeyResult, kTypeResult, m_result);
    if (err == 0)
        err = m_descriptors->PutInteger(answer, kKeyError, m_error);
    PSHandle flattened = nullptr;
    if (err == 0)
        err = m_descriptors->AsHandle(answer, &flattened);
    // Freed on success and failure alike, before the throw below could skip it.
    if (answer)
        m_descriptors->Free(answer);
    if (err != 0)
        throw NException("the answer cannot be written", int32_t(err));
    // The host owns the request's handle and disposes the answer's after the call.
    m_record->descriptorParameters->descriptor = flattened;
}

} // namespace helper
