// REPEAT: templates apart from the instances, counts, arrangement, cell steps,
// numbered data names and captions, the instance bound and copies.
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutRepeat.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

namespace {

// Parses small BODY templates around REPEAT tags and checks the instances they build, the way
// later SetCount calls rebuild them, and the element limit they share. Children run instance by
// instance, so the copy of template t in instance i is child i * GetTemplateCount() + t.
// ParseRepeat returns a pointer into m_layout, and the next parse replaces that layout, so a test
// must finish with one REPEAT before it parses another.
class LayoutRepeat : public ::testing::Test
{
protected:
    // Takes a complete REPEAT tag and closes the BODY around it. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value, so callers test the pointer
    // themselves.
    CLayoutRepeat* ParseRepeat(const std::string& repeat)
    {
        m_layout = std::make_unique<CLayout>(&controller, nullptr);
        EXPECT_EQ(m_layout->ParseTemplate("<BODY " + repeat + ">", nullptr), 0);
        EXPECT_EQ(m_layout->GetBody()->GetChildCount(), 1);
        auto* r = dynamic_cast<CLayoutRepeat*>(m_layout->GetBody()->GetChild(0));
        EXPECT_NE(r, nullptr);
        return r;
    }
    // Declared before m_layout and so destroyed after it, since the layout is built with this
    // address.
    CNewDataController controller;
    std::unique_ptr<CLayout> m_layout;
};

} // namespace

TEST_F(LayoutRepeat, CountBuildsOneCopyOfEachTemplatePerInstance)
{
    CLayoutRepeat* r = ParseRepeat("<REPEAT COUNT=\"3\" <TEXT STRING=\"a\"><FIELD NAME=\"b\">>");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetTemplateCount(), 2);
    EXPECT_EQ(r->GetChildCount(), 6);
    EXPECT_EQ(r->GetCount(), 3);
    // Child 1 is the FIELD of the first instance. Its changed text marks it: a rebuilt element
    // could land at the same address, but it would not hold "kept".
    static_cast<CLayoutFieldItem*>(r->GetChild(1))->SetCString("kept");
    const CLayoutElement* before = r->GetChild(1);
    EXPECT_EQ(r->SetCount(3), 0);
    EXPECT_EQ(r->GetChild(1), before) << "the same count changes nothing";
    EXPECT_EQ(static_cast<CLayoutFieldItem*>(r->GetChild(1))->GetTextUTF8(), "kept");
    EXPECT_EQ(r->SetCount(0), 0);
    EXPECT_EQ(r->GetChildCount(), 0);
    // A negative count is accepted like 0 and builds nothing.
    EXPECT_EQ(r->SetCount(-4), 0);
    EXPECT_EQ(r->GetChildCount(), 0);

    // Built without parsing, this REPEAT has no templates; asking for five instances still returns
    // 0.
    CLayoutRepeat empty(&controller, nullptr);
    EXPECT_EQ(empty.SetCount(5), 0);
    EXPECT_EQ(empty.GetCount(), 0) << "no templates, no instances";
}

TEST_F(LayoutRepeat, ArrangementKeys)
{
    // Only a lone H, in either case, gives 1. "HV" shows that the first letter does not decide,
    // and an empty or unknown value gives 2, the vertical arrangement.
    const struct
    {
        const char* value;
        uint8_t arrangement;
    } cases[] = {{"V", 2}, {"h", 1}, {"H", 1}, {"v", 2}, {"X", 2}, {"", 2}, {"HV", 2}};
    for (const auto& c : cases) {
        CLayoutRepeat* r = ParseRepeat(std::string("<REPEAT ARRANGE=\"") + c.value + "\" <TEXT>>");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->GetArrangement(), c.arrangement) << c.value;
    }
}

TEST_F(LayoutRepeat, ParseTimeInstancesStackThenLaterCountsFollowTheArrangement)
{
    // ARRANGE is written first, yet the two instances are placed while the arrangement is still
    // vertical: the second has top 2 + 20 = 22 and keeps left 1.
    CLayoutRepeat* r = ParseRepeat("<REPEAT ARRANGE=\"H\" COUNT=\"2\" WIDTH=\"30\" HEIGHT=\"20\" "
                                   "<TEXT TOP=\"2\" LEFT=\"1\" WIDTH=\"10\" HEIGHT=\"5\">>");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetArrangement(), 1);
    ASSERT_EQ(r->GetChildCount(), 2);
    EXPECT_EQ(r->GetChild(1)->GetTop(1), 22) << "COUNT applies before ARRANGE";
    EXPECT_EQ(r->GetChild(1)->GetLeft(1), 1);
    // A changed count places the earlier instances anew as well: the lefts become 1, 31 and 61,
    // and the second instance returns from top 22 to 2.
    r->SetCount(3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r->GetChild(i)->GetLeft(1), 1 + 30 * i);
        EXPECT_EQ(r->GetChild(i)->GetTop(1), 2);
    }
}

TEST_F(LayoutRepeat, VerticalStepsByTheCellHeight)
{
    // The step is the REPEAT's own HEIGHT of 20, not the text's 5, so the tops are 2, 22 and 42.
    CLayoutRepeat* r = ParseRepeat("<REPEAT HEIGHT=\"20\" COUNT=\"3\" <TEXT TOP=\"2\" HEIGHT=\"5\">>");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->GetChildCount(), 3);
    EXPECT_EQ(r->GetChild(0)->GetTop(1), 2);
    EXPECT_EQ(r->GetChild(1)->GetTop(1), 22);
    EXPECT_EQ(r->GetChild(2)->GetTop(1), 42);
    // Without WIDTH and HEIGHT the cell is measured from its origin to the template's far edges: 4
    // + 6 high and 3 + 7 wide.
    CLayoutRepeat* automatic = ParseRepeat("<REPEAT <TEXT TOP=\"4\" HEIGHT=\"6\" LEFT=\"3\" WIDTH=\"7\">>");
    EXPECT_EQ(automatic->GetCellHeight(1), 10) << "the farthest template edge";
    EXPECT_EQ(automatic->GetCellWidth(1), 10);
}

TEST_F(LayoutRepeat, InstancesGetNumberedNamesAndCaptions)
{
    // Three templates make instance i the children 3i, 3i + 1 and 3i + 2.
    CLayoutRepeat* r = ParseRepeat("<REPEAT NAME=\"Clr\" COUNT=\"3\" <FIELD NAME=\"Hex\" CAPTION=\"Tono\">"
                                   "<ITEM LEFT=\"5\"><FIELD NAME=\"Code\">>");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->GetChildCount(), 9);
    EXPECT_EQ(r->GetNameUTF8(), "Clr");
    // Child 6 is the FIELD of the third instance. Names count from 0 and captions from 1, hence
    // Clr2_Hex beside "Tono 3".
    auto* hex2 = static_cast<CLayoutFieldItem*>(r->GetChild(6));
    EXPECT_EQ(hex2->GetNameUTF8(), "Clr2_Hex");
    EXPECT_EQ(hex2->GetCaptionUTF8(), "Tono 3");
    EXPECT_EQ(r->GetChild(7)->GetKind(), kLayoutKindItem);
    EXPECT_EQ(r->GetChild(7)->GetLeft(1), 5) << "an ITEM is only shifted (vertically here)";
    auto* code0 = static_cast<CLayoutFieldItem*>(r->GetChild(2));
    EXPECT_EQ(code0->GetNameUTF8(), "Clr0_Code");
    EXPECT_EQ(code0->GetCaptionUTF8(), " 1");
    EXPECT_TRUE(code0->IsCaptionShown()) << "a template without caption shows \" 1\"";
    // Instances are numbered from the plain template name; a numbered template would pile up
    // prefixes at the next count.
    auto* templ = static_cast<CLayoutFieldItem*>(r->GetTemplate(0));
    EXPECT_EQ(templ->GetNameUTF8(), "Hex") << "templates keep their names";
}

TEST_F(LayoutRepeat, HostileCountsAreBounded)
{
    CLayoutRepeat* r = ParseRepeat("<REPEAT COUNT=\"2000000000\" <TEXT><TEXT><TEXT>>");
    ASSERT_TRUE(r);
    // The integer division keeps whole instances only: a bound of 65536, for example, would give
    // 21845 instances and 65535 elements.
    EXPECT_EQ(r->GetChildCount(), kLayoutMaxRepeatElements / 3 * 3);
    EXPECT_EQ(r->GetCount(), kLayoutMaxRepeatElements / 3);
    CLayoutRepeat* one = ParseRepeat("<REPEAT <TEXT>>");
    EXPECT_EQ(one->SetCount(kLayoutMaxRepeatElements), 0);
    EXPECT_EQ(one->GetChildCount(), kLayoutMaxRepeatElements) << "last accepted";
    // Clamping still returns 0, so a caller learns the real number from GetCount.
    EXPECT_EQ(one->SetCount(kLayoutMaxRepeatElements + 1), 0);
    EXPECT_EQ(one->GetChildCount(), kLayoutMaxRepeatElements) << "first refused is clamped";

    // Each outer instance brings 1 + 1000 elements, and the inner template's own 1000
    // instances count too: 64 instances fit, 65 do not.
    CLayoutRepeat* nested = ParseRepeat("<REPEAT COUNT=\"1000\" <REPEAT COUNT=\"1000\" <TEXT>>>");
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->GetCount(), 64);
    // The 1 taken off is the outer REPEAT itself. 64 * 1001 + 1000 makes 65064; a 65th instance
    // would make 66065.
    EXPECT_LE(CountLayoutElements(*nested) - 1 + 1000, kLayoutMaxRepeatElements);
}

TEST_F(LayoutRepeat, AllTheRepeatsOfATemplateShareOneBound)
{
    // Many REPEATs cannot multiply the bound: each takes what the others leave, and
    // one that finds nothing left refuses the template.
    std::string many = "<BODY ";
    for (int i = 0; i < 16; ++i)
        many += "<REPEAT COUNT=\"99999\" <TEXT>>";
    m_layout = std::make_unique<CLayout>(&controller, nullptr);
    // The first REPEAT asks for more than the bound and takes all of it, so the second has nothing
    // left and parsing ends with -50.
    EXPECT_EQ(m_layout->ParseTemplate(many + ">", nullptr), -50);
    int64_t held = 0;
    for (int32_t i = 0; i < m_layout->GetBody()->GetChildCount(); ++i)
        held += CountLayoutElements(*m_layout->GetBody()->GetChild(i)) - 1;
    EXPECT_LE(held, kLayoutMaxRepeatElements);

    m_layout = std::make_unique<CLayout>(&controller, nullptr);
    // Here the second REPEAT still finds some room, so it is cut short and parsing succeeds.
    ASSERT_EQ(m_layout->ParseTemplate("<BODY <REPEAT COUNT=\"65000\" <TEXT>><REPEAT COUNT=\"1000\" <TEXT>>>",
                                      nullptr),
              0);
    auto* first = static_cast<CLayoutRepeat*>(m_layout->GetBody()->GetChild(0));
    auto* second = static_cast<CLayoutRepeat*>(m_layout->GetBody()->GetChild(1));
    EXPECT_EQ(first->GetCount(), 65000);
    EXPECT_EQ(second->GetCount(), kLayoutMaxRepeatElements - 65000) << "cut to what is left";
    // A REPEAT's own instances are counted once: setting its count again frees them.
    EXPECT_EQ(first->SetCount(10), 0);
    // The first REPEAT now holds only 10 elements, which leaves room for all 2000.
    EXPECT_EQ(second->SetCount(2000), 0);
    EXPECT_EQ(second->GetCount(), 2000);
    EXPECT_EQ(first->SetCount(65000), 0);
    EXPECT_EQ(first->GetCount(), kLayoutMaxRepeatElements - 2000);
    EXPECT_EQ(second->SetCount(0), 0);
    EXPECT_EQ(first->SetCount(1), 0);
    EXPECT_EQ(first->GetCount(), 1);

    // Nothing left: even one instance more refuses the template.
    m_layout = std::make_unique<CLayout>(&controller, nullptr);
    EXPECT_EQ(
        m_layout->ParseTemplate("<BODY <REPEAT COUNT=\"65536\" <TEXT>><REPEAT COUNT=\"1\" <TEXT>>>", nullptr),
        -50);
}

TEST_F(LayoutRepeat, CopiesCarryTemplatesNameAndArrangement)
{
    CLayoutRepeat* r = ParseRepeat("<REPEAT NAME=\"Ink\" ARRANGE=\"H\" COUNT=\"2\" <FIELD NAME=\"Name\">>");
    ASSERT_TRUE(r);
    // Clone hands over ownership through a raw pointer.
    std::unique_ptr<CLayoutElement> clone(r->Clone(nullptr));
    auto& copy = static_cast<CLayoutRepeat&>(*clone);
    EXPECT_EQ(copy.GetNameUTF8(), "Ink");
    EXPECT_EQ(copy.GetArrangement(), 1);
    EXPECT_EQ(copy.GetChildCount(), 2);
    ASSERT_EQ(copy.GetTemplateCount(), 1);
    // The copy owns its templates and is their parent, so either REPEAT can change or go without
    // touching the other.
    EXPECT_NE(copy.GetTemplate(0), r->GetTemplate(0));
    EXPECT_EQ(copy.GetTemplate(0)->GetParent(), &copy);
    // Two instances were copied; the other two must come from the copy's own template and name.
    copy.SetCount(4);
    EXPECT_EQ(static_cast<CLayoutFieldItem*>(copy.GetChild(3))->GetNameUTF8(), "Ink3_Name");
    copy.Reset();
    EXPECT_EQ(copy.GetTemplateCount(), 0);
    EXPECT_EQ(copy.GetArrangement(), 2);
}
