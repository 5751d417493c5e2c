#include "platform/process/UrlLauncher.h"

#include "platform/process/DesktopOpener.h"
#include "platform/process/ProcessStart.h"

#include <Poco/Exception.h>
#include <Poco/String.h>
#include <Poco/URI.h>

#include <algorithm>

namespace process {

bool UrlLauncher::Accepts(const std::string& url)
{
    if (url.empty() || url.size() > kMaxLength)
        return false;
    // Blanks and control characters could split or end the address in the opener or
    // the browser; the check also refuses NUL, which would cut the argument.
    if (std::any_of(url.begin(), url.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x21 || byte == 0x7F;
        }))
        return false;
    try {
        const Poco::URI uri(url);
        const std::string scheme = Poco::toLower(uri.getScheme());
        return !uri.isRelative() && (scheme == "http" || scheme == "https") && !uri.getHost().empty();
    } catch (const Poco::Exception&) {
        return false;
    }
}

UrlLauncher::Result UrlLauncher::Launch(const std::string& url)
{
    return Launch(url, ProcessStart::SearchPath());
}

UrlLauncher::Result UrlLauncher::Launch(const std::string& url, const std::string& searchPath)
{
    if (!Accepts(url))
        return Result::Refused;
    return detail::ResultOf<Result>(detail::StartOpener(url, searchPath));
}

} // namespace process
