// Every record of the ink, information, curve, proofing, engine and job
// settings families reads back from what it writes as an equal record.
#include "libs/color/NChromuxCfg.h"
#include "libs/color/NColorCurve.h"
#include "libs/color/NInformation.h"
#include "libs/color/NInkColor.h"
#include "libs/color/NInkHead.h"
#include "libs/color/NInkLevels.h"
#include "libs/color/NInkSetting.h"
#include "libs/color/NJobSettings.h"
#include "libs/color/NProofing.h"
#include "libs/color/tests/ColorTestSupport.h"

#include <functional>

using colortest::Parse;

namespace {

// Reads a record from text, builds a second one from what the first writes, and compares them both
// ways round so that a one-sided comparison cannot pass. Records are compared and not their text,
// so a default that is stated only on writing does no harm.
template <typename Record>
bool RoundTrips(const std::string& text, bool (*equal)(const Record&, const Record&))
{
    const Record original(Parse(text));
    const Record back(original.GetXML());
    return equal(original, back) && equal(back, original);
}

// Wraps the member function in a free one, which is the kind of pointer RoundTrips takes. Record
// is deduced from that parameter, so the table can name the template without arguments.
template <typename Record> bool SameRecord(const Record& a, const Record& b)
{
    return a.IsEqual(b);
}

// For NJobSettings, which is compared with its operator.
template <typename Record> bool SameByOperator(const Record& a, const Record& b)
{
    return a == b;
}

// NProofing needs two more constructor arguments than RoundTrips passes, so its case builds both
// records itself and calls this directly.
bool SameProofing(const NProofing& a, const NProofing& b)
{
    return a.IsEqual(b);
}

} // namespace

TEST(RecordRoundTrip, WrittenRecordsReadBackEqual)
{
    // Each lambda has a type of its own; std::function lets them share one column of the table.
    const struct
    {
        const char* name;
        std::function<bool()> check;
    } cases[] = {
        {"NInkHead", [] { return RoundTrips<NInkHead>("<Head ID=\"4\" Level=\"200\"/>", SameRecord); }},
        {"NInkLevels",
         [] {
             // The second Head has no Level, so a value left out must also survive the trip.
             return RoundTrips<NInkLevels>(
                 "<InkLevels><Head ID=\"1\" Level=\"5\"/><Head ID=\"2\"/></InkLevels>", SameRecord);
         }},
        {"NInkColor",
         [] {
             return RoundTrips<NInkColor>(
                 "<Ink ID=\"3\" ShortName=\"C\" LongName=\"Cyan\" RGB=\"0,255,255\"/>", SameRecord);
         }},
        {"NInkSetting",
         [] { return RoundTrips<NInkSetting>("<InkSettings Name=\"Six\" Enable=\"Y\"/>", SameRecord); }},
        {"NInformation",
         [] { return RoundTrips<NInformation>("<Information>[a|1|x][b|2|y]</Information>", SameRecord); }},
        {"NChromuxCfg",
         [] {
             return RoundTrips<NChromuxCfg>("<Chromux Version=\"2\" Configuration=\"c\" Variables=\"v\"/>",
                                            SameRecord);
         }},
        {"NColorCurve", [] { return RoundTrips<NColorCurve>("<Curve index=\"0\"/>", SameRecord); }},
        {"NJobSettings",
         [] {
             return RoundTrips<NJobSettings>("<JobSettings><ProcessingOptions><RunEngine>yes</RunEngine>"
                                             "</ProcessingOptions><WorkingPaths><Path var=\"$A\" URL=\"u\" "
                                             "create=\"N\"/></WorkingPaths></JobSettings>",
                                             SameByOperator);
         }},
        {"NProofing",
         [] {
             // The options 0 and the null owner are the same for both records, which leaves the
             // XML as the only source of a difference.
             const NProofing original(
                 Parse("<ProofingInfo Active=\"Y\" ShowGammut=\"Y\" GammutColor=\"0,0,255\"/>"), 0, nullptr);
             const NProofing back(original.GetXML(), 0, nullptr);
             return SameProofing(original, back);
         }},
    };
    // EXPECT and not ASSERT, so one failing family does not hide the others; the name tells which
    // one it was.
    for (const auto& c : cases)
        EXPECT_TRUE(c.check()) << c.name;
}
