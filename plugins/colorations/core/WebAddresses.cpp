#include "plugins/colorations/core/WebAddresses.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr char kHashRequest[] = "DownloadColorLibrary?desiredContentType=hash&";
constexpr char kDownloadRequest[] = "DownloadColorLibrary?";
constexpr char kInfoRequest[] = "info";

void Set(std::string* out, std::string value)
{
    if (out)
        *out = std::move(value);
}

} // namespace

bool IsWebAddress(const std::string& location)
{
    if (location.size() < 4)
        return false;
    std::string head = location.substr(0, 4);
    for (char& c : head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head == "http";
}

void DeriveWebAddresses(const std::string& url, std::string* hash, std::string* download, std::string* info)
{
    const size_t at = url.find(kColorwaysRequest);
    if (at == std::string::npos) {
        Set(hash, {});
        Set(download, {});
        Set(info, {});
        return;
    }
    const size_t length = std::strlen(kColorwaysRequest);
    Set(hash, std::string(url).replace(at, length, kHashRequest));
    Set(download, std::string(url).replace(at, length, kDownloadRequest));
    Set(info, url.substr(0, at) + kInfoRequest);
}

std::string AddressWithoutCredentials(const std::string& text)
{
    std::string shown;
    size_t from = 0;
    while (true) {
        const size_t scheme = text.find("://", from);
        if (scheme == std::string::npos)
            break;
        const size_t hostStart = scheme + 3;
        // The address's authority ends at its path, query or fragment, or at a blank.
        const size_t hostEnd = std::min(text.find_first_of("/?# \t\r\n", hostStart), text.size());
        const size_t at = hostEnd > hostStart ? text.rfind('@', hostEnd - 1) : std::string::npos;
        shown += text.substr(from, hostStart - from);
        if (at != std::string::npos && at >= hostStart) {
            shown += "***";
            from = at;
        } else {
            from = hostStart;
        }
    }
    return shown + text.substr(from);
}
