/*
 * Reads and clears dialog fields so that typed text need not linger: ReadFieldText wipes its own
 * buffer, while the returned string and the field are left for the caller to wipe.
 */
#include "plugins/colorations/dialogs/DialogText.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "platform/base/Utf.h"

#include <string.h>

#include <vector>

namespace {

constexpr const char* kMark = "\xEF\xBB\xBF";
// The mark, 255 characters of up to four bytes and the terminator.
constexpr int32_t kReadCapacity = 3 + 4 * 255 + 1;

} // namespace

std::string ReadFieldText(wxControl* item)
{
    if (!item)
        return {};
    std::vector<char> buffer(kReadCapacity, '\0');
    sADMItem.GetText(item, buffer.data(), kReadCapacity);
    buffer.back() = '\0';
    const char* text = buffer.data();
    if (strncmp(text, kMark, 3) == 0)
        text += 3;
    std::string read(text);
    read.resize(tvrk::base::Utf::Utf8Cut(read, kFieldTextLimit));
    // explicit_bzero is used because the compiler may drop a plain memset on a buffer that is
    // about to be freed.
    explicit_bzero(buffer.data(), buffer.size());
    return read;
}

void WipeText(std::string& text)
{
    if (!text.empty())
        explicit_bzero(text.data(), text.size());
    text.clear();
}

void WipeField(wxControl* item)
{
    if (item)
        sADMItem.SetText(item, "");
}
