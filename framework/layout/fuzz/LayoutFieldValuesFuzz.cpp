// Field value records come back from files the user picks: any bytes must be read
// without going outside them, and a record that is refused must leave the fields alone.
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/LayoutFieldValues.h"
#include "libs/utilities/CNewDataController.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CNewDataController controller;
    static const std::unique_ptr<CLayout> layout = [] {
        auto l = std::make_unique<CLayout>(&controller, nullptr);
        l->ParseTemplate("<BODY <FIELD NAME=\"Client\" TYPE=\"19\"><FIELD NAME=\"Code\" TYPE=\"19\" "
                         "MAXLENGTH=\"4\"><REPEAT COUNT=\"2\" <FIELD NAME=\"Note\" TYPE=\"19\">>>",
                         nullptr);
        return l;
    }();
    auto* first = static_cast<CLayoutFieldItem*>(layout->GetBody()->GetChild(0));
    first->SetText("mark");
    // An exact-size copy, so a read past the end is caught.
    auto bytes = std::make_unique<uint8_t[]>(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = data[i];
    if (ReadLayoutFieldValues(*layout, bytes.get(), size) != 0 && first->GetTextUTF8() != "mark")
        std::abort();
    return 0;
}
