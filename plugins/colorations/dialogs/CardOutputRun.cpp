/*
 * Runs the loop that makes one card, or one card per group of selected colorations, and decides
 * where each is saved. GenerateCardDocuments names a card, has MakeOneCard check the path and ask
 * about replacing, and only then lets the makeCard and saveCard calls do the work. After each card
 * it places the next colorations, which moves run.nextToPlace on, so the caller can read there how
 * far the run came. The first failing code ends the loop.
 */
#include "plugins/colorations/dialogs/CardOutputRun.h"

#include "framework/filters/BoundedText.h"
#include "plugins/colorations/core/SavedDocumentFormat.h"
#include "plugins/colorations/dialogs/MulticolorationSheetJobs.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

namespace {

// Saturates instead of wrapping, so a side beyond 32 bits still compares as larger than the limit.
int32_t Side(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool IsLargeCard(int64_t width, int64_t height, int64_t largestSide)
{
    return SavedAsLargeDocument(Side(width), Side(height), Side(largestSide));
}

} // namespace

const char* CardDocumentExtension(int64_t width, int64_t height, int64_t largestSide)
{
    return SavedDocumentExtension(Side(width), Side(height), Side(largestSide));
}

std::string CardFileName(const std::string& name)
{
    // A NUL would end the name early wherever it is handed on as a C string; leading dots
    // would hide the file or climb out of the folder.
    std::string single = name;
    std::replace(single.begin(), single.end(), '\0', '_');
    // For a name of dots alone find_first_not_of gives npos, and the minimum turns that into the
    // full length, so nothing is left. "..ab" loses two characters and becomes "ab".
    single.erase(0, std::min(single.find_first_not_of('.'), single.size()));
    std::string safe = SheetJobFileName(single);
    // Cut last, so that the limit holds for the final text whatever SheetJobFileName did to its
    // length.
    safe.resize(Utf8PrefixLength(safe, kCardFileNameBytes));
    return safe;
}

std::string CardFilePath(const std::string& folder, const std::string& name, const std::string& extension)
{
    const std::string file = CardFileName(name);
    if (file.empty() || folder.empty())
        return {};
    namespace fs = std::filesystem;
    const fs::path path = fs::path(folder) / (extension.empty() ? file : file + "." + extension);
    // A link already standing at the path (even one pointing nowhere yet) could make the
    // save write anywhere; otherwise what the path resolves to must be a file of the folder.
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(path, error)))
        return {};
    // weakly_canonical accepts a path whose last part does not exist yet, which is the usual case
    // for a new card. Both sides are resolved so that a folder reached through a link still
    // compares equal.
    const fs::path base = fs::weakly_canonical(fs::path(folder), error);
    if (error)
        return {};
    const fs::path resolved = fs::weakly_canonical(path, error);
    if (error || resolved.parent_path() != base)
        return {};
    return path.string();
}

namespace {

// Everything that can refuse the card, a bad name or a declined question, is checked before
// makeCard, so a refusal leaves no document behind.
int32_t MakeOneCard(const CardOutputRun& run, const CardOutputCalls& calls, const std::string& name)
{
    std::string path;
    if (run.saveToDisk) {
        path = CardFilePath(run.folder, name, CardDocumentExtension(run.width, run.height, run.largestSide));
        if (path.empty())
            return kCardBadName;
    }
    const bool openDocument = calls.documentOpen && calls.documentOpen(name);
    std::error_code error;
    // The error_code form does not throw; a failed check counts as no existing file. Without
    // saving, the path is empty and only an open document raises the question.
    const bool existingFile = !path.empty() && std::filesystem::exists(path, error);
    if (openDocument || existingFile) {
        if (!calls.confirmReplace || !calls.confirmReplace())
            return kCardReplaceDeclined;
        if (openDocument && calls.closeDocument)
            if (const int32_t closed = calls.closeDocument(name); closed != 0)
                return closed;
    }
    bool made = false;
    int32_t result = calls.makeCard ? calls.makeCard(name, made) : int32_t(-1);
    if (result == 0 && run.saveToDisk) {
        const bool large = IsLargeCard(run.width, run.height, run.largestSide);
        result = calls.saveCard ? calls.saveCard(path, large) : int32_t(-1);
    }
    // A failed save arrives here too: the document exists by then, so it is closed like one whose
    // drawing failed.
    if (result != 0 && result != kCardReplaceDeclined && made && calls.discardCard)
        calls.discardCard();
    return result;
}

} // namespace

// The first card uses the colorations already placed. With 5 selected, 2 places and nextToPlace at
// 2, later cards move it to 4 and 6, so three cards are made. Without automatic names they are
// called "Card", "Card-2" and "Card-3".
int32_t GenerateCardDocuments(CardOutputRun& run, const CardOutputCalls& calls,
                              std::vector<std::string>* names)
{
    std::string name = run.cardName;
    for (int32_t number = 2;; ++number) {
        if (names != nullptr)
            names->push_back(name);
        if (const int32_t result = MakeOneCard(run, calls, name); result != 0)
            return result;
        if (!run.useSelectedColorations || run.nextToPlace >= run.selected.size())
            return 0;
        run.nextToPlace = calls.placeNext ? calls.placeNext(run.nextToPlace) : run.selected.size();
        name = run.autoName && calls.defaultName ? calls.defaultName()
                                                 : run.cardName + "-" + std::to_string(number);
        if (calls.selectSource)
            if (const int32_t selected = calls.selectSource(); selected != 0)
                return selected;
    }
}
