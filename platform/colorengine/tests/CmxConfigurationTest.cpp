/*
 * Checks the configuration reader from text in memory, apart from the last test, which goes
 * through Load. Accepted texts are compared field by field. Refused ones are tables of small
 * changes to a good text, each with a piece of the message it must produce, so that a refusal for
 * some other reason also fails.
 */
#include "platform/colorengine/CmxConfiguration.h"

#include <gtest/gtest.h>

#include <string>

namespace tvrk::colorengine {
namespace {

const char* const kComplete = "version = 1\n"
                              "input.space = RGB\n"
                              "input.bits = 8\n"
                              "output.profile = @EuroscaleCoated\n"
                              "output.bits = 16\n";

// Takes the same two steps for every text: split into entries, then check them. The folder "/cfg"
// only serves to resolve relative paths, so it need not exist.
CmxConfiguration Read(const std::string& text)
{
    return CmxConfiguration::FromEntries(CmxConfiguration::ParseEntries(text, "test"), "/cfg", "test");
}

// The first text sets many keys in awkward layouts; the second leaves the optional ones out to
// show their defaults.
TEST(CmxConfiguration, ReadsCommentsBlankLinesAndCrLf)
{
    // Mixes CR LF with plain LF, indents a key, varies the spaces around "=" and in the list, and
    // ends without a newline. None of this may reach the values.
    const auto c = Read("# a transform\r\n\r\n  version=1\r\ninput.space = CMYK\ninput.bits=16\n"
                        "input.profile = in.icc\noutput.link = /abs/link.icc\noutput.bits = 8\n"
                        "output.order = 3, 0,1 ,2\nintent = 2");
    EXPECT_EQ(c.m_inputSpace, "CMYK");
    EXPECT_EQ(c.m_inputBits, 16);
    EXPECT_EQ(c.m_inputProfile, "/cfg/in.icc") << "relative paths start in the configuration's folder";
    EXPECT_EQ(c.m_outputProfile, "/abs/link.icc");
    EXPECT_TRUE(c.m_outputIsLink);
    EXPECT_EQ(c.m_outputBits, 8);
    EXPECT_EQ(c.m_outputOrder, (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(c.m_intent, 2);

    const auto d = Read(kComplete);
    EXPECT_EQ(d.m_outputProfile, "@EuroscaleCoated") << "aliases stay as they are";
    EXPECT_TRUE(d.m_inputProfile.empty());
    EXPECT_TRUE(d.m_outputOrder.empty());
    EXPECT_EQ(d.m_intent, 0);
}

// One text that must be refused. The name only identifies the case in a failure report.
struct Refusal
{
    const char* name;
    // A std::string, not a C string, so that a text can be joined from parts and can hold a zero
    // byte.
    std::string text;
    const char* reason; // a piece of the message
};

// Every text is refused with a message that says why.
template <size_t N> void ExpectRefused(const Refusal (&cases)[N])
{
    // A text that is wrongly accepted is reported without stopping the loop, so one run shows
    // every bad case. An exception of another type is not caught here and fails the test.
    for (const auto& c : cases) {
        try {
            Read(c.text);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const CmxConfigurationError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.name << ": \"" << e.what() << "\" does not say " << c.reason;
        }
    }
}

// Most cases change the complete text in one place, so that the named fault is the only one in it.
TEST(CmxConfiguration, RefusesEveryBrokenText)
{
    const std::string base = kComplete;
    // Gives the complete text without the lines that start with key. Cases that replace a value
    // need this, because simply adding the line would be refused as a key given twice.
    auto without = [&](const char* key) {
        std::string s;
        size_t pos = 0;
        while (pos < base.size()) {
            // Always finds a newline, because the complete text ends with one.
            const size_t end = base.find('\n', pos);
            const std::string line = base.substr(pos, end - pos);
            // rfind from position 0 matches only at the start of the line, so a key's name inside
            // a value does not count.
            if (line.rfind(key, 0) != 0)
                s += line + "\n";
            pos = end + 1;
        }
        return s;
    };
    // Limits are tried just outside the range: intent -1 and 4 around 0 to 3, order index 16 after
    // 15. The order of 17 uses valid indices only, so its length alone is wrong. The zero byte
    // case passes its length of 12, as the string would otherwise end at the zero. The huge number
    // does not fit in 64 bits and must still give the ordinary message.
    const Refusal cases[] = {
        {"empty text", "", "\"version\" is missing"},
        {"no equals sign", base + "intent 2\n", "line 6: no \"=\""},
        {"no key", base + "= 2\n", "no key"},
        {"unknown key", base + "output.gamma = 2\n", "unknown key \"output.gamma\""},
        {"key given twice", base + "input.bits = 8\n", "given twice"},
        {"zero byte", base + std::string("intent = 1\0\n", 12), "zero byte"},
        {"version 2", "version = 2\n" + without("version"), "version"},
        {"version not a number", "version = one\n" + without("version"), "version"},
        {"missing version", without("version"), "\"version\" is missing"},
        {"missing input space", without("input.space"), "\"input.space\" is missing"},
        {"missing input bits", without("input.bits"), "\"input.bits\" is missing"},
        {"missing output bits", without("output.bits"), "\"output.bits\" is missing"},
        {"missing output", without("output.profile"), "exactly one"},
        {"both outputs", base + "output.link = l.icc\n", "exactly one"},
        {"empty output", without("output.profile") + "output.profile =\n", "empty"},
        {"unknown space", without("input.space") + "input.space = HSB\n", "input.space"},
        {"twelve bits", without("input.bits") + "input.bits = 12\n", "8 or 16"},
        {"bits with a tail", without("output.bits") + "output.bits = 8x\n", "8 or 16"},
        {"intent 4", base + "intent = 4\n", "intent"},
        {"intent -1", base + "intent = -1\n", "intent"},
        {"order not a number", base + "output.order = 0,a\n", "output.order"},
        {"order negative", base + "output.order = -1\n", "output.order"},
        {"order past 15", base + "output.order = 16\n", "output.order"},
        {"order empty item", base + "output.order = 0,,1\n", "output.order"},
        {"order of 17", base + "output.order = 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,0\n", "more than 16"},
        {"huge number", without("input.bits") + "input.bits = 99999999999999999999\n", "8 or 16"},
    };
    ExpectRefused(cases);
}

// A recipe takes the place of the output profile, so the keys that belong to profiles must be
// refused beside it.
TEST(CmxConfiguration, RecipeInPlaceOfTheOutputProfile)
{
    // Names no output at all, which makes it incomplete by itself; the "neither" case below relies
    // on that.
    const std::string recipe = "version = 1\ninput.space = RGB\ninput.bits = 16\noutput.bits = 8\n";
    const auto named =
        Read(recipe + "recipe = HUE_PARAM_CMYKB\nrecipe.extra = MAXINK=280;COLOR_ADD01=50,10,Y;\n");
    // A set name is resolved like a path; the engine reads only its base name.
    EXPECT_EQ(named.m_recipe, "/cfg/HUE_PARAM_CMYKB");
    // The value has "=" signs of its own, so only the first one on the line may separate key from
    // value.
    EXPECT_EQ(named.m_recipeExtra, "MAXINK=280;COLOR_ADD01=50,10,Y;") << "the value runs to the line's end";
    EXPECT_TRUE(named.m_outputProfile.empty());
    const auto file = Read(recipe + "recipe = /abs/inks.cfg\noutput.order = 3,0,1,2\n");
    EXPECT_EQ(file.m_recipe, "/abs/inks.cfg");
    EXPECT_TRUE(file.m_recipeExtra.empty());
    EXPECT_EQ(file.m_outputOrder, (std::vector<int>{3, 0, 1, 2}));

    // The CMYK case is written out in full because the shared text already sets input.space. The
    // case with extra parameters alone starts from the complete profile text, so the absent recipe
    // is its only fault.
    const Refusal cases[] = {
        {"empty recipe", recipe + "recipe =\n", "recipe is empty"},
        {"not RGB",
         "version = 1\ninput.space = CMYK\ninput.bits = 8\noutput.bits = 8\nrecipe = HUE_PARAM_CMYK\n",
         "RGB only"},
        {"with a profile", recipe + "recipe = HUE_PARAM_CMYK\noutput.profile = @EuroscaleCoated\n",
         "\"output.profile\" does not go"},
        {"with a link", recipe + "recipe = HUE_PARAM_CMYK\noutput.link = l.icc\n",
         "\"output.link\" does not go"},
        {"with an input profile", recipe + "recipe = HUE_PARAM_CMYK\ninput.profile = @sRGB\n",
         "\"input.profile\""},
        {"with an intent", recipe + "recipe = HUE_PARAM_CMYK\nintent = 1\n", "\"intent\""},
        {"extra alone", std::string(kComplete) + "recipe.extra = MAXINK=280;\n", "without \"recipe\""},
        {"neither", recipe, "exactly one"},
    };
    ExpectRefused(cases);
}

// An unreadable configuration path must end in the same exception type as a bad text, so that
// callers have one type to catch.
TEST(CmxConfiguration, MissingFilesAreRefused)
{
    EXPECT_THROW(CmxConfiguration::Load("", ""), CmxConfigurationError);
    EXPECT_THROW(CmxConfiguration::Load("/nonexistent/cfg.txt", ""), CmxConfigurationError);
    EXPECT_THROW(CmxConfiguration::Load("/", ""), CmxConfigurationError) << "a folder is not a file";
}

} // namespace
} // namespace tvrk::colorengine
