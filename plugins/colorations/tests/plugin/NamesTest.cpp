// The plug-in's name texts, the preference readers of the profile storage and the
// information template, the module's texts by number, and the web-service alert.
#include "framework/cms/CStPrefFileXML.h"
#include "plugins/colorations/ColorationsNames.h"
#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

const std::string kMark = "\xEF\xBB\xBF";

TEST(ColorationsNameTexts, MarkedTextsAndThePlainNamesMadeOfThem)
{
    // The mark is the text class's encoding marker: the texts hold the name as UTF-8.
    NString name;
    ProductNameText(name);
    EXPECT_EQ(name.GetStdString(), "Cv Rodovarerov");
    EXPECT_EQ(name.GetEncoding(), NString::kEncodingUTF8);
    LegacyProductNameText(name);
    EXPECT_EQ(name.GetStdString(), "jov Rodovarerov");
    EXPECT_EQ(name.GetEncoding(), NString::kEncodingUTF8);
    // The mark names the encoding only: never part of a file name or an alert title.
    EXPECT_EQ(AlertTitleText(), "Cv Rodovarerov");
    EXPECT_EQ(ProductPreferencesFileName(), "Cv Rodovarerov.xprf");
    EXPECT_EQ(LegacyPreferencesFileName(), "jov Rodovarerov.xprf");
}

TEST(ColorationsNameTexts, ProfileStorageFlagsAndTheTemplatePath)
{
    struct Case
    {
        const char* what;
        const char* embedded;    // null: missing
        const char* autoInstall; // null: missing
        int32_t flags;
        bool autoInstallRead;
    };
    const Case cases[] = {
        {"neither", nullptr, nullptr, 16, false},  {"both: embedded wins", "Y", "Y", 8, true},
        {"embedded only", "Y", nullptr, 8, false}, {"auto-install only", nullptr, "Y", 0, true},
        {"both off", "N", "N", 16, false},         {"embedded off, auto-install on", "N", "Yes", 0, true},
    };
    const std::string folder = colorationstest::ConfigHome() + "/names-prefs";
    fs::create_directories(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(folder + "/p.xprf");
        CStPrefFileXML file(NPath(folder + "/p.xprf"));
        if (c.embedded)
            PrefSetString("Rodovarerov.Preferences.EmbeddedProfiles", c.embedded);
        if (c.autoInstall)
            PrefSetString("Interface.AutoInstallProfiles", c.autoInstall);
        EXPECT_EQ(ProfileStorageFlags(), c.flags);
        EXPECT_EQ(IsAutoInstallProfiles(), c.autoInstallRead);
    }
    {
        fs::remove(folder + "/p.xprf");
        CStPrefFileXML file(NPath(folder + "/p.xprf"));
        EXPECT_EQ(GetIDataLayoutPath(), "");
        PrefSetString("IData.LayoutPath", "/studio/templates/info.lyt");
        EXPECT_EQ(GetIDataLayoutPath(), "/studio/templates/info.lyt");
    }
    // No preferences open: the readers answer as for missing keys.
    EXPECT_EQ(ProfileStorageFlags(), 16);
    EXPECT_FALSE(IsAutoInstallProfiles());
    EXPECT_EQ(GetIDataLayoutPath(), "");
    fs::remove_all(folder);
}

class ColorationsTexts : public colorationstest::InProcess
{
};

TEST_F(ColorationsTexts, TheModuleTextsByNumber)
{
    const std::map<int32_t, std::string> texts = {
        {16043, "Se ha encontrado un archivo guardado automaticamente. \xC2\xBF"
                "Desea recuperarlo?."},
        {16071, "Fondo"},
        {16929, "La petici\xC3\xB3n al servicio web ha fallado."},
        {16945, "La petici\xC3\xB3n al servicio web no ha respondido a tiempo."},
    };
    for (const auto& [number, text] : texts)
        EXPECT_EQ(ColorationsText(number), text) << number;
}

TEST_F(ColorationsTexts, WebServiceErrorTexts)
{
    const std::string failed = ColorationsText(kWebServiceFailedText);
    const std::string timedOut = ColorationsText(kWebServiceTimedOutText);
    const struct
    {
        int32_t code;
        const char* server;
        const char* request;
        std::string text;
    } cases[] = {
        {28, "", "abc", timedOut + " Err:28\n\nabc"},
        {28, "ignored", "abc", timedOut + " Err:28\n\nabc"},
        {65500, "", "http://studio/getColorwaysForDesign?designName=x&",
         failed + " Err:65500\n\n"
                  "http://studio/getColorwaysForDesign?designName=x&"},
        {-3602, "", "", failed + " Err:-3602\n\n"},
        {22, "", "https://studio:s3cret@colour.test/api?x=1",
         failed + " Err:22\n\nhttps://***@colour.test/api?x=1"},
        {0, "Design unknown", "abc", "Design unknown"},
        {0, "", "abc", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebServiceErrorText(c.code, c.server, c.request), c.text) << c.code;

    m_host.TakeAlerts();
    ShowWebServiceError(0, "", "abc", nullptr);
    EXPECT_EQ(m_host.TakeAlerts(), "") << "no alert for 0 without a message";
    ShowWebServiceError(28, "", "abc", nullptr);
    const std::string alert = m_host.TakeAlerts();
    EXPECT_NE(alert.find(timedOut + " Err:28"), std::string::npos) << alert;
    EXPECT_NE(alert.find("abc"), std::string::npos) << alert;
    EXPECT_EQ(alert.find(kMark), std::string::npos) << "neither text nor title carries the mark";
}

} // namespace
