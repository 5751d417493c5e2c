// The plug-in through the tvrk program, as README shows it: listed with its event and
// unique string, and its command run headless on the example document, which it leaves
// as it was. Runs with a display (Xvfb): the run may make progress windows.
#include "tests/support/TvrkRunFixture.h"

#include <Poco/JSON/Parser.h>
#include <Poco/JSON/Stringifier.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using Poco::JSON::Array;
using Poco::JSON::Object;

class ColorationsEndToEnd : public tvrk::test::TvrkRunFixture
{
protected:
    ColorationsEndToEnd() : TvrkRunFixture("colorations") {}
};

TEST_F(ColorationsEndToEnd, ListedWithItsEventAndUniqueString)
{
    ASSERT_EQ(Run("plugins --json"), 0) << err;
    const Array::Ptr list = Poco::JSON::Parser().parse(out).extract<Array::Ptr>();
    bool found = false;
    for (size_t i = 0; i < list->size(); ++i) {
        const Object::Ptr m = list->getObject(unsigned(i));
        if (m->getValue<std::string>("path").find("Cv_Colorations.8li") == std::string::npos)
            continue;
        found = true;
        EXPECT_EQ(m->getValue<std::string>("name"), "Cv Rodovarerov...");
        EXPECT_EQ(m->getValue<std::string>("category"), "Tvrk Coloration");
        EXPECT_EQ(m->getValue<std::string>("eventClass"), "Tvrk");
        EXPECT_EQ(m->getValue<std::string>("event"), "Rdvr");
        EXPECT_EQ(m->getValue<std::string>("unique"), "Tvrk Cv Rodovarerov");
        EXPECT_FALSE(m->getValue<bool>("persistent"));
    }
    EXPECT_TRUE(found) << out;
}

TEST_F(ColorationsEndToEnd, TheCommandRunsAndLeavesTheDocumentAsItWas)
{
    ASSERT_EQ(Run("info examples/example-motif.psd --json"), 0) << err;
    const Object::Ptr before = Poco::JSON::Parser().parse(out).extract<Object::Ptr>();
    ASSERT_EQ(
        Run("run examples/example-motif.psd --unique 'Tvrk Cv Rodovarerov' --dialog 2 --save out.psd", true),
        0)
        << out << err;
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out;
    ASSERT_EQ(Run("info out.psd --json"), 0) << err;
    const Object::Ptr after = Poco::JSON::Parser().parse(out).extract<Object::Ptr>();
    // The report names its file; everything else must be the same.
    for (const char* key :
         {"mode", "depth", "width", "height", "resolution", "profile", "layers", "channels", "resources"}) {
        if (!before->has(key))
            continue;
        std::ostringstream x, y;
        Poco::JSON::Stringifier::stringify(before->get(key), x);
        Poco::JSON::Stringifier::stringify(after->get(key), y);
        EXPECT_EQ(x.str(), y.str()) << key;
    }
}

} // namespace
