// The elements a container's child tags make. Kept apart from the container so that
// the container's file includes no element class: the classes include the container
// (a REPEAT is one), and a container that made them itself would close a loop.
#include "framework/layout/CLayoutContainer.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/CLayoutFilterRectItem.h"
#include "framework/layout/CLayoutGradientItem.h"
#include "framework/layout/CLayoutImageItem.h"
#include "framework/layout/CLayoutItem.h"
#include "framework/layout/CLayoutRepeat.h"
#include "framework/layout/CLayoutTextItem.h"
#include "libs/geometric/TextScanners.h"
#include "libs/utilities/NPath.h"

#include <utility>

namespace {

enum class ChildTag { None, Repeat, Item, Text, Field, FilterRect, FilterColor, Gradient, Image };

// The first of the keywords that occurs anywhere in the tag text, in this order.
ChildTag ClassifyChild(const char* text, int length)
{
    static const std::pair<const char*, ChildTag> kTags[] = {
        {"REPEAT", ChildTag::Repeat},
        {"ITEM", ChildTag::Item},
        {"TEXT", ChildTag::Text},
        {"FIELD", ChildTag::Field},
        {"FILTERRECT", ChildTag::FilterRect},
        {"FILTERCOLOR", ChildTag::FilterColor},
        {"GRADIENT", ChildTag::Gradient},
        {"IMAGE", ChildTag::Image},
    };
    for (const auto& [keyword, tag] : kTags) {
        int at = 0;
        if (FindKeyInText(keyword, text, length, &at))
            return tag;
    }
    return ChildTag::None;
}

} // namespace

std::unique_ptr<CLayoutElement> MakeLayoutChild(CMemoryController* controller, CLayoutContainer* parent,
                                                const char* tagText, int tagLength, const NPath& folder)
{
    switch (ClassifyChild(tagText, tagLength)) {
    case ChildTag::Repeat:
        return std::make_unique<CLayoutRepeat>(controller, parent);
    case ChildTag::Item:
        return std::make_unique<CLayoutItem>(controller, parent);
    case ChildTag::Text:
        return std::make_unique<CLayoutTextItem>(controller, parent);
    case ChildTag::Field:
        return std::make_unique<CLayoutFieldItem>(controller, parent);
    case ChildTag::FilterColor:
        return std::make_unique<CLayoutFilterColorItem>(controller, parent, &folder);
    case ChildTag::FilterRect:
        // A template names the item's place and scaling; its owner binds the chain.
        return std::make_unique<CLayoutFilterRectItem>(controller, parent);
    case ChildTag::Gradient:
        return std::make_unique<CLayoutGradientItem>(controller, parent);
    case ChildTag::Image:
        return std::make_unique<CLayoutImageItem>(controller, parent, &folder);
    default:
        return nullptr;
    }
}
