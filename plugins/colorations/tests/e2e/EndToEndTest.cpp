// The plug-in through the tvrk program, as README shows it: listed with its event and
// unique string, and its command run headless on the example documents: the colorations
// and selection rectangle the design keeps are read and written back unchanged, and a
// document without them keeps its image. Runs with a display (Xvfb): the run may make
// progress windows.
#include "tests/support/TvrkRunFixture.h"

#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "plugins/colorations/tests/example/ColorationsExample.h"

#include <Poco/JSON/Parser.h>
#include <Poco/JSON/Stringifier.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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

// A plug-in resource type as the report names it: documents store a type with its
// characters reversed, and the report shows what is stored.
std::string Stored(const std::string& type)
{
    return std::string(type.rbegin(), type.rend());
}

// The resources of a `tvrk info --json` report by "type#index", with their CRC-32.
std::map<std::string, std::string> Resources(const Object::Ptr& report)
{
    std::map<std::string, std::string> crcs;
    const Array::Ptr list = report->getArray("resources");
    for (size_t i = 0; i < list->size(); ++i) {
        const Object::Ptr r = list->getObject(unsigned(i));
        crcs[r->getValue<std::string>("type") + "#" + std::to_string(r->getValue<int>("index"))] =
            r->getValue<std::string>("crc32");
    }
    return crcs;
}

std::string Json(const Object::Ptr& report, const char* key)
{
    std::ostringstream text;
    Poco::JSON::Stringifier::stringify(report->get(key), text);
    return text.str();
}

TEST_F(ColorationsEndToEnd, TheCommandLeavesTheImageOfADocumentWithoutColorations)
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
    // The report names its file; the image and its description must be the same.
    for (const char* key :
         {"mode", "depth", "width", "height", "resolution", "profile", "layers", "channels"}) {
        if (before->has(key)) {
            EXPECT_EQ(Json(before, key), Json(after, key)) << key;
        }
    }
    // The resources it had are kept; the run adds an empty set, the information data and
    // the default rectangle.
    std::map<std::string, std::string> added = Resources(after);
    for (const auto& [name, crc] : Resources(before)) {
        EXPECT_EQ(added[name], crc) << name;
        added.erase(name);
    }
    std::vector<std::string> names;
    for (const auto& entry : added)
        names.push_back(entry.first);
    EXPECT_EQ(names, (std::vector<std::string>{Stored("XCM ") + "#1", Stored("IDuD") + "#1",
                                               Stored("cocf") + "#1"}));
}

TEST_F(ColorationsEndToEnd, TheDesignsColorationsAndRectangleAreWrittenBackUnchanged)
{
    ASSERT_EQ(Run("info examples/colorations/design.psd --json"), 0) << err;
    const Object::Ptr before = Poco::JSON::Parser().parse(out).extract<Object::Ptr>();
    const std::map<std::string, std::string> original = Resources(before);
    const std::string xcm = Stored("XCM ") + "#1", cocf = Stored("cocf") + "#1";
    ASSERT_EQ(original.count(xcm), 1u) << out;
    ASSERT_EQ(original.count(cocf), 1u) << out;
    std::filesystem::create_directories(dir / "out");
    ASSERT_EQ(Run("run examples/colorations/design.psd --unique 'Tvrk Cv Rodovarerov' --dialog 2 --save "
                  "out/design.psd",
                  true),
              0)
        << out << err;
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out;
    ASSERT_EQ(Run("info out/design.psd --json"), 0) << err;
    const Object::Ptr after = Poco::JSON::Parser().parse(out).extract<Object::Ptr>();
    std::map<std::string, std::string> written = Resources(after);
    EXPECT_EQ(written[xcm], original.at(xcm));
    EXPECT_EQ(written[cocf], original.at(cocf));
    for (const char* key : {"mode", "width", "height", "channels"})
        EXPECT_EQ(Json(before, key), Json(after, key)) << key;
}

TEST(ColorationsExample, TheBundledDesignIsTheWritersOwn)
{
    // A change of the colorations writer shows here first: the bundled 'XCM ' must be what
    // the writer makes of the example's colorations, else a run rewrites it.
    tvrk::host::Host host;
    const int32_t id = host.OpenDocument(TVRK_SOURCE_DIR "/examples/colorations/design.psd");
    ASSERT_GT(id, 0);
    const tvrk::host::Document& doc = *host.FindDocument(id)->doc;
    const auto* xcm = doc.Resources().Find(__builtin_bswap32(FourCC("XCM ")), 1);
    const auto* cocf = doc.Resources().Find(__builtin_bswap32(FourCC("cocf")), 1);
    ASSERT_NE(xcm, nullptr);
    ASSERT_NE(cocf, nullptr);
    EXPECT_EQ(tvrk::host::ImageResourceBlock::PayloadOf(*xcm), colorationstest::ExampleColorationsText());
    SelectionRectangle read;
    const auto bytes = tvrk::host::ImageResourceBlock::PayloadOf(*cocf);
    ASSERT_TRUE(ReadSelectionRectangle(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read, colorationstest::ExampleSelectionRectangle());
    EXPECT_EQ(doc.Channels().size(), 6u);
}

} // namespace
