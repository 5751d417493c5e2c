#pragma once
// Channel look-ups of the target document and the folders under the user's
// Documents folder that the 3D preview keeps its files in.

#include "framework/host/docport/PSChannelProperties.h"

#include <cstdint>
#include <span>
#include <string>

namespace drapescope {

// The name of channel n (with alphaOnly: of the n-th alpha channel, from 0) into the
// buffer, which is emptied first. False, with the buffer empty, for an empty list, no
// such channel, or a name that does not fit.
bool GetChannelName(int32_t n, bool alphaOnly, std::span<const PSChannelInfo> channels, char* buffer,
                    int32_t size);
// The index of the first channel whose stored name equals the name (UTF-8, with or
// without its byte-order mark) byte for byte, or -1.
int32_t FindChannelByName(const std::string& name, std::span<const PSChannelInfo> channels);
// The Documents folder with the folder appended, ending with a separator (created
// with create); empty on any failure. A name that is empty, "." or "..", or holds a
// separator, fails.
std::string DocumentsFolderPath(const std::string& folder, bool create);
std::string DocumentsSubfolderPath(const std::string& folder, const std::string& subfolder, bool create);

} // namespace drapescope
