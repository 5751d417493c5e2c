// The class records of the colour, curve and geometry classes: names, bases,
// schema and factories as one table, and the class questions answered through them.
#include "libs/color/NChromuxCfg.h"
#include "libs/color/NColor.h"
#include "libs/color/NColorBaseXML.h"
#include "libs/color/NColorCurve.h"
#include "libs/color/NColorIndexed.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInformation.h"
#include "libs/color/NInkColor.h"
#include "libs/color/NInkHead.h"
#include "libs/color/NInkLevels.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/color/NInkSetting.h"
#include "libs/color/NJobSettings.h"
#include "libs/color/NProcessingOptions.h"
#include "libs/color/NProfile.h"
#include "libs/color/NPromisedProfile.h"
#include "libs/color/NProofing.h"
#include "libs/color/NSRGBGradient.h"
#include "libs/color/NTexture.h"
#include "libs/color/NWPath.h"
#include "libs/color/NWorkingPaths.h"
#include "libs/color/tests/ColorTestSupport.h"
#include "libs/geometric/NCurve.h"
#include "libs/geometric/NCurveACV.h"
#include "libs/geometric/NCurveItem.h"
#include "libs/geometric/NCurveLUT.h"
#include "libs/geometric/NCurveMap.h"
#include "libs/geometric/NItemLUT.h"
#include "libs/geometric/TArc.h"
#include "libs/geometric/TBezier.h"
#include "libs/geometric/TElementGeom.h"
#include "libs/geometric/TLimits.h"
#include "libs/geometric/TRecta.h"
#include "libs/geometric/TRectangle.h"
#include "libs/geometric/TSegment.h"

#include <memory>

namespace {

// Checks the run-time class records against what the compiler knows of the classes. The first test
// walks a table of expected rows, compares each record with its row, and has every factory make an
// object that must report the same record. The second asks live objects whether they are of a
// kind, which depends on the base links checked in the first, and creates objects through the
// static CreateObject. Records are compared by address, so each class must have a single one.
struct Row
{
    const NClassInfo* info;
    const char* name;
    // The direct base, not just some ancestor: the row of NProofing names NProfile, although
    // NColorBaseXML is further up its chain.
    const NClassInfo* base;
    // False for a class whose record must have no factory.
    bool created;
    int32_t size;
};

// Takes the expected name and size from the class itself, so a rename or a new field needs no
// change in the table. ROW(NProofing, NProfile, true) expects the name NProofing, the record of
// NProfile as base, a factory and sizeof(NProofing). The braces accept sizeof for an int32_t
// because it is a constant that fits.
#define ROW(Class, Base, created)                                                                            \
    {                                                                                                        \
        Class::GetThisClass(), #Class, Base::GetThisClass(), created, sizeof(Class)                          \
    }

} // namespace

using ClassRecordsTest = colortest::CMMBalanced;

TEST_F(ClassRecordsTest, EveryRecordNamesItsClassBaseAndFactory)
{
    const Row rows[] = {
        ROW(NColor, NBaseObject, true),
        ROW(NColorIndexed, NColor, true),
        ROW(NColorBaseXML, NBaseObject, true),
        ROW(NPromisedProfile, NBaseObject, true),
        ROW(NProfile, NColorBaseXML, true),
        ROW(NInkScheme, NColorBaseXML, true),
        ROW(NGradient, NColorBaseXML, true),
        ROW(NSRGBGradient, NGradient, true),
        ROW(NInkLevels, NColorBaseXML, true),
        ROW(NInkSchemeFolder, NBaseObject, true),
        ROW(NInkSetting, NColorBaseXML, true),
        ROW(NColorationItem, NColorBaseXML, true),
        ROW(NColoration, NColorBaseXML, true),
        ROW(NColorations, NColorBaseXML, true),
        ROW(NTexture, NColorBaseXML, true),
        ROW(NInkColor, NColorBaseXML, true),
        ROW(NChromuxCfg, NColorBaseXML, true),
        ROW(NJobSettings, NColorBaseXML, true),
        ROW(NInkHead, NColorBaseXML, true),
        ROW(NInformation, NColorBaseXML, true),
        ROW(NColorCurve, NColorBaseXML, true),
        ROW(NProofing, NProfile, true),
        ROW(NProcessingOptions, NColorBaseXML, true),
        ROW(NWorkingPaths, NColorBaseXML, true),
        ROW(NWPath, NColorBaseXML, true),
        ROW(NCurve, NBaseObject, false),
        ROW(NCurveACV, NCurveMap, true),
        ROW(NCurveLUT, NCurveMap, true),
        ROW(NCurveMap, NBaseObject, false),
        ROW(NItemLUT, NBaseObject, true),
        ROW(NCurveItem, NBaseObject, true),
        ROW(TElementGeom, NBaseObject, false),
        ROW(TLimits, TRectangle, false),
        ROW(TRecta, TElementGeom, false),
        ROW(TRectangle, TElementGeom, false),
        ROW(TSegment, TRecta, false),
        ROW(TBezier, TElementGeom, false),
        ROW(TArc, TElementGeom, false),
    };
    // Adding or dropping a row stops the build until this count is changed as well, so a row can't
    // vanish unnoticed.
    static_assert(sizeof rows / sizeof rows[0] == 38);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.info->className, row.name);
        // A class without a record of its own would answer with the inherited one; its size, name
        // or base then differs from the row.
        EXPECT_EQ(row.info->objectSize, row.size);
        EXPECT_EQ(row.info->schema, 0xFFFFu);
        // Stops here on null, because the next line calls through the pointer.
        ASSERT_NE(row.info->getBaseClass, nullptr);
        EXPECT_EQ(row.info->getBaseClass(), row.base);
        // Works both ways: a missing factory fails, and so does one on a class listed without.
        EXPECT_EQ(row.info->createObject != nullptr, row.created);
        if (row.created) {
            // The factory makes an object that reports this very record.
            const std::unique_ptr<NBaseObject> made(row.info->CreateObject());
            ASSERT_NE(made, nullptr);
            // Asked through the base pointer, so the object itself answers. A factory that made
            // its base class by mistake would return another record.
            EXPECT_EQ(made->GetClassInfo(), row.info);
        }
    }
    // The root has no base function at all, which is where a walk up the chain ends.
    EXPECT_EQ(NBaseObject::GetThisClass()->getBaseClass, nullptr);
}

// The chain walked here is NProofing, NProfile, NColorBaseXML, NBaseObject. A class beside that
// path, such as NGradient, must be refused even though it shares NColorBaseXML with it.
TEST_F(ClassRecordsTest, KindQuestionsWalkTheBaseChain)
{
    const NProofing proofing;
    EXPECT_TRUE(proofing.IsKindOf(NColorBaseXML::GetThisClass()));
    EXPECT_TRUE(proofing.IsKindOf(NProfile::GetThisClass()));
    EXPECT_FALSE(proofing.IsKindOf(NGradient::GetThisClass()));
    EXPECT_TRUE(proofing.IsKindOf(NBaseObject::GetThisClass()));
    EXPECT_TRUE(NInkLevels().IsKindOf(NColorBaseXML::GetThisClass()));
    EXPECT_TRUE(NWorkingPaths().IsKindOf(NColorBaseXML::GetThisClass()));
    const TArc arc;
    EXPECT_TRUE(arc.IsKindOf(TElementGeom::GetThisClass()));
    // TArc and TRecta both derive from TElementGeom, so neither is a kind of the other.
    EXPECT_FALSE(arc.IsKindOf(TRecta::GetThisClass()));

    // A record without a factory yields null, in line with the false in the row of TSegment.
    EXPECT_EQ(NClassInfo::CreateObject(TSegment::GetThisClass()), nullptr);
    // The caller owns what CreateObject returns, hence the unique_ptr.
    const std::unique_ptr<NBaseObject> made(NClassInfo::CreateObject(NGradient::GetThisClass()));
    // The cast tests the real C++ type, independently of what the class record claims.
    const auto* gradient = dynamic_cast<const NGradient*>(made.get());
    ASSERT_NE(gradient, nullptr);
    // A gradient from the factory has neither stops nor owner until someone sets them.
    EXPECT_TRUE(gradient->GetStops().empty());
    EXPECT_EQ(gradient->GetOwner(), nullptr);

    // The coloration's factory makes one of space 0 without owner.
    const std::unique_ptr<NBaseObject> coloration(NClassInfo::CreateObject(NColoration::GetThisClass()));
    const auto* made2 = dynamic_cast<const NColoration*>(coloration.get());
    ASSERT_NE(made2, nullptr);
    EXPECT_EQ(made2->GetSpace(), 0);
    EXPECT_EQ(made2->GetOwner(), nullptr);
}
