// Any bytes as a card template (and as the keys of one envelope): spans, keywords,
// attributes and paths come from the input; loading must never read outside the text
// and keeps what it could load.
#include "plugins/colorations/cards/CCard.h"
#include "plugins/colorations/cards/CLayoutEnvelopItem.h"

#include "libs/utilities/CNewDataController.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CNewDataController memory;
    CCard card(&memory, nullptr);
    (void)card.LoadTemplateText(text, "/nonexistent");
    (void)card.GetWidth(1.0);
    (void)card.GetHeight(1.0);
    (void)card.FindItemAt(10, 10, 72.0);
    for (const auto& envelope : card.GetEnvelopeItems()) {
        int32_t rows = 0, columns = 0;
        envelope->GetGrid(rows, columns);
    }
    CLayoutEnvelopItem envelope(&memory, nullptr);
    std::string keys = text;
    (void)envelope.Parse(keys.data(), static_cast<int32_t>(keys.size()), nullptr);
    return 0;
}
