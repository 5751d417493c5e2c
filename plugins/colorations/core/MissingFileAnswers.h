#pragma once
// The answers the user gave for files a loaded colorations file names but that are not
// where it says (a profile, a texture): each missing path is asked about once while the
// plug-in is loaded; the chosen file is the answer to every later request for the same
// path, and a cancelled question (an empty answer) means "do not ask again". Loading a
// colorations file forgets them all. Host thread only.

#include <functional>
#include <map>
#include <string>

class MissingFileAnswers
{
public:
    // Asks the user for a file in place of the missing one: true with the chosen path.
    using Ask = std::function<bool(const std::string& missing, std::string& chosen)>;

    // True with the file standing for missing: the stored answer, else the user's (asked
    // now and stored, a cancel stored empty); false when there is none.
    bool Locate(const std::string& missing, std::string& out, const Ask& ask);
    void Clear() { m_answers.clear(); }
    size_t Count() const { return m_answers.size(); }

    // The plug-in's answers.
    static MissingFileAnswers& Module();

private:
    std::map<std::string, std::string> m_answers;
};
