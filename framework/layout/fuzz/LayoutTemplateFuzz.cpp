// Layout templates come from files: any bytes must parse without reading outside
// the text, and the tree they give must survive copying and every query.
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "libs/utilities/CNewDataController.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CNewDataController controller;
    CLayout layout(&controller, nullptr);
    layout.ParseTemplate(std::string(reinterpret_cast<const char*>(data), size), nullptr);
    CLayout copy(layout, nullptr);
    LayoutBounds bounds;
    copy.GetBounds(bounds, true, 3, 2, 1.0);
    CLayoutBody* body = copy.GetBody();
    for (int32_t i = 0; i < body->GetChildCount(); ++i) {
        LayoutChildInfo info;
        body->GetChildInfo(i, info, nullptr);
        LayoutChildValue value;
        body->GetChildValue(i, value);
        body->SetChildValue(i, value);
    }
    // -1 for a text past 32 bits: nothing to export then.
    std::string text(static_cast<size_t>(std::max(body->GetTextLength(), 0)), '\0');
    body->ExportText(reinterpret_cast<uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    body->ImportText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    copy.SetScale(2.0);
    copy.SetScale(1.0);
    return 0;
}
