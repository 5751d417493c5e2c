/*
 * Turns the JSON text of a script into a list of checked steps and carries none of them out.
 * ReadScript parses the text and hands each object of "steps", in order, to ReadStep, which finds
 * the row of its kind in kKinds, copies the members that row lists and then checks sizes, ranges
 * and allowed values. The helpers word a fault as a Refusal without knowing the step; ReadScript
 * catches it and puts the step's number in front. Nothing is kept between calls.
 */
#include "platform/host/tvrk/TvrkScript.h"

#include "platform/psapi/DescriptorJson.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Parser.h>

#include <sstream>

namespace tvrk::host::cli {

using Poco::JSON::Array;
using Poco::JSON::Object;

Object::Ptr ParseObject(const std::string& text, const std::string& what)
{
    try {
        Poco::JSON::Parser parser;
        Poco::Dynamic::Var v = parser.parse(text);
        Object::Ptr o = v.extract<Object::Ptr>();
        if (!o)
            throw Refusal(what + " is not a JSON object");
        return o;
    } catch (const Refusal&) {
        // Refusal is itself a std::exception, so without this clause the handler below would wrap
        // its finished message a second time.
        throw;
    } catch (const std::exception& e) {
        throw Refusal(what + " is not JSON: " + e.what());
    }
}

std::string Str(const Object::Ptr& o, const char* key, const std::string& fallback)
{
    // Only an absent key gets the fallback; a key that is present with another type, null
    // included, is refused.
    if (!o->has(key))
        return fallback;
    const auto v = o->get(key);
    if (!v.isString())
        throw Refusal(std::string("\"") + key + "\" is not a text");
    return v.toString();
}

double Num(const Object::Ptr& o, const char* key, double fallback)
{
    if (!o->has(key))
        return fallback;
    const auto v = o->get(key);
    if (!v.isNumeric())
        throw Refusal(std::string("\"") + key + "\" is not a number");
    return v.convert<double>();
}

psapi::ActionDescriptor ReadParams(const std::string& text, const std::string& what)
{
    psapi::ActionDescriptor d;
    std::string error;
    // The descriptor reader takes text and reports by its return value; its message is turned into
    // a Refusal here, after the name of the source.
    if (!psapi::DescriptorFromJson(text, d, &error))
        throw Refusal(what + ": " + error);
    return d;
}

std::string ScriptStep::Text(const std::string& key, const std::string& fallback) const
{
    const auto it = texts.find(key);
    return it == texts.end() ? fallback : it->second;
}

double ScriptStep::Number(const std::string& key, double fallback) const
{
    const auto it = numbers.find(key);
    return it == numbers.end() ? fallback : it->second;
}

namespace {

// What one kind of step may hold besides "do": the keys read as texts and those read as numbers.
// "size" and "params" are neither, so ReadStep reads them by itself.
struct StepKind
{
    const char* what;
    std::vector<const char*> texts;
    std::vector<const char*> numbers;
};

// A new kind needs a row here and its name in the "unknown step" message of ReadStep. A member
// that its row does not list is left unread, without a refusal.
const StepKind kKinds[] = {
    {"open", {"path", "as"}, {}},
    {"new", {"as", "mode", "fill", "title"}, {"depth", "res"}},
    {"select", {"doc"}, {}},
    {"run", {"doc", "layer", "paramsFile", "plugin", "event", "unique", "result"}, {"dialog", "expect"}},
    {"play", {"doc", "layer", "paramsFile", "event", "result"}, {"dialog", "expect"}},
    {"info", {"doc"}, {}},
    {"save", {"doc", "path"}, {}},
    {"close", {"doc"}, {}},
    {"expect",
     {"doc", "mode"},
     {"width", "height", "depth", "resolution", "layers", "channels", "guides", "documents"}},
};

void ReadStep(const Object::Ptr& o, ScriptStep& step)
{
    const StepKind* kind = nullptr;
    for (const StepKind& k : kKinds)
        if (step.what == k.what)
            kind = &k;
    // A step without "do" ends here too: its kind is the empty text, which matches no row.
    if (kind == nullptr)
        throw Refusal("unknown step \"" + step.what +
                      "\" (open, new, run, play, select, info, save, close, expect)");
    // Only keys that are present get an entry, so that Has, and the fallbacks of Text and Number,
    // can tell a missing member from a given one. The checks below read these maps and must come
    // after both loops.
    for (const char* key : kind->texts)
        if (o->has(key))
            step.texts[key] = Str(o, key);
    for (const char* key : kind->numbers)
        if (o->has(key))
            step.numbers[key] = Num(o, key, 0);

    if (step.what == "new") {
        // getArray gives null when "size" is missing or is no array, so both cases meet the same
        // refusal as a wrong count.
        Array::Ptr size = o->getArray("size");
        if (!size || size->size() != 2 || !size->get(0).isNumeric() || !size->get(1).isNumeric())
            throw Refusal("\"size\" is [width, height]");
        step.width = size->get(0).convert<double>();
        step.height = size->get(1).convert<double>();
        // Written as a negated range so that a NaN, which fails every comparison, is refused as
        // well. 1 and 300000 pass, 0 and 300001 do not.
        if (!(step.width >= 1 && step.width <= 300000 && step.height >= 1 && step.height <= 300000))
            throw Refusal("a side runs from 1 to 300000 pixels");
        const double depth = step.Number("depth", 8), res = step.Number("res", 72);
        if (!(depth >= 1 && depth <= 32) || !(res > 0 && res <= 100000))
            throw Refusal("depth or resolution out of range");
    }
    if (step.what == "run" || step.what == "play") {
        const double dialog = step.Number("dialog", 2);
        // Compared as doubles, so 1.5 is refused rather than cut to 1; a missing "dialog" counts
        // as 2 and passes.
        if (dialog != 0 && dialog != 1 && dialog != 2)
            throw Refusal("\"dialog\" is 0, 1 or 2");
        if (o->has("params")) {
            Object::Ptr p = o->getObject("params");
            if (!p)
                throw Refusal("\"params\" is not a descriptor object");
            // ReadParams wants text, so the parsed object is written out as JSON again.
            std::ostringstream s;
            p->stringify(s);
            step.params = ReadParams(s.str(), "\"params\"");
        }
    }
    if (step.what == "run") {
        // As on the command line: one plug-in named one way (with none, the event code
        // would be read from past the end of an empty text).
        const std::string plugin = step.Text("plugin"), event = step.Text("event"),
                          unique = step.Text("unique");
        // Counts the members that are not empty: "plugin" with "event" makes 2 and none makes 0,
        // both refused. An empty text counts as not given.
        if (int(!plugin.empty()) + int(!event.empty()) + int(!unique.empty()) != 1)
            throw Refusal("\"run\" wants exactly one of \"plugin\", \"event\" and \"unique\"");
        if (!event.empty() && event.size() != 4)
            throw Refusal("\"event\" is a four-character code");
    }
}

} // namespace

std::vector<ScriptStep> ReadScript(const std::string& text)
{
    Object::Ptr root = ParseObject(text, "the script");
    Array::Ptr steps = root->getArray("steps");
    if (!steps)
        throw Refusal("the script has no \"steps\" list");
    // The first fault throws, so a caller gets either every step or none.
    std::vector<ScriptStep> result;
    for (size_t i = 0; i < steps->size(); ++i) {
        Object::Ptr o = steps->getObject(unsigned(i));
        if (!o)
            throw Refusal("step " + std::to_string(i + 1) + " is not an object");
        ScriptStep step;
        // Has its own handler because the label needs the kind, which is not known until "do" is
        // read; until then a message can give the number alone.
        try {
            step.what = Str(o, "do");
        } catch (const Refusal& e) {
            throw Refusal("step " + std::to_string(i + 1) + ": " + e.what());
        }
        // Counted from 1 for the reader: index 0 with "open" gives "step 1 (open)".
        step.label = "step " + std::to_string(i + 1) + " (" + step.what + ")";
        try {
            ReadStep(o, step);
        } catch (const Refusal& e) {
            throw Refusal(step.label + ": " + e.what());
        }
        result.push_back(std::move(step));
    }
    return result;
}

} // namespace tvrk::host::cli
