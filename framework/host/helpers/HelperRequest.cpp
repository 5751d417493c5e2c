/*
 * Builds a descriptor that names a helper command and its arguments, plays it as a host event and
 * turns the outcome into one status code. The constructor makes the request, the Put methods fill
 * it, Play sends it and the destructor frees it. They share m_error: after the first failure the
 * later Put calls do nothing and Play returns that failure instead of sending an incomplete
 * request.
 */
#include "framework/host/helpers/HelperRequest.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/helpers/ReportHelperFailure.h"
#include "framework/host/ports/SuiteStatus.h"
#include "platform/psapi/Address.h"

#include <bit>

namespace {

constexpr DescriptorKeyID kKeyCommand = FourCC("Cmd ");
constexpr DescriptorTypeID kTypeCommand = FourCC("TCmd");
constexpr DescriptorKeyID kKeyResult = FourCC("Rslt");
constexpr DescriptorKeyID kKeyError = FourCC("Errr");

// Frees a descriptor made for one call, whatever way the call ends.
class OwnedDescriptor
{
public:
    explicit OwnedDescriptor(const PSActionDescriptorSuite5& suite) : m_suite(suite) {}
    ~OwnedDescriptor()
    {
        if (m_descriptor)
            m_suite.Free(m_descriptor);
    }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    // The suite writes the new handle through this pointer. While it is still null, the destructor
    // frees nothing.
    PIActionDescriptor* Out() { return &m_descriptor; }
    PIActionDescriptor Get() const { return m_descriptor; }

private:
    const PSActionDescriptorSuite5& m_suite;
    PIActionDescriptor m_descriptor = nullptr;
};

} // namespace

HelperRequest::HelperRequest(DescriptorEnumID command) : m_suite(RequireDescriptorSuite())
{
    Keep(m_suite.Make(&m_request));
    if (m_error == 0)
        Keep(m_suite.PutEnumerated(m_request, kKeyCommand, kTypeCommand, command));
}

HelperRequest::~HelperRequest()
{
    if (m_request)
        m_suite.Free(m_request);
}

void HelperRequest::Keep(SPErr err)
{
    // Keeps the first error, since later ones would hide the cause.
    if (m_error == 0)
        m_error = err;
}

void HelperRequest::PutAddress(DescriptorKeyID key, const void* address)
{
    if (m_error == 0)
        Keep(m_suite.PutFloat(m_request, key, psapi::AddressToDouble(address)));
}

void HelperRequest::PutRect(DescriptorKeyID key, const VRect& rect)
{
    if (m_error != 0)
        return;
    // Released when the method returns, whether or not it was put into the request.
    OwnedDescriptor object(m_suite);
    Keep(m_suite.Make(object.Out()));
    const std::pair<DescriptorKeyID, int32_t> sides[] = {{FourCC("Top "), rect.top},
                                                         {FourCC("Left"), rect.left},
                                                         {FourCC("Btom"), rect.bottom},
                                                         {FourCC("Rght"), rect.right}};
    for (const auto& [side, value] : sides)
        if (m_error == 0)
            Keep(m_suite.PutInteger(object.Get(), side, value));
    // Reached without an error only when all four sides were written, so a partial rectangle never
    // enters the request.
    if (m_error == 0)
        Keep(m_suite.PutObject(m_request, key, FourCC("Rctn"), object.Get()));
}

void HelperRequest::PutPoint(DescriptorKeyID key, VPoint point)
{
    if (m_error != 0)
        return;
    OwnedDescriptor object(m_suite);
    Keep(m_suite.Make(object.Out()));
    if (m_error == 0)
        Keep(m_suite.PutInteger(object.Get(), FourCC("Hrzn"), point.h));
    if (m_error == 0)
        Keep(m_suite.PutInteger(object.Get(), FourCC("Vrtc"), point.v));
    // As with the rectangle, the point is added only when both coordinates were written.
    if (m_error == 0)
        Keep(m_suite.PutObject(m_request, key, FourCC("Pnt "), object.Get()));
}

void HelperRequest::PutBoolean(DescriptorKeyID key, bool value)
{
    if (m_error == 0)
        Keep(m_suite.PutBoolean(m_request, key, value ? 1 : 0));
}

void HelperRequest::PutInteger(DescriptorKeyID key, int32_t value)
{
    if (m_error == 0)
        Keep(m_suite.PutInteger(m_request, key, value));
}

void HelperRequest::PutInteger64(DescriptorKeyID key, uint64_t value)
{
    // Keeps all 64 bits: a value with every bit set travels as -1, and the receiver must read it
    // back as unsigned.
    if (m_error == 0)
        Keep(m_suite.PutInteger64(m_request, key, std::bit_cast<int64_t>(value)));
}

void HelperRequest::PutString(DescriptorKeyID key, const char* text)
{
    if (m_error == 0)
        Keep(m_suite.PutString(m_request, key, text));
}

int32_t HelperRequest::HostStatus(SPErr err)
{
    return SuiteStatus(err);
}

int32_t HelperRequest::Play(const char* uniqueString, const char* helperName, HelperAlert alert,
                            HelperAnswer answerRule, std::string* failureMessage)
{
    // A failed build is returned without an alert, even under HelperAlert::Always, and
    // failureMessage is not touched.
    if (m_error != 0)
        return HostStatus(m_error);
    const PSActionControlSuite6& control = RequireActionControlSuite();
    DescriptorTypeID event = 0;
    // The event ID is looked up by its string on each call; a failed lookup also returns without
    // an alert.
    if (const SPErr err = control.StringIDToTypeID(uniqueString, &event))
        return HostStatus(err);

    OwnedDescriptor result(m_suite);
    const SPErr played = control.Play(result.Out(), event, m_request, psapi::kDialogSilent);
    // Starts as OK so that a successful play that returns no descriptor counts as success.
    DescriptorEnumID answer = kHelperAnswerOK;
    SPErr read = 0;
    if (played == 0 && result.Get()) {
        DescriptorEnumTypeID type = 0;
        // A descriptor whose answer cannot be read makes the call fail, unlike a missing
        // descriptor.
        read = m_suite.GetEnumerated(result.Get(), kKeyResult, &type, &answer);
    }
    // The message is fetched only when the play itself failed, not for an unreadable or different
    // answer.
    if (played != 0 && failureMessage)
        ReadHelperMessage(result.Get(), *failureMessage);
    if (played != 0 || read != 0 || answer != kHelperAnswerOK) {
        if (alert == HelperAlert::Always) {
            // After the report the caller gets -1 in place of the host's code.
            ReportHelperFailure(result.Get(), helperName, kHelperVersion);
            return -1;
        }
        return HostStatus(played != 0 ? played : read);
    }
    if (answerRule == HelperAnswer::ReadsErrorKey && result.Get()) {
        // Helpers answer 'OK  ' even when their work failed; 'Errr' says so (absent: 0).
        int32_t error = 0;
        // The helper's own error number is returned as it is, without HostStatus and without an
        // alert.
        if (m_suite.GetInteger(result.Get(), kKeyError, &error) == 0 && error != 0)
            return error;
    }
    return 0;
}
