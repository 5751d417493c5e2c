// Job settings and colour-engine configurations are read from print-scheme files and
// from the documents other programs hand over: any bytes must give a record (empty
// when they are no document) without reading past them, and what a record writes
// must read back to an equal record that writes the same document again. The first
// writing may still move text that stands between the parts, and a carriage return
// in element text comes back as a line feed, as with the schemes.
#include "libs/color/NChromuxCfg.h"
#include "libs/color/NJobSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

template <class Record> std::string Written(const Record& record)
{
    return record.GetXML().ToString(0);
}

template <class Record, class Same> void RoundTrip(const Record& record, Same same)
{
    const std::string saved = Written(record);
    const Record again(saved.data(), static_cast<uint32_t>(saved.size()));
    if (saved.find('\r') == std::string::npos && !same(again, record))
        __builtin_trap();
    const std::string savedAgain = Written(again);
    const Record third(savedAgain.data(), static_cast<uint32_t>(savedAgain.size()));
    if (!same(third, again) || Written(third) != savedAgain)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // A copy of exactly the input's bytes, so that a read past them is seen.
    const std::vector<char> text(data, data + size);

    const NJobSettings settings(text.data(), static_cast<uint32_t>(size));
    const NProcessingOptions& options = settings.GetProcessingOptions();
    for (size_t i = 0; i < options.GetDictionary().GetCount(); ++i) {
        NString key;
        NString value;
        bool flag = false;
        options.GetDictionary().GetAt(i, key, value);
        (void)options.GetBool(key, flag);
    }
    for (int i = 0; i < settings.GetWorkingPaths().GetCount(); ++i)
        (void)settings.GetWorkingPaths().GetCopyAt(i);
    (void)settings.ChecksumOfContent();
    RoundTrip(settings, [](const NJobSettings& a, const NJobSettings& b) { return a == b; });

    const NChromuxCfg engine(text.data(), static_cast<uint32_t>(size));
    (void)engine.GetInputColorspace();
    (void)engine.ChecksumOfContent();
    RoundTrip(engine, [](const NChromuxCfg& a, const NChromuxCfg& b) {
        return a.IsEqual(b) && a.GetInputColorspace() == b.GetInputColorspace();
    });
    return 0;
}
