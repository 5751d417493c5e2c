#pragma once

#include <cstddef>
#include <string>

namespace process {

// Opens a web page in the user's browser through the desktop's opener, xdg-open.
// Only plain web addresses are opened: the text comes from settings and servers,
// and the opener would as readily run a "javascript:" or open a "file:" address.
class UrlLauncher
{
public:
    enum class Result {
        Started,  // the opener was started (detached; its outcome is not known)
        NotFound, // there is no opener on the search path
        Failed,   // the opener was found but could not be started
        Refused,  // the text is not an address Accepts takes; nothing was started
    };

    // True only for an absolute http or https address (the scheme in any case) with
    // a host, that Poco::URI parses, no longer than kMaxLength, and whose text holds
    // no blank, control character or DEL.
    static bool Accepts(const std::string& url);

    // Hands an accepted url, as given, to xdg-open as its one argument; the opener
    // is looked up in the absolute folders of the process's PATH.
    static Result Launch(const std::string& url);
    // The same with an explicit PATH value; its empty and relative entries are skipped.
    static Result Launch(const std::string& url, const std::string& searchPath);

    // The longest address taken (well below the system's limit for one argument).
    static constexpr size_t kMaxLength = 32768;
};

} // namespace process
