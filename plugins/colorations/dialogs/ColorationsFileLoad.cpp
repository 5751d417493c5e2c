/*
 * Brings a colorations file into a document's set in two separate steps.
 * ReadColorationsFileForLoad picks the reader by extension and fills a set of its own, with
 * LocateMissingFile as the bridge from the readers' C-style callback to the shared
 * MissingFileAnswers module. AppendLoadedColorations then copies the result into the target, so
 * the caller can still adapt or reject what was read before the document's set is touched.
 */
#include "plugins/colorations/dialogs/ColorationsFileLoad.h"

#include "framework/extensions/records/BinaryColorations.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/NPath.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Only the single letter Y or y counts; a missing entry, an empty text or "Yes" is false.
bool FlagIsYes(const NColoration& coloration, const char* key)
{
    NString value;
    if (!coloration.GetString(key, value))
        return false;
    const std::string text = value.GetUtf8();
    return text.size() == 1 && (text[0] == 'Y' || text[0] == 'y');
}

} // namespace

ColorationsFileKind ColorationsFileKindOf(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder: in "/a.b/file" the dot is at 2 and the
    // slash at 4, so the file has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return ColorationsFileKind::kNone;
    std::string extension = path.substr(dot + 1);
    // The unsigned char parameter matters, since tolower is undefined for the negative values that
    // bytes of UTF-8 text can have as plain char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == "xcm")
        return ColorationsFileKind::kXcm;
    if (extension == "xcl")
        return ColorationsFileKind::kXcl;
    if (extension == "ccl")
        return ColorationsFileKind::kCcl;
    return ColorationsFileKind::kNone;
}

int LocateMissingFile(const char* missing, const char* /*text*/, char** out, void* context)
{
    if (!missing || !out)
        return 0;
    *out = nullptr;
    // Stands in for a null context: an empty function, so the module still gets a valid Ask
    // reference.
    static const MissingFileAnswers::Ask kNobody;
    const auto* ask = context ? static_cast<const MissingFileAnswers::Ask*>(context) : &kNobody;
    std::string found;
    if (!MissingFileAnswers::Module().Locate(missing, found, *ask))
        return 0;
    *out = static_cast<char*>(std::malloc(found.size() + 1));
    if (!*out)
        return 0;
    std::memcpy(*out, found.c_str(), found.size() + 1);
    return 1;
}

int32_t ReadColorationsFileForLoad(const std::string& path, NColorations& loaded,
                                   const MissingFileAnswers::Ask& ask)
{
    // The callback's context must outlive the read; ask does.
    void* context = const_cast<MissingFileAnswers::Ask*>(&ask);
    switch (ColorationsFileKindOf(path)) {
    case ColorationsFileKind::kXcm:
        MissingFileAnswers::Module().Clear();
        return loaded.LoadFile(NPath(NString(path, NString::kEncodingUTF8)), NColorations::kLoadAll,
                               &LocateMissingFile, context, loaded.GetSpace());
    case ColorationsFileKind::kXcl: {
        MissingFileAnswers::Module().Clear();
        BinaryReadOptions options;
        options.finder = &LocateMissingFile;
        options.userData = context;
        return ReadColorationsFile(path, loaded, -1, options);
    }
    case ColorationsFileKind::kCcl:
        // Default options carry no finder from here, and the answers kept from earlier loads are
        // left alone.
        return ReadColorationsFile(path, loaded, -1, BinaryReadOptions{});
    case ColorationsFileKind::kNone:
        break;
    }
    return -43;
}

// The number is always added to the original name, not to the last try. With "Sky" and "sky-1" in
// the set, "Sky" becomes "Sky-2", never "Sky-1-2". Colorations without a name block nothing.
NString FreeColorationName(const NColorations& set, const NString& name)
{
    const auto taken = [&set](const std::string& candidate) {
        for (auto it = set.ColorationsBegin(); it != set.ColorationsEnd(); ++it) {
            NString other;
            if ((*it)->GetString("Name", other) &&
                other.CompareNoCase(candidate, NString::kEncodingUTF8) == 0)
                return true;
        }
        return false;
    };
    const std::string base = name.GetUtf8();
    std::string candidate = base;
    for (uint64_t n = 1; taken(candidate); ++n)
        candidate = base + "-" + std::to_string(n);
    return NString(candidate, NString::kEncodingUTF8);
}

int32_t AppendLoadedColorations(NColorations& target, const NColorations& loaded, const std::string& location,
                                bool composites, const LoadedItemsMap& map)
{
    int32_t appended = 0;
    for (auto it = loaded.ColorationsBegin(); it != loaded.ColorationsEnd(); ++it) {
        NString name;
        (*it)->GetString("Name", name);
        auto copy = std::make_unique<NColoration>(**it);
        // The search runs on the target, which already holds the copies added in earlier rounds.
        // Two loaded colorations named "Sky" therefore enter an empty target as "Sky" and "Sky-1".
        copy->SetString("Name", FreeColorationName(target, name));
        copy->SetPath(NPath());
        copy->SetString("Password", NString(""));
        copy->SetCString("LockEdit", "N");
        copy->SetCString("Location", location.c_str());
        const bool composite = composites && !FlagIsYes(**it, "CopySource");
        // The plain pointer is taken before release empties the unique_ptr, because map works on
        // the copy after it has joined the target.
        NColoration* added = copy.get();
        target.AddColoration(copy.release(), false);
        // An empty std::function would throw when called, so a caller may pass none.
        if (map)
            map(*added, composite);
        ++appended;
    }
    return appended;
}
