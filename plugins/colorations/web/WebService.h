#pragma once
// The colorations plug-in's exchanges with its colour server's web service: single HTTP
// requests through NURL (peers verified, only http and https, replies bounded), a GET
// whose reply is an XML document or a key:value text, a POST of the current colorations
// that takes colorations back, and the server actions of the process-wide list.
//
// Replies are outside input: every reply rule is in InterpretGetReply and
// InterpretPostReply, which the network calls hand the received bytes to; a reply that
// is refused leaves the caller's objects as they were. Texts for the user that a reply
// carries (message) are cut to kWebMessageMaxBytes at a character boundary.
//
// Statuses: 0 done (message may hold a text for the user); -2 cancelled through the
// progress reporter; 100 the transfer library could not be started; -36 unexpected;
// -109 no server-action list, no coloration to send, or no target for the reply's kind;
// -2129 no server action at that index; -2131 no server URL; -3600 the reply is not XML;
// -3601 the colorations could not be written as text; -3602 the reply lacks the
// expected element (or a "Hash" that is not 1 to 8 hexadecimal digits); -3603 a wrong
// return type or an empty key:value reply; any other value is the transfer's own code
// (NURL.h: 28 timed out, -108 a reply too large, -3604 a redirect refused).

#include "libs/color/NDictionary.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/core/SharedLibrarySync.h"

#include <cstdint>
#include <functional>
#include <string>

class CLayoutFieldItem;
class NColoration;
class NColorations;
class NXML;
class ProgressUI;

inline constexpr size_t kWebMessageMaxBytes = 4096;
// The title of the progress window during a transfer.
inline constexpr int32_t kWebProgressTitleText = 16908;

// Where a GET reply goes, by the reply's kind; a reply whose kind has no target gives
// -109 and changes nothing.
struct WebReplyTargets
{
    NColorations* colorations = nullptr;    // "Rodovarerov"
    uint32_t* hash = nullptr;               // "Hash"
    NXML* libraries = nullptr;              // "ColorLibraries"
    NDictionary<NString>* values = nullptr; // a key:value text
};

// The hash, libraries and information addresses of the remote location: see
// core/WebAddresses.h; a location without the colorations request gives three empty ones.
void DeriveServiceUrls(const NString& remote, NString& hashUrl, NString& librariesUrl, NString& infoUrl);

// Fills one named field for a coloration (or none); the default fills by the name's scope
// from the current document properties, the coloration and the two process-wide data
// containers. A non-zero status ends the expansion.
using UrlFieldFiller = std::function<int16_t(CLayoutFieldItem& field, NColoration* coloration)>;
int16_t FillUrlField(CLayoutFieldItem& field, NColoration* coloration);

// Replaces, in place, every name in square brackets by its field's text, URI-encoded as a
// query value ("&", "=", "+", "#", "?" and ";" too, so that a name cannot add parameters
// or end the query; a replacement never makes brackets). A ']' is looked for after each '['; stray
// brackets stay as they are. With coloration null only the document, system and user
// scopes get values. 0, the filler's status, or -36.
int16_t ExpandUrlFields(NString& text, NColoration* coloration);
int16_t ExpandUrlFields(NString& text, NColoration* coloration, const UrlFieldFiller& fill);

int16_t InterpretGetReply(const std::string& body, const WebReplyTargets& targets, NString& message);
int16_t InterpretGetReply(const std::string& body, NColorations* target, uint32_t& hash, NString& message);
int16_t InterpretPostReply(const std::string& body, NColorations* colorations, NString& message);

// The transfers; progress may be null. Timeout in seconds (below 1: NURL's default of 10 s).
int16_t GetFromWebService(const NString& label, const NString& url, const WebReplyTargets& targets,
                          NString& message, ProgressUI* progress, int32_t timeout);
int16_t PostWebServiceAction(const NString& label, const NString& url, const std::string& body,
                             NColorations* colorations, NString& message, ProgressUI* progress);
// The label of the plug-in's GET requests, which the progress window shows.
inline constexpr char kWebRequestLabel[] = "HTTP...";

// The web service as the shared-library synchronisation asks it: each request a GET
// labelled "HTTP..." under the run's progress receiver it is given.
class WebSharedLibraryService : public SharedLibraryService
{
public:
    int32_t GetHash(const std::string& address, int32_t timeout, ProgressUI* progress, uint32_t& hash,
                    std::string& message) override;
    int32_t GetLibraries(const std::string& address, int32_t timeout, ProgressUI* progress, NXML& reply,
                         std::string& message) override;
};

// Runs the action at index of the process-wide list for the colorations (its first
// coloration fills the parameters): "XCM" posts them, "URL" opens the address, anything
// else sends nothing. message is emptied first.
int16_t RunServerAction(int32_t index, NColorations* colorations, NString& message, ProgressUI* progress);

// The plug-in's texts by number (the title of the progress window); none by default.
void SetWebServiceTextSource(std::string (*text)(int32_t number));
// The opener of "URL" attachments: the desktop's web-address launcher by default (one
// argument, never a shell); 0 when started. Null restores it.
void SetWebAddressOpener(int16_t (*open)(const std::string& url));
