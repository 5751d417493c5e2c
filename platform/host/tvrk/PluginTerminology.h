#pragma once
// What a plug-in declares about its event's parameters in its terminology resource: the
// key of each parameter, its type, and the values of each enumeration. tvrk compares the
// parameters it is given against it and warns about an enumerated parameter holding a
// value the plug-in does not declare (the plug-in itself decides what it makes of it).

#include "platform/psapi/ActionDescriptor.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tvrk::host::cli {

class PluginTerminology
{
public:
    // The terminology text of a module (at most kMostBytes); a text that does not read
    // gives an empty terminology, which checks nothing.
    static PluginTerminology Read(const std::string& text);
    static constexpr size_t kMostBytes = 1 << 20;

    // One line per parameter of the event (class, id) whose value the terminology
    // does not allow: an enumerated parameter holding another type or an undeclared
    // value.
    std::vector<std::string> Check(uint32_t eventClass, uint32_t eventId,
                                   const psapi::ActionDescriptor& parameters) const;

    bool Empty() const { return m_events.empty(); }

private:
    struct Parameter
    {
        std::string name;
        uint32_t key = 0;
        uint32_t type = 0;
    };
    std::map<std::pair<uint32_t, uint32_t>, std::vector<Parameter>> m_events;
    std::map<uint32_t, std::set<uint32_t>> m_enumerations;
};

} // namespace tvrk::host::cli
