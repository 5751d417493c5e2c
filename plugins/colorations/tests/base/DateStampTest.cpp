// The plug-in's date stamps and its class records.

#include "plugins/colorations/base/NDateTimeStamp.h"
#include "plugins/colorations/core/NColorationSettings.h"
#include "plugins/colorations/core/NColorationSettingsFolder.h"

#include "libs/color/NColorBaseXML.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace {

TEST(DateStamp, LocalDigitsWithTheTrueOffsetInAnyZone)
{
    const char* saved = std::getenv("TZ");
    const std::string before = saved ? saved : "";
    for (const char* zone : {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0", "IST-5:30"}) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        const std::time_t now = std::time(nullptr);
        std::tm local = {};
        ::localtime_r(&now, &local);
        const std::string stamp = FormatCurrentDateTime("%Y-%m-%d %H:%M|%Z", 0xFFFF);
        char expected[64];
        std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M|%z", &local);
        // A minute may turn between the two readings.
        EXPECT_EQ(stamp.substr(0, 10), std::string(expected).substr(0, 10)) << zone;
        EXPECT_EQ(stamp.substr(stamp.find('|')), std::string(expected).substr(16)) << zone;
        EXPECT_NEAR(std::stoi(stamp.substr(11, 2)) * 60 + std::stoi(stamp.substr(14, 2)),
                    local.tm_hour * 60 + local.tm_min, 1)
            << zone;
        EXPECT_EQ(FormatCurrentDateTime("%w, %e %b %Y", 0xFFFF).size() >= 13, true);
    }
    if (saved)
        ::setenv("TZ", before.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(ClassRecords, TheTwoSettingsClassesAreRegistered)
{
    const NClassInfo* settings = NColorationSettings::GetThisClass();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->className, "NColorationSettings");
    EXPECT_EQ(settings->schema, 0xFFFFu);
    EXPECT_TRUE(settings->IsDerivedFrom(NColorBaseXML::GetThisClass()));
    std::unique_ptr<NBaseObject> made(settings->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassInfo(), settings);

    const NClassInfo* folder = NColorationSettingsFolder::GetThisClass();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->className, "NColorationSettingsFolder");
    EXPECT_EQ(folder->schema, 0xFFFFu);
    EXPECT_TRUE(folder->IsDerivedFrom(NBaseObject::GetThisClass()));
    std::unique_ptr<NBaseObject> madeFolder(folder->CreateObject());
    ASSERT_NE(madeFolder, nullptr);
    EXPECT_EQ(madeFolder->GetClassInfo(), folder);
}

} // namespace
