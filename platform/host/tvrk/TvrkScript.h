#pragma once
// Scripts of the tvrk command: a JSON object whose "steps" list names what to do, one
// object a step ("do": open, new, select, run, play, info, save, close, expect). The
// whole script is read and checked before its first step runs, so that a fault in a
// later step refuses the script instead of leaving it half done; ReadScript touches no
// file and no document.

#include "platform/psapi/ActionDescriptor.h"

#include <Poco/JSON/Object.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tvrk::host::cli {

// A failure that ends the program with exit status 2 (usage, documents, plug-ins,
// scripts).
class Refusal : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The JSON object a text holds; what names the text in the refusal.
Poco::JSON::Object::Ptr ParseObject(const std::string& text, const std::string& what);
// A member that must be a text or a number when present; the fallback otherwise.
std::string Str(const Poco::JSON::Object::Ptr& o, const char* key, const std::string& fallback = {});
double Num(const Poco::JSON::Object::Ptr& o, const char* key, double fallback);
// Parameters given as descriptor JSON.
psapi::ActionDescriptor ReadParams(const std::string& text, const std::string& what);

// One step as read: its kind and the members its kind reads, each of its type.
struct ScriptStep
{
    std::string what;  // "do"
    std::string label; // "step N (what)", for messages
    std::map<std::string, std::string> texts;
    std::map<std::string, double> numbers;
    double width = 0, height = 0;                  // "size" of a new document
    std::optional<psapi::ActionDescriptor> params; // "params" given in the script

    bool Has(const std::string& key) const { return texts.count(key) || numbers.count(key); }
    std::string Text(const std::string& key, const std::string& fallback = {}) const;
    double Number(const std::string& key, double fallback) const;
};

// The steps of a script text; a Refusal naming the step and the fault when the text is
// no script, a step is no object or is of an unknown kind, a member has the wrong type
// or a value is out of its range.
std::vector<ScriptStep> ReadScript(const std::string& text);

} // namespace tvrk::host::cli
