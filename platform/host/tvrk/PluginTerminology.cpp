/*
 * Turns a plug-in's terminology JSON into two lookup tables and checks an event's parameters
 * against them. Read walks suites, then their events and enumerations, and merges all suites into
 * the same tables, so a parameter may use an enumeration declared in another suite. Check joins
 * the two: the event's class and id give its parameters, and a parameter's type is the id of its
 * enumeration. Codes are held as 32-bit numbers, with 0 standing for one that could not be read.
 */
#include "platform/host/tvrk/PluginTerminology.h"

#include "platform/psapi/PSCodes.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

namespace tvrk::host::cli {

namespace {

using Poco::JSON::Array;
using Poco::JSON::Object;

// A four-character code written as its four characters; 0 for anything else.
uint32_t Code(const Object::Ptr& o, const char* key)
{
    if (!o || !o->has(key) || !o->get(key).isString())
        return 0;
    const std::string text = o->getValue<std::string>(key);
    if (text.size() != 4)
        return 0;
    uint32_t code = 0;
    // The first character ends in the highest byte: "Writ" becomes 0x57726974. Taking the bytes as
    // unsigned keeps one above 0x7F from sign-extending over those already shifted in.
    for (unsigned char c : text)
        code = (code << 8) | c;
    return code;
}

std::string CodeText(uint32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((code >> shift) & 0xFF);
        text += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return text;
}

// A null result stands for a missing list or one of another type; the loops in Read test for it
// first and then make no pass.
Array::Ptr List(const Object::Ptr& o, const char* key)
{
    if (!o || !o->isArray(key))
        return nullptr;
    return o->getArray(key);
}

} // namespace

PluginTerminology PluginTerminology::Read(const std::string& text)
{
    PluginTerminology t;
    if (text.size() > kMostBytes)
        return t;
    try {
        Poco::JSON::Parser parser;
        const Object::Ptr root = parser.parse(text).extract<Object::Ptr>();
        const Array::Ptr suites = List(root, "suites");
        for (size_t s = 0; suites && s < suites->size(); ++s) {
            const Object::Ptr suite = suites->getObject(unsigned(s));
            const Array::Ptr events = List(suite, "events");
            for (size_t e = 0; events && e < events->size(); ++e) {
                const Object::Ptr event = events->getObject(unsigned(e));
                const Array::Ptr parameters = List(event, "parameters");
                // The entry is made even when no parameter follows, and an event met again adds to
                // the same list.
                auto& list = t.m_events[{Code(event, "class"), Code(event, "id")}];
                for (size_t p = 0; parameters && p < parameters->size(); ++p) {
                    const Object::Ptr parameter = parameters->getObject(unsigned(p));
                    if (!parameter)
                        continue;
                    Parameter entry;
                    entry.key = Code(parameter, "key");
                    entry.type = Code(parameter, "type");
                    if (parameter->has("name") && parameter->get("name").isString())
                        entry.name = parameter->getValue<std::string>("name");
                    // Without a readable key Check could not look the parameter up; an unreadable
                    // type is kept as 0.
                    if (entry.key != 0)
                        list.push_back(entry);
                }
            }
            const Array::Ptr enumerations = List(suite, "enumerations");
            for (size_t n = 0; enumerations && n < enumerations->size(); ++n) {
                const Object::Ptr enumeration = enumerations->getObject(unsigned(n));
                const Array::Ptr values = List(enumeration, "values");
                auto& set = t.m_enumerations[Code(enumeration, "id")];
                for (size_t v = 0; values && v < values->size(); ++v)
                    set.insert(Code(values->getObject(unsigned(v)), "id"));
            }
        }
    } catch (const std::exception&) {
        // One malformed part discards everything gathered so far, not just its own suite.
        return {};
    }
    // Enumerations without a readable id were gathered under 0, where Check would match them to
    // parameters whose type is also 0.
    t.m_enumerations.erase(0);
    return t;
}

std::vector<std::string> PluginTerminology::Check(uint32_t eventClass, uint32_t eventId,
                                                  const psapi::ActionDescriptor& parameters) const
{
    std::vector<std::string> warnings;
    const auto event = m_events.find({eventClass, eventId});
    if (event == m_events.end())
        return warnings;
    for (const Parameter& p : event->second) {
        const auto enumeration = m_enumerations.find(p.type);
        const psapi::ActionValue* v = parameters.Find(p.key);
        // Only parameters that are both given and of an enumerated type are judged; a missing one
        // brings no warning.
        if (enumeration == m_enumerations.end() || !v)
            continue;
        const std::string what =
            "parameter '" + CodeText(p.key) + "'" + (p.name.empty() ? "" : " (" + p.name + ")");
        std::string allowed;
        // The set lists the values in ascending code order, not as declared.
        for (uint32_t value : enumeration->second)
            allowed += (allowed.empty() ? "" : ", ") + CodeText(value);
        if (v->type != psapi::kTypeEnumerated)
            warnings.push_back(what + " is an enumeration '" + CodeText(p.type) + "' (" + allowed +
                               "), not a '" + CodeText(v->type) + "' value");
        else if (!enumeration->second.count(v->enumValue))
            warnings.push_back(what + " holds '" + CodeText(v->enumValue) +
                               "', which the plug-in does not declare (" + allowed + ")");
    }
    return warnings;
}

} // namespace tvrk::host::cli
