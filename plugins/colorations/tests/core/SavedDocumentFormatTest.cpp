// The format a made document is saved in, at and past the ordinary format's largest side.
#include "plugins/colorations/core/SavedDocumentFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(SavedDocumentFormat, LargeDocumentFormatOnlyPastTheLargestSide)
{
    struct Case
    {
        int32_t width, height;
        const char* extension;
    };
    const Case cases[] = {
        {1, 1, "psd"},         {30000, 30000, "psd"}, {30001, 1, "psb"},       {1, 30001, "psb"},
        {40000, 20000, "psb"}, {20000, 40000, "psb"}, {300000, 300000, "psb"}, {0, 0, "psd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(std::string(SavedDocumentExtension(c.width, c.height)), c.extension);
        EXPECT_EQ(SavedAsLargeDocument(c.width, c.height), std::string(c.extension) == "psb");
    }
}

// A run may lower the limit (so that a test's page stays small); the rule stays the same.
TEST(SavedDocumentFormat, GivenLimitMovesTheSwitch)
{
    EXPECT_STREQ(SavedDocumentExtension(300, 200, 300), "psd");
    EXPECT_STREQ(SavedDocumentExtension(301, 200, 300), "psb");
    EXPECT_STREQ(SavedDocumentExtension(200, 301, 300), "psb");
}

} // namespace
