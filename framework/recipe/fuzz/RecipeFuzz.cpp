// Recipe files (".cfg") come from users and from other studios: reading any text must
// give a recipe or a status without reading past the text, and a recipe that read must
// separate pixels (its formulas evaluated by the expression parser) without leaving
// the separator. The first byte says which way the text is read: as the base recipe,
// or as the extra parameters over a small base.
#include "framework/recipe/CChromux.h"
#include "framework/recipe/CChromuxIF.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    const bool extra = data[0] & 1;
    // A copy of exactly the text's bytes, so that a read past them is seen.
    const std::vector<char> text(data + 1, data + size);
    const char* bytes = text.empty() ? "" : text.data();
    const auto length = static_cast<int32_t>(text.size());
    auto recipe = std::make_unique<CChromux>();
    if (extra) {
        static const char kBase[] = "#_L=50;\r\nCHANNELS=4;BLACKMASK=3;HUEMASK00=350,359,1,10;"
                                    "COLOR_SUBST01=20,10,60,80,Y,_L/2;";
        if (recipe->Parse(kBase, sizeof kBase - 1) != 0)
            std::abort();
    }
    if (recipe->Parse(bytes, length) != 0)
        return 0;
    CChromuxIF separator;
    separator.SetRecipe(recipe.get());
    const int32_t channels = separator.GetComputedChannels();
    if (channels < 0 || channels > 16)
        std::abort();
    const uint16_t in[] = {65535, 0,     0,     0, 65535, 0, 0,     0,     65535,
                           32768, 32768, 32768, 0, 0,     0, 65535, 65535, 65535};
    std::vector<uint16_t> out(static_cast<size_t>(channels) * 6 + 1, 0xABCD);
    uint32_t processed = 0;
    (void)separator.SeparatePixels(in, out.data(), 6, 6, processed, nullptr, nullptr);
    if (out.back() != 0xABCD)
        std::abort(); // a pixel wrote past its channels
    return 0;
}
