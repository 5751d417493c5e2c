// A row of the coverage list: the row template parses into its three fields plus the
// thumbnail, and the filler shows an entry's name and figures ("---" before they are
// computed), takes an edited name back and gives the thumbnail the row.
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFilterRectItem.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/inkovar/CChnlViewItem.h"
#include "plugins/inkovar/CInkovarIF.h"
#include "plugins/inkovar/CLayoutFillFromChnlViewList.h"
#include "plugins/inkovar/tests/InkovarTestPlanes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A field's text may start with the three-byte UTF-8 byte order mark; it is taken off so that the
// tests can compare plain text. rfind with position 0 tests the start alone.
std::string Shown(const CLayoutFieldItem& field)
{
    std::string text = field.GetCString();
    return text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
}

// Finds a field of the body by name. The cast skips children of other kinds, such as the
// thumbnail; null when no field matches. The body keeps ownership.
CLayoutFieldItem* FieldNamed(CLayoutBody* body, const char* name)
{
    for (int32_t i = 0; i < body->GetChildCount(); ++i)
        if (auto* field = dynamic_cast<CLayoutFieldItem*>(body->GetChild(i)))
            if (field->GetNameUTF8() == name)
                return field;
    return nullptr;
}

TEST(ChannelRowFill, TemplateFillsNameFiguresAndThumbnail)
{
    // The closing zero belongs to the template's own size.
    EXPECT_EQ(InkovarRowTemplate().back(), '\0');
    CNewDataController controller;
    CLayoutFilterRectItem* thumbnail = nullptr;
    // The thumbnail comes back as a plain pointer into the layout, so it is valid no longer than
    // layout is.
    std::unique_ptr<CLayout> layout = BuildInkovarRowLayout(&controller, &thumbnail);
    ASSERT_TRUE(layout);
    ASSERT_NE(thumbnail, nullptr);
    CLayoutBody* body = layout->GetBody();
    // Three fields and the thumbnail.
    ASSERT_EQ(body->GetChildCount(), 4);
    EXPECT_EQ(thumbnail->GetRateMode(), 3);
    EXPECT_FALSE(thumbnail->GetFillRepeat());
    EXPECT_EQ(thumbnail->GetWidthPixels(72.0, 1.0, 0), 80);
    CLayoutFieldItem* name = FieldNamed(body, "Name");
    CLayoutFieldItem* amount = FieldNamed(body, "AmountOfGray");
    CLayoutFieldItem* coverage = FieldNamed(body, "Coverage");
    ASSERT_TRUE(name && amount && coverage);

    CChnlViewItem cyan, black;
    cyan.SetName("Cyan");
    black.SetName("Black");
    // The row number picks the entry, while the entry's own channel index picks its figures; here
    // both are 1.
    black.SetChannelIndex(1);
    std::vector<CChnlViewItem*> entries = {&cyan, &black};
    CLayoutFillFromChnlViewList filler;
    // The filler is given the vector's address, so the null put into entries further down is seen
    // without setting the source again.
    filler.SetSource(&entries);

    ASSERT_TRUE(filler.FillElement(1, name, false));
    EXPECT_EQ(Shown(*name), "Black");
    ASSERT_TRUE(filler.FillElement(1, amount, false));
    EXPECT_EQ(Shown(*amount), "---") << "no figures yet";

    CInkovarIF counter;
    // The second plane holds 0 and 128, a mean of 64: 100 - 64 x 100 / 255 is 74.902, shown as
    // 74.9. Both samples differ from 255, so the coverage is 100.
    std::vector<uint8_t> planes = {255, 255, 0, 128};
    const TImageRect rect = PlanarRect(planes, 2, 1, 2);
    ASSERT_EQ(counter.Accumulate(rect, rect.Bounds), 0);
    black.SetCoverageStage(&counter);
    ASSERT_TRUE(filler.FillElement(1, amount, false));
    EXPECT_DOUBLE_EQ(amount->GetDouble(), 74.9);
    ASSERT_TRUE(filler.FillElement(1, coverage, false));
    EXPECT_DOUBLE_EQ(coverage->GetDouble(), 100.0);

    name->SetCString("Noir");
    // The last argument turns the direction round: true carries the field's text back into the
    // entry.
    ASSERT_TRUE(filler.FillElement(1, name, true));
    EXPECT_EQ(black.Name(), "Noir");

    ASSERT_TRUE(filler.FillElement(1, thumbnail, false));
    // The thumbnail receives the row number rather than any text.
    EXPECT_EQ(thumbnail->GetDataIndex(), 1);
    EXPECT_FALSE(filler.FillElement(2, name, false)) << "beyond the entries";
    // A null entry, like a filler without a source, is refused with false instead of being
    // dereferenced.
    entries[0] = nullptr;
    EXPECT_FALSE(filler.FillElement(0, name, false));
    CLayoutFillFromChnlViewList empty;
    EXPECT_FALSE(empty.FillElement(0, name, false));
}

} // namespace
