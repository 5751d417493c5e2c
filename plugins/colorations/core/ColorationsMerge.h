#pragma once
// The merge of a run's colorations by name: the colorations of the document and of the
// local folder join the merged list one by one; a name already in the list (without
// regard to letter case) is a duplicate, which the user settles with the duplicate
// question (keep both, delete the one in the list, drop the incoming one, and "apply to
// all" for the rest of the run). A locked coloration is never deleted here: an answer
// that would delete it keeps both. An incoming coloration kept beside its namesake takes
// its name followed by "_" and its location ("Incrusrado" for an embedded one, "Local" for
// a local one, "ND" otherwise), then "-1", "-2", ... while that name is taken.

#include "libs/utilities/NString.h"

#include <cstdint>
#include <string>

class NColoration;
class NColorations;

// The texts of the location suffixes.
inline constexpr int32_t kEmbeddedSuffixText = 16230;
inline constexpr int32_t kLocalSuffixText = 16231;

// The answers of the duplicate question.
enum DuplicateAnswer : int32_t {
    kKeepBoth = 1,
    kDeleteFound = 4,
    kDropIncoming = 7,
};

// Asks the user about a duplicate: the answer, and whether it applies to the rest of the run.
class DuplicateQuestion
{
public:
    virtual ~DuplicateQuestion() = default;
    virtual int32_t Ask(const NColoration& found, const NColoration& incoming, bool& applyToAll) = 0;
};

// The remembered answer of one run.
struct MergeAnswers
{
    bool applyToAll = false;
    int32_t answer = 0;
};

// The name a kept incoming coloration gets (see above); location is the coloration's
// location code (0 embedded, 1 local, other codes "ND").
NString MergeKeepBothName(const NColorations& set, const NString& name, int32_t locationCode);

// Joins a copy of every coloration of incoming to merged, in order, settling duplicates
// with the question (or the remembered answer). stop, when given, ends the pass as soon as
// it reads non-zero (the run's result).
void MergeColorations(NColorations& merged, const NColorations& incoming, DuplicateQuestion& question,
                      MergeAnswers& answers, const int32_t* stop = nullptr);

// to becomes a copy of from: its colorations and the set attributes "Name" and
// "UseCompositeChannels".
void CopyColorations(NColorations& to, const NColorations& from);

// The answer of a run without windows: both are kept (nothing is lost, nobody is asked).
class KeepBothQuestion : public DuplicateQuestion
{
public:
    int32_t Ask(const NColoration&, const NColoration&, bool& applyToAll) override
    {
        applyToAll = true;
        return kKeepBoth;
    }
};

// The texts of the suffixes by number; the built-in texts by default (null restores them).
void SetMergeTextSource(std::string (*text)(int32_t number));
