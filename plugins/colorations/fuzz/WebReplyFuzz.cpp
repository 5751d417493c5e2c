// Any bytes as a web-service reply: read as a GET reply, as a POST reply and as a
// key:value text. A refused reply leaves the set as it was; an accepted one leaves a set
// that can be written out again.
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/NXML.h"
#include "plugins/colorations/web/WebService.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

NColorations* Fresh()
{
    auto* set = new NColorations();
    auto* coloration = new NColoration(0, nullptr);
    coloration->SetString("Name", NString("kept"));
    set->AddColoration(coloration, false);
    return set;
}

void CheckKept(const NColorations& set)
{
    NString name;
    if (set.GetColorationCount() != 1 || !set.GetColorationAt(0)->GetString("Name", name) ||
        name.GetUtf8() != "kept")
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string body(reinterpret_cast<const char*>(data), size);
    {
        NColorations* set = Fresh();
        uint32_t hash = 0;
        NXML libraries;
        NDictionary<NString> values;
        WebReplyTargets targets{set, &hash, &libraries, &values};
        NString message;
        const int16_t status = InterpretGetReply(body, targets, message);
        if (status != 0)
            CheckKept(*set);
        if (message.GetUtf8().size() > kWebMessageMaxBytes)
            std::abort();
        NXML out;
        set->WriteXMLDocument(out, NColorations::kSaveAll, 0);
        delete set;
    }
    {
        NColorations* set = Fresh();
        NString message;
        if (InterpretPostReply(body, set, message) != 0)
            CheckKept(*set);
        delete set;
    }
    NDictionary<NString> values;
    if (!values.ParseText(NString(body, NString::kEncodingUTF8)))
        std::abort();
    return 0;
}
