#pragma once
// One call of a helper plug-in: the request descriptor, the silent play of the helper's
// event and the reading of its answer, shared by the helper callers
// (TvrkRdWrChnlPixCaller, TvrkPvnaCaller and the resources caller).
//
// The request starts with 'Cmd ' (enumerated, type 'TCmd'); the caller then puts its
// keys in protocol order. Addresses travel as the eight bytes of a double, bit for bit
// (psapi::AddressToDouble), so the helper, which runs in this process, reaches the
// caller's objects. The first host failure while the request is built is kept; later
// puts are skipped and Play returns that failure without playing.
//
// Status of Play: 0 success; -1 a failed play or answer after the alert; or the host's
// code of the first failing operation, sign-extended from 16 bits (-108 for one whose low
// half is 0). The helper answers 'Rslt' = 'OK  ' on success; with
// HelperAnswer::ReadsErrorKey an answer 'OK  ' that carries a non-zero integer 'Errr' (the
// first error of the helper's work) returns that value. Descriptors are freed on every
// way out. The descriptor and control suites are acquired on first use; a suite the host
// does not give raises its code (uint32_t).

#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSSuites.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <string>

// The version every helper alert names.
constexpr const char* kHelperVersion = "8.5";
// The answer of a helper that did its work.
constexpr DescriptorEnumID kHelperAnswerOK = FourCC("OK  ");

enum class HelperAlert {
    Always, // a failed play or answer shows the helper alert and returns -1
    Never   // the host's code is returned as it is; an answer other than 'OK  ' returns 0
};

enum class HelperAnswer {
    ResultOnly,   // only 'Rslt' is read
    ReadsErrorKey // 'Errr' of an 'OK  ' answer becomes the status when it is not 0
};

class HelperRequest
{
public:
    // Makes the request and puts 'Cmd '.
    explicit HelperRequest(DescriptorEnumID command);
    ~HelperRequest();
    HelperRequest(const HelperRequest&) = delete;
    HelperRequest& operator=(const HelperRequest&) = delete;

    void PutAddress(DescriptorKeyID key, const void* address);
    // An object of class 'Rctn' with 'Top ', 'Left', 'Btom', 'Rght'.
    void PutRect(DescriptorKeyID key, const VRect& rect);
    // An object of class 'Pnt ' with 'Hrzn', 'Vrtc'.
    void PutPoint(DescriptorKeyID key, VPoint point);
    void PutBoolean(DescriptorKeyID key, bool value);
    void PutInteger(DescriptorKeyID key, int32_t value);
    // The 64 bits as they are (channel masks).
    void PutInteger64(DescriptorKeyID key, uint64_t value);
    void PutString(DescriptorKeyID key, const char* text);

    // Looks the event up by its unique string and plays it silently; helperName is the
    // name the alert shows. When the play fails and failureMessage is given, it receives
    // the text 'Msge' of the answer (empty without one).
    int32_t Play(const char* uniqueString, const char* helperName, HelperAlert alert, HelperAnswer answer,
                 std::string* failureMessage = nullptr);

    // A host code as a status: its low 16 bits, sign-extended; a failure whose low half
    // is 0 is -108 (it would read as success).
    static int32_t HostStatus(SPErr err);

private:
    void Keep(SPErr err);

    const PSActionDescriptorSuite5& m_suite;
    PIActionDescriptor m_request = nullptr;
    SPErr m_error = 0;
};
