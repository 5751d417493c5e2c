#include "plugins/colorations/core/WebAddresses.h"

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
