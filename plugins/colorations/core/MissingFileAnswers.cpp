#include "plugins/colorations/core/MissingFileAnswers.h"

bool MissingFileAnswers::Locate(const std::string& missing, std::string& out, const Ask& ask)
{
    if (const auto found = m_answers.find(missing); found != m_answers.end()) {
        if (found->second.empty())
            return false;
        out = found->second;
        return true;
    }
    std::string chosen;
    // The file the user chose is what stands for the missing one from now on.
    const bool answered = ask && ask(missing, chosen) && !chosen.empty();
    m_answers[missing] = answered ? chosen : std::string();
    if (!answered)
        return false;
    out = chosen;
    return true;
}

MissingFileAnswers& MissingFileAnswers::Module()
{
    static MissingFileAnswers answers;
    return answers;
}
