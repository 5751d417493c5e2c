/*
 * Turns exchanges with the server into status codes: it builds addresses, sends one request and
 * sorts the reply into the caller's targets. RunServerAction takes an action from the shared list,
 * expands the bracketed fields of its parameters, then posts the colorations or opens the address,
 * while plain requests enter through GetFromWebService. Both transfers meet in Transfer, which
 * hands back the body, and the two Interpret functions decide what it means. The text source and
 * the opener are process-wide function pointers, and either may be null. The expansion, reply,
 * transfer and action functions turn an exception into -36.
 */
#include "plugins/colorations/web/WebService.h"

#include "framework/cms/CStProgress.h"
#include "framework/extensions/CPSProperties.h"
#include "framework/extensions/ColorationFieldPrefix.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/LayoutFieldExchange.h"
#include "framework/panes/ProgressUI.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NXML.h"
#include "platform/base/Utf.h"
#include "platform/process/UrlLauncher.h"
#include "plugins/colorations/base/NURL.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/core/WebAddresses.h"
#include "plugins/colorations/web/CServerActions.h"
#include "plugins/colorations/web/CStServerActions.h"

#include <Poco/DOM/Element.h>
#include <Poco/URI.h>

#include <algorithm>
#include <cstring>

namespace {

// With these in the encoder's reserved set, a field text "a&b=c" goes out as "a%26b%3Dc" and stays
// one value.
constexpr char kQueryDelimiters[] = "&=+#?;";

std::string (*g_text)(int32_t) = nullptr;
int16_t (*g_opener)(const std::string&) = nullptr;

// Changes ASCII letters only: the bytes of longer UTF-8 characters pass through, and the result
// does not depend on the locale.
std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
    return text;
}

// The limit is applied after Unmarked has run, so it counts the bytes that are really kept;
// Utf8Cut gives the length, so that no half character reaches NString.
void SetMessage(NString& message, const std::string& text)
{
    const std::string utf8(tvrk::base::Utf::Unmarked(text));
    message =
        NString(utf8.substr(0, tvrk::base::Utf::Utf8Cut(utf8, kWebMessageMaxBytes)), NString::kEncodingUTF8);
}

// Has the signature of g_opener, so that RunServerAction can call one or the other in the same
// expression.
int16_t OpenWithLauncher(const std::string& url)
{
    switch (process::UrlLauncher::Launch(url)) {
    case process::UrlLauncher::Result::Started:
        return 0;
    case process::UrlLauncher::Result::Refused:
        return -50;
    case process::UrlLauncher::Result::NotFound:
        return -43;
    default:
        return -36;
    }
}

// Whether the reply parses as XML; false for anything else, never an exception.
bool ParseReply(const std::string& body, NXML& reply)
{
    // The root name is asked for last, because a parse that succeeds without giving a root element
    // is no use to the lookups that follow.
    return !body.empty() && reply.FromString(body) && !reply.GetRootName().empty();
}

// Loads the colorations of the element at key into target, or leaves target as it was
// when they do not load.
int16_t LoadColorations(const NXML& reply, const std::string& key, NColorations& target)
{
    NXML element;
    if (!reply.GetNode(key, &element, -1))
        return -3602;
    // Fetched once, so that the trial and the real load convert with the same engine.
    const int32_t space = ColorationsProcessSettings::Module().GetConversionEngine();
    // The trial load finds failures while target still has its contents. Only when it succeeds is
    // target cleared and the element loaded a second time.
    NColorations trial;
    if (const int status = trial.Load(element, NColorations::kLoadAll, nullptr, nullptr, space))
        return static_cast<int16_t>(status);
    target.Clear();
    return static_cast<int16_t>(target.Load(element, NColorations::kLoadAll, nullptr, nullptr, space));
}

// Takes hexadecimal digits with white space around them: " 1A2b\n" gives 6699. When it returns
// false, hash is unchanged.
bool ReadHash(const std::string& text, uint32_t& hash)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return false;
    const size_t last = text.find_last_not_of(" \t\r\n");
    const std::string digits = text.substr(first, last - first + 1);
    // Eight digits are the most that fit 32 bits, so stoul below cannot overflow. The digit test
    // also keeps out the sign and the "0x" that stoul itself would accept.
    if (digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        }))
        return false;
    hash = static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
    return true;
}

// The progress reporter around one transfer, and the transfer's cancel check.
class TransferProgress
{
public:
    TransferProgress(ProgressUI* progress, const NString& label) : m_progress(progress)
    {
        if (m_progress == nullptr)
            return;
        m_progress->Reset();
        PushProgress(m_progress);
        // The string from g_text lives until the end of this statement, so its pointer is good for
        // this one call.
        m_progress->SetMessageText(g_text != nullptr ? g_text(kWebProgressTitleText).c_str() : "");
        m_progress->SetDetailText(label.GetUtf8().c_str());
        m_progress->UpdateProgress(1, 1);
        m_progress->ShowProgress();
    }
    ~TransferProgress()
    {
        if (m_progress == nullptr)
            return;
        // Answers the push of the constructor, on an exception from the transfer too.
        PopProgress();
        m_progress->Stop();
    }
    // A copy would pop and stop the same reporter a second time.
    TransferProgress(const TransferProgress&) = delete;
    TransferProgress& operator=(const TransferProgress&) = delete;

    // Static, because it is passed as a plain function pointer. data is the reporter that Transfer
    // hands over beside it, and null means that nobody can cancel.
    static bool Cancelled(void* data, uint64_t, uint64_t, NURL*)
    {
        auto* progress = static_cast<ProgressUI*>(data);
        return progress != nullptr && progress->TestAbort();
    }

private:
    // Not owned. Null makes both the constructor and the destructor do nothing.
    ProgressUI* m_progress;
};

// Sends one request and copies the body of its answer into reply. On a non-zero status reply is
// left as it was, so callers look at the status first.
int16_t Transfer(const NString& label, const NString& url, const std::string& body, int32_t timeout,
                 ProgressUI* progress, std::string& reply)
{
    NURL request;
    int32_t status = 0;
    {
        // The inner block takes the progress display down as soon as the transfer ends, before the
        // reply is looked at.
        const TransferProgress shown(progress, label);
        status = request.Post(url.GetUtf8(), body.data(), body.size(), timeout, &TransferProgress::Cancelled,
                              progress, nullptr, nullptr);
    }
    if (status != 0)
        return static_cast<int16_t>(status);
    // Copied with its length, since the body may hold zero bytes and request ends with this
    // function.
    reply.assign(reinterpret_cast<const char*>(request.GetReplyData()), request.GetReplyLength());
    return 0;
}

} // namespace

// Null is allowed: the title of the progress window is then empty.
void SetWebServiceTextSource(std::string (*text)(int32_t number))
{
    g_text = text;
}

void SetWebAddressOpener(int16_t (*open)(const std::string& url))
{
    g_opener = open;
}

void DeriveServiceUrls(const NString& remote, NString& hashUrl, NString& librariesUrl, NString& infoUrl)
{
    std::string hash, download, info;
    DeriveWebAddresses(remote.GetUtf8(), &hash, &download, &info);
    hashUrl = NString(hash, NString::kEncodingUTF8);
    librariesUrl = NString(download, NString::kEncodingUTF8);
    infoUrl = NString(info, NString::kEncodingUTF8);
}

int16_t FillUrlField(CLayoutFieldItem& field, NColoration* coloration)
{
    std::string name = field.GetNameUTF8();
    const int32_t scope = ParseNameScopePrefix(name, false);
    // A name without a scope prefix gets one of three texts of the coloration. For any other such
    // name the field stays unfilled and the status is still 0, so the expansion goes on.
    if (scope == kLayoutScopeNone) {
        // The coloration's own texts, as its card filler answers them.
        NString value;
        if (coloration != nullptr && (name == "Name" || name == "Comments" || name == "CurveName") &&
            coloration->GetString(name, value))
            field.SetText(value.GetUtf8().c_str());
        return 0;
    }
    // Without a coloration only the document, system and user-value scopes answer.
    if (coloration == nullptr && scope != kLayoutScopeDocument && scope != kLayoutScopeSystem &&
        scope != kLayoutScopeUserDocument && scope != kLayoutScopeUserSystem)
        return 0;
    const ColorationsProcessSettings& settings = ColorationsProcessSettings::Module();
    return FillFieldByPrefix(&field, GetCurrentPSProperties(), coloration, settings.GetPrimaryDataContainer(),
                             settings.GetSecondaryDataContainer());
}

int16_t ExpandUrlFields(NString& text, NColoration* coloration)
{
    return ExpandUrlFields(text, coloration, &FillUrlField);
}

// Works on a copy and assigns text at the very end, so a status from the filler or an exception
// leaves the caller's text unexpanded rather than half expanded.
int16_t ExpandUrlFields(NString& text, NColoration* coloration, const UrlFieldFiller& fill)
{
    try {
        std::string work = text.GetUtf8();
        CNewDataController controller;
        size_t from = 0;
        while (true) {
            const size_t open = work.find('[', from);
            if (open == std::string::npos)
                break;
            // The nearest ']' closes the name: "[]" gives an empty name, "[[a]" gives "[a", and a
            // '[' with no ']' behind it ends the loop.
            const size_t close = work.find(']', open + 1);
            if (close == std::string::npos)
                break;
            // A new field for each name, so that an unfilled one cannot show the text of the name
            // before it.
            CLayoutFieldItem field(&controller, nullptr);
            // The name is a piece of the UTF-8 address, taken with its length: bytes
            // that would make a mark of a C string are kept as they are.
            field.SetNameUTF8(work.substr(open + 1, close - open - 1));
            if (const int16_t status = fill(field, coloration))
                return status;
            // Encoded as a query value: besides what may not stand in an address, the
            // characters that would add parameters or end the query.
            std::string encoded;
            Poco::URI::encode(std::string(tvrk::base::Utf::Unmarked(field.GetTextUTF8())), kQueryDelimiters,
                              encoded);
            work.replace(open, close - open + 1, encoded);
            // Goes on behind the inserted text. In "p=[Name]&x=1" with the text "A&B", open is 2,
            // the encoded text "A%26B" has 5 bytes, and the search resumes at 7, on the "&".
            from = open + encoded.size();
        }
        text = NString(work, NString::kEncodingUTF8);
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure("ExpandUrlFields");
        return -36;
    }
}

int16_t InterpretGetReply(const std::string& body, const WebReplyTargets& targets, NString& message)
{
    try {
        NXML reply;
        // XML is tried first; a body that does not parse is given a second chance as key:value
        // text.
        if (!ParseReply(body, reply)) {
            NDictionary<NString> values;
            if (!values.ParseText(NString(body, NString::kEncodingUTF8)))
                return -108;
            // Comes before the target test, so an empty reply gives -3603 whether or not the
            // caller wanted values.
            if (values.GetCount() == 0)
                return -3603;
            if (targets.values == nullptr)
                return -109;
            *targets.values = values;
            return 0;
        }
        // An error text wins over whatever else the reply holds. The status is 0 and the targets
        // are untouched, so a caller must look at message to tell this from a delivered result.
        if (const Poco::XML::Element* error = reply.FindNode("ErrorMessage")) {
            SetMessage(message, NXML::ValueOf(error));
            return 0;
        }
        // The first element found decides the kind, in the order colorations, hash, libraries; a
        // second kind in the same reply is ignored.
        if (reply.FindNode("Rodovarerov") != nullptr)
            return targets.colorations != nullptr
                       ? LoadColorations(reply, "Rodovarerov", *targets.colorations)
                       : -109;
        if (const Poco::XML::Element* hash = reply.FindNode("Hash")) {
            if (targets.hash == nullptr)
                return -109;
            // Read into a local first, so that bad digits leave the target alone.
            uint32_t value = 0;
            if (!ReadHash(NXML::ValueOf(hash), value))
                return -3602;
            *targets.hash = value;
            return 0;
        }
        if (reply.FindNode("ColorLibraries") != nullptr) {
            if (targets.libraries == nullptr)
                return -109;
            // Filled apart from the target for the same reason: a failed GetNode must not touch
            // the caller's document.
            NXML libraries;
            if (!reply.GetNode("ColorLibraries", &libraries, -1))
                return -3602;
            *targets.libraries = libraries;
            return 0;
        }
        return -3602;
    } catch (...) {
        tvrk::TellCurrentFailure("InterpretGetReply");
        return -36;
    }
}

// Libraries and values get no target here, so replies of those kinds end in -109, as colorations
// do when target is null.
int16_t InterpretGetReply(const std::string& body, NColorations* target, uint32_t& hash, NString& message)
{
    WebReplyTargets targets;
    targets.colorations = target;
    targets.hash = &hash;
    return InterpretGetReply(body, targets, message);
}

int16_t InterpretPostReply(const std::string& body, NColorations* colorations, NString& message)
{
    try {
        NXML reply;
        if (!ParseReply(body, reply))
            return -3600;
        // Looked for before the other elements, because an error reply need not carry a return
        // type or data.
        if (const Poco::XML::Element* error = reply.FindNode("actionResult.error")) {
            SetMessage(message, NXML::ValueOf(error));
            return 0;
        }
        std::string type;
        // A missing return type leaves type empty, which fails the comparison below with -3603.
        // Through Upper, "xcm" is accepted as well.
        if (const Poco::XML::Element* returnType = reply.FindNode("actionResult.returnType"))
            type = Upper(NXML::ValueOf(returnType));
        if (reply.FindNode("actionResult.returnData") == nullptr)
            return -3602;
        if (type != "XCM")
            return -3603;
        if (reply.FindNode("actionResult.returnData.Rodovarerov") == nullptr)
            return -3602;
        if (colorations == nullptr)
            return -109;
        if (const int16_t status =
                LoadColorations(reply, "actionResult.returnData.Rodovarerov", *colorations))
            return status;
        // Read only after the colorations are loaded, so this text does not accompany a failed
        // load. Without the element, message keeps what it held.
        if (const Poco::XML::Element* result = reply.FindNode("actionResult.resultMessage"))
            SetMessage(message, NXML::ValueOf(result));
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure("InterpretPostReply");
        return -36;
    }
}

// message is not emptied here: it changes only when the reply carries an error text. A transfer
// that fails returns before the body is interpreted.
int16_t GetFromWebService(const NString& label, const NString& url, const WebReplyTargets& targets,
                          NString& message, ProgressUI* progress, int32_t timeout)
{
    try {
        std::string reply;
        if (const int16_t status = Transfer(label, url, std::string(), timeout, progress, reply))
            return status;
        return InterpretGetReply(reply, targets, message);
    } catch (...) {
        tvrk::TellCurrentFailure("GetFromWebService");
        return -36;
    }
}

int16_t PostWebServiceAction(const NString& label, const NString& url, const std::string& body,
                             NColorations* colorations, NString& message, ProgressUI* progress)
{
    try {
        std::string reply;
        // The time limit is fixed at ten seconds, whereas callers of GetFromWebService choose
        // theirs.
        if (const int16_t status = Transfer(label, url, body, 10, progress, reply))
            return status;
        return InterpretPostReply(reply, colorations, message);
    } catch (...) {
        tvrk::TellCurrentFailure("PostWebServiceAction");
        return -36;
    }
}

int16_t RunServerAction(int32_t index, NColorations* colorations, NString& message, ProgressUI* progress)
{
    try {
        message = NString();
        const CServerActions* list = CStServerActions::List();
        if (list == nullptr)
            return -109;
        // Tested for every action, even one whose path does not need the server URL.
        if (list->GetServerURL().empty())
            return -2131;
        std::string name, path, params, attach;
        if (!list->GetAt(index, &name, &path, &params, &attach, nullptr, nullptr))
            return -2129;
        // A path that starts with '/' is put behind the server URL; any other path is taken as the
        // whole address.
        std::string url = !path.empty() && path[0] == '/' ? list->GetServerURL() + path : path;
        // The first coloration is required before the kind is known, so an action that sends
        // nothing also fails with -109 without one.
        NColoration* first = colorations != nullptr ? colorations->GetColorationAt(0) : nullptr;
        if (first == nullptr)
            return -109;
        // Only the parameters are expanded; brackets in the server URL or in the path stay as they
        // are.
        NString expanded(params, NString::kEncodingUTF8);
        if (const int16_t status = ExpandUrlFields(expanded, first))
            return status;
        url += expanded.GetUtf8();
        // A four-character code: "XCM" and "XCM " are the same.
        std::string kind = Upper(attach).substr(0, 4);
        // Only the first four characters count: "url list" becomes "URL " and, after this loop,
        // "URL".
        while (!kind.empty() && kind.back() == ' ')
            kind.pop_back();
        if (kind == "XCM") {
            NXML document;
            if (colorations->WriteXMLDocument(document, NColorations::kSaveAll,
                                              NColorations::kSaveProfiles) != 0)
                return -3601;
            // A document that was written but gives no text is refused too, so that no empty body
            // is posted.
            const std::string text = document.ToString(0);
            if (text.empty())
                return -3601;
            // The same object is sent and receives the reply. It is already written out as text,
            // so the load may replace it; first must not be used after this call.
            return PostWebServiceAction(NString(name, NString::kEncodingUTF8),
                                        NString(url, NString::kEncodingUTF8), text, colorations, message,
                                        progress);
        }
        if (kind == "URL")
            return (g_opener != nullptr ? g_opener : &OpenWithLauncher)(url);
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure("RunServerAction");
        return -36;
    }
}

namespace {

// Adapts the string types of the service interface to GetFromWebService. message is overwritten on
// failure too, and is empty when the reply gave no text.
int32_t GetForLibraries(const std::string& address, int32_t timeout, ProgressUI* progress,
                        const WebReplyTargets& targets, std::string& message)
{
    NString text;
    const int32_t status =
        GetFromWebService(NString(kWebRequestLabel), NString(address, NString::kEncodingUTF8), targets, text,
                          progress, timeout);
    message = text.GetUtf8();
    return status;
}

} // namespace

// With only the hash as target, a reply of another kind gives -109. An error reply gives 0 with
// message set and hash unchanged.
int32_t WebSharedLibraryService::GetHash(const std::string& address, int32_t timeout, ProgressUI* progress,
                                         uint32_t& hash, std::string& message)
{
    WebReplyTargets targets;
    targets.hash = &hash;
    return GetForLibraries(address, timeout, progress, targets, message);
}

// As in GetHash, status 0 alone does not prove that reply was filled: message must be empty as
// well.
int32_t WebSharedLibraryService::GetLibraries(const std::string& address, int32_t timeout,
                                              ProgressUI* progress, NXML& reply, std::string& message)
{
    WebReplyTargets targets;
    targets.libraries = &reply;
    return GetForLibraries(address, timeout, progress, targets, message);
}
