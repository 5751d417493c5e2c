#pragma once
// Identifiers of texts (string IDs) and back. Texts that name one of the host's own
// four-character codes (ruler units, events) map to that code; every other text gets
// an identifier of its own, the same for the same text for the life of the process.
// The texts the host itself answers with ("layerSection", "targetLayers", ...) are
// numbered first, in a fixed order, so their identifiers are the same in every run.
// Identifiers of texts are below 0x01000000, where no printable four-character code lies.

#include "platform/psapi/PSTypes.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tvrk::host {

class StringIds
{
public:
    StringIds();
    DescriptorTypeID ToId(const std::string& text);
    // The text of an identifier; std::nullopt for an identifier no text has.
    std::optional<std::string> ToText(DescriptorTypeID id) const;
    // The identifier of a text, without registering it (0 when it has none yet).
    DescriptorTypeID Find(const std::string& text) const;

private:
    std::map<std::string, DescriptorTypeID> m_ids;
    std::map<DescriptorTypeID, std::string> m_texts;
    DescriptorTypeID m_next = 0x00010000;
};

// Identifier of one of the host's fixed texts: the same in every process, usable before
// a host exists.
DescriptorTypeID StringId(const char* text);

} // namespace tvrk::host
