// The ink scheme exports: the library's list loaded from a folder, schemes read from a
// stream or copied out of the list by name, and their information record.
#include "support/color/jovColorDLLInternal.h"

#include "libs/color/NInkScheme.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/NXML.h"
#include "support/color/InkSchemeList.h"

#include <cstddef>
#include <string>

using namespace jovcolordll;

static_assert(sizeof(InkSchemeInfo) == 2372, "InkSchemeInfo is 2372 bytes");
// The offsets also fix the room of each text: shortName has 164 - 36 = 128 bytes and longName 2212
// - 164 = 2048, so changing either moves every later field.
static_assert(offsetof(InkSchemeInfo, space) == 2 && offsetof(InkSchemeInfo, id) == 4 &&
              offsetof(InkSchemeInfo, shortName) == 36 && offsetof(InkSchemeInfo, longName) == 164 &&
              offsetof(InkSchemeInfo, rgb) == 2212 && offsetof(InkSchemeInfo, chromuxPosition) == 2340);

namespace {

// Answers a null folder and a failure before the loading starts; a failure thrown during the
// loading gives -1.
constexpr int kNoFolder = -109;

} // namespace

extern "C" {

int jovColor_LoadInkSchemeFolder(const char* folder, int reserved)
{
    if (folder == nullptr)
        return kNoFolder;
    std::string path;
    try {
        // The path is converted before the list is cleared, so a failed conversion leaves the
        // listed schemes in place. Once cleared they are gone, even when the load that follows
        // fails.
        path = NString(folder).GetUtf8();
        tvrk::color::InkSchemeList::Get().Clear();
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return kNoFolder;
    }
    return OrFailure(__func__, [&] { return tvrk::color::InkSchemeList::Get().LoadFolder(path, reserved); });
}

NInkScheme* jovColor_LoadInkSchemeFromStream(const void* text, unsigned length, int reserved)
{
    return OrNull<NInkScheme>(__func__, [&]() -> NInkScheme* {
        NXML xml;
        // Text that does not parse gives null quietly; only an exception is told to the handler.
        if (!ParseLengthText(static_cast<const char*>(text), length, xml))
            return nullptr;
        return new NInkScheme(xml, nullptr, static_cast<unsigned>(reserved));
    });
}

NInkScheme* jovColor_GetInkSchemeByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // The scheme returned is the caller's to delete with jovColor_DeleteInkScheme.
    return OrNull<NInkScheme>(
        __func__, [&] { return tvrk::color::InkSchemeList::Get().CopyByName(NString(name).GetUtf8()); });
}

int jovColor_GetInkSchemeInformation(NInkScheme* scheme, int selector, InkSchemeInfo* info, int size)
{
    // Selector and size are judged before the pointers, so a wrong one gives -1 even with a null
    // scheme. The size must match exactly; a larger buffer is refused too.
    if (selector != 13 || size != static_cast<int>(sizeof(InkSchemeInfo)))
        return kFailure;
    if (scheme == nullptr || info == nullptr)
        return kNull;
    return OrFailure(__func__, [&] { return tvrk::color::FillInkSchemeInfo(*scheme, *info); });
}

void jovColor_DeleteInkScheme(NInkScheme** scheme)
{
    DeleteHandle(scheme);
}

} // extern "C"
