/*
 * Looks up channels in a list of fixed-size records and builds folder paths below the user's
 * Documents folder. Both look-ups read a record's name through StoredName, so the stored bytes are
 * compared or copied as they are. Both path functions go through Append, which takes one plain
 * name at a time: the subfolder function hands it the folder function's result, and an empty
 * string carries a failure along that chain.
 */
#include "plugins/drapescope/DrapescopeChannels.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace drapescope {
namespace {

// The part of the list's records that holds the name, up to its zero.
std::string_view StoredName(const PSChannelInfo& channel)
{
    // The length is bounded by the array, so a name that fills the whole field without a closing
    // zero is still read within it.
    return std::string_view(channel.name, strnlen(channel.name, sizeof channel.name));
}

bool PlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// folder + name + "/", created when asked; empty on failure.
std::string Append(const std::string& folder, const std::string& name, bool create)
{
    if (folder.empty() || !PlainName(name))
        return std::string();
    std::string path = folder;
    if (path.back() != '/')
        path += '/';
    path += name;
    std::error_code error;
    if (create) {
        // Whether anything new was made does not matter here: success means no error and a folder
        // standing at the path afterwards.
        std::filesystem::create_directories(path, error);
        if (error || !std::filesystem::is_directory(path, error))
            return std::string();
    }
    return path + '/';
}

} // namespace

bool GetChannelName(int32_t n, bool alphaOnly, std::span<const PSChannelInfo> channels, char* buffer,
                    int32_t size)
{
    if (!buffer || size <= 0)
        return false;
    buffer[0] = 0;
    if (channels.empty() || n < 0)
        return false;
    const PSChannelInfo* found = nullptr;
    if (!alphaOnly) {
        if (size_t(n) < channels.size())
            found = &channels[size_t(n)];
    } else {
        // Counts alpha channels only. With alpha flags no, yes, yes and n = 1, the second record
        // compares 0 with 1 and the third 1 with 1, so the third is taken.
        int32_t seen = 0;
        for (const PSChannelInfo& channel : channels)
            if (channel.isAlpha && seen++ == n) {
                found = &channel;
                break;
            }
    }
    if (!found)
        return false;
    const std::string_view name = StoredName(*found);
    // The closing zero needs a byte of its own: with a size of 64, a name of 63 bytes fits and one
    // of 64 does not.
    if (int64_t(name.size()) >= size)
        return false;
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = 0;
    return true;
}

int32_t FindChannelByName(const std::string& name, std::span<const PSChannelInfo> channels)
{
    // The list holds marked UTF-8.
    const std::string stored = NString(name.c_str()).GetBytesWithBOM(NString::kEncodingUTF8);
    for (size_t i = 0; i < channels.size(); ++i)
        if (StoredName(channels[i]) == stored)
            return static_cast<int32_t>(i);
    return -1;
}

std::string DocumentsFolderPath(const std::string& folder, bool create)
{
    try {
        return Append(NPath::GetDocumentsFolder().GetUtf8(), folder, create);
    } catch (...) {
        tvrk::TellCurrentFailure("DocumentsFolderPath");
        return std::string();
    }
}

std::string DocumentsSubfolderPath(const std::string& folder, const std::string& subfolder, bool create)
{
    const std::string parent = DocumentsFolderPath(folder, create);
    if (parent.empty())
        return std::string();
    try {
        return Append(parent, subfolder, create);
    } catch (...) {
        tvrk::TellCurrentFailure("DocumentsSubfolderPath");
        return std::string();
    }
}

} // namespace drapescope
