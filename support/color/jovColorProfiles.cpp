// The profile resolution export: a profile found by its path, the caller's resolver,
// its file name in the profile folders, or its name.
#include "support/color/jovColorDLLInternal.h"

#include "libs/utilities/NErrorHandler.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"
#include "platform/cmm/jovCMM.h"

#include <cstdlib>
#include <memory>
#include <string>

using namespace jovcolordll;

namespace {

// Finds a profile for the caller and returns its handle, or null once the failure has been
// reported. The tries run from the most exact to the loosest and stop at the first profile that
// loads: the path as given, the path the callback answers, the bare file name in the profile
// folders, then the name. The first three need a path, so without one the name alone decides. An
// exception on the way is reported and also ends in null.
constexpr uint32_t kProfileSearch = 0x70D01;

jovCMMProfile TryFile(const std::string& path)
{
    return path.empty() ? nullptr : jovCMM_LoadProfileFromFile(path.c_str());
}

} // namespace

extern "C" {

jovColorProfile jovColor_ResolveProfile(const char* path, const char* name, ProfileResolveCallback callback,
                                        uint64_t userValue, int)
{
    try {
        const std::string given = path != nullptr ? path : "";
        if (!given.empty()) {
            const std::string file = NString(path).GetUtf8();
            if (jovCMMProfile found = TryFile(file))
                return found;
            if (callback != nullptr) {
                char* newPath = nullptr;
                // The resolver gets the path in the caller's own bytes, not the UTF-8 copy used
                // for loading.
                const int answer = callback(path, path, &newPath, userValue);
                // The path is ours to free whatever the answer.
                std::unique_ptr<char, decltype(&std::free)> owned(newPath, &std::free);
                if (answer > 0 && newPath != nullptr)
                    if (jovCMMProfile found = TryFile(NString(newPath).GetUtf8()))
                        return found;
            }
            // The full path did not load, so its last part is searched for: "/old/place/House.icc"
            // becomes "House.icc". The text is UTF-8 by now, which the encoding argument has to
            // say.
            const std::string fileName = NPath(NString(file, NString::kEncodingUTF8)).GetFileName().GetUtf8();
            if (!fileName.empty())
                if (jovCMMProfile found = jovCMM_LoadProfileFromFileName(fileName.c_str(), kProfileSearch))
                    return found;
        }
        const std::string wanted = name != nullptr ? NString(name).GetUtf8() : "";
        if (!wanted.empty())
            if (jovCMMProfile found = jovCMM_LoadProfileFromName(wanted.c_str(), kProfileSearch))
                return found;
        // The message shows the path if there was one, otherwise the name.
        const std::string shown = !given.empty() ? NString(path).GetUtf8() : wanted;
        NErrorHandler::Handle(JovRuntimeException("Profile '" + shown + "' not found"));
    } catch (...) {
        tvrk::TellCurrentFailure("jovColor_ResolveProfile");
    }
    return nullptr;
}

} // extern "C"
