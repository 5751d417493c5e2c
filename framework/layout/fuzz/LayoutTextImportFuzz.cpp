// Exported texts come back from files: any bytes must import without reading
// outside them, into plain children and the instances of a REPEAT alike.
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "libs/utilities/CNewDataController.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CNewDataController controller;
    static const std::unique_ptr<CLayout> layout = [] {
        auto l = std::make_unique<CLayout>(&controller, nullptr);
        l->ParseTemplate(
            "<BODY SEPARATORCHAR=\"59\" <TEXT MAXLENGTH=\"4\" FILLCHAR=\"46\"><REPEAT COUNT=\"2\" "
            "<FIELD NAME=\"n\" TYPE=\"8\">><FIELD NAME=\"d\" TYPE=\"16\"><TEXT>>",
            nullptr);
        return l;
    }();
    // An exact-size copy, so a read past the end is caught.
    auto bytes = std::make_unique<uint8_t[]>(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = data[i];
    layout->GetBody()->ImportText(bytes.get(), static_cast<int32_t>(size));
    return 0;
}
