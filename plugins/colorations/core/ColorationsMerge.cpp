/*
 * Merges one set of colorations into another by name and copies whole sets. The merge walks a
 * private copy of the incoming set, adds unknown names directly and settles duplicates through the
 * question or the answer remembered in MergeAnswers. Passing the same MergeAnswers to later merges
 * carries an "apply to all" choice along. The suffix texts come from a replaceable source shared
 * by the whole module.
 */
#include "plugins/colorations/core/ColorationsMerge.h"

#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"

#include <memory>

namespace {

std::string BuiltInText(int32_t number)
{
    return number == kEmbeddedSuffixText ? "Incrusrado" : number == kLocalSuffixText ? "Local" : "";
}

std::string (*g_text)(int32_t) = &BuiltInText;

// A coloration without the attribute counts as having an empty name, so two nameless ones are
// duplicates of each other.
std::string NameOf(const NColoration& coloration)
{
    NString name;
    return coloration.GetString("Name", name) ? name.GetUtf8() : std::string();
}

bool IsLocked(const NColoration& coloration)
{
    bool locked = false;
    return coloration.GetBool("LockEdit", locked) && locked;
}

// The first coloration of the set whose name matches without regard to case.
NColoration* FindByName(const NColorations& set, const std::string& name)
{
    for (auto it = set.ColorationsBegin(); it != set.ColorationsEnd(); ++it)
        if (NString(NameOf(**it), NString::kEncodingUTF8).CompareNoCase(name, NString::kEncodingUTF8) == 0)
            return it->get();
    return nullptr;
}

} // namespace

void CopyColorations(NColorations& to, const NColorations& from)
{
    // Clearing the target would otherwise empty the source as well.
    if (&to == &from)
        return;
    to.ClearColorations();
    for (auto it = from.ColorationsBegin(); it != from.ColorationsEnd(); ++it)
        to.AddColoration(it->get(), true);
    for (const char* key : {"Name", "UseCompositeChannels"}) {
        NString value;
        if (from.GetString(key, value))
            to.SetString(key, value);
    }
}

void SetMergeTextSource(std::string (*text)(int32_t number))
{
    g_text = text ? text : &BuiltInText;
}

NString MergeKeepBothName(const NColorations& set, const NString& name, int32_t locationCode)
{
    const std::string suffix = locationCode == NColoration::kLocationEmbedded ? g_text(kEmbeddedSuffixText)
                               : locationCode == NColoration::kLocationLocal  ? g_text(kLocalSuffixText)
                                                                              : std::string("ND");
    const std::string base = name.GetUtf8() + "_" + suffix;
    std::string candidate = base;
    // If "Red_Local" is taken, "Red_Local-1" is tried, then "Red_Local-2"; the number follows the
    // base each time, so suffixes do not pile up.
    for (int32_t n = 1; FindByName(set, candidate); ++n)
        candidate = base + "-" + std::to_string(n);
    return NString(candidate, NString::kEncodingUTF8);
}

void MergeColorations(NColorations& merged, const NColorations& incoming, DuplicateQuestion& question,
                      MergeAnswers& answers, const int32_t* stop)
{
    // A copy: the question may look at the sets while the pass runs.
    NColorations pass;
    for (auto it = incoming.ColorationsBegin(); it != incoming.ColorationsEnd(); ++it)
        pass.AddColoration(it->get(), true);
    for (auto it = pass.ColorationsBegin(); it != pass.ColorationsEnd(); ++it) {
        if (stop && *stop != 0)
            return;
        const NColoration& coming = **it;
        // Looked up in the growing merged set, so two incoming colorations with the same name also
        // meet as duplicates.
        NColoration* found = FindByName(merged, NameOf(coming));
        if (!found) {
            merged.AddColoration(it->get(), true);
            continue;
        }
        int32_t answer = answers.answer;
        if (!answers.applyToAll) {
            bool all = false;
            answer = question.Ask(*found, coming, all);
            answers.answer = answer;
            answers.applyToAll = all;
        }
        // Either answer would lose a locked coloration. Only the local answer changes: the
        // remembered one stays as given and applies again to the next unlocked duplicate.
        if ((answer == kDeleteFound && IsLocked(*found)) || (answer == kDropIncoming && IsLocked(coming)))
            answer = kKeepBoth;
        if (answer == kDropIncoming)
            continue;
        auto copy = std::make_unique<NColoration>(coming);
        if (answer == kKeepBoth) {
            NString location;
            // A coloration without a "Location" is treated as embedded, so its name gets that
            // suffix.
            const int32_t code = coming.GetString("Location", location)
                                     ? NColoration::ParseLocation(location.GetStdString())
                                     : NColoration::kLocationEmbedded;
            copy->SetString("Name",
                            MergeKeepBothName(merged, NString(NameOf(coming), NString::kEncodingUTF8), code));
        } else if (answer == kDeleteFound) {
            // The incoming coloration lives in the private copy, so removing the found one cannot
            // invalidate it. The replacement joins through AddColoration rather than taking over
            // the old entry.
            merged.RemoveColoration(found);
        }
        // The copy is already separate, so it is handed over as it is instead of being duplicated
        // again.
        merged.AddColoration(copy.release(), false);
    }
}
