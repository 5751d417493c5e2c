// A colour library of any origin: written to disk, opened as a library, and every
// property, field and record value read as the tool's "info" reads them. Opening must
// refuse what it cannot read, and nothing may read past a value. Then every field is
// searched, and every colour or gradient field walked by the nearest-colour, sort and
// conversion formulas, as the library browser runs them.
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/utilities/NString.h"
#include "platform/dbkit/fuzz/FuzzFile.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBFormulas.h"
#include "plugins/colorations/library/VDBLibrary.h"
#include "plugins/colorations/library/VDBLibraryInfo.h"
#include "plugins/colorations/library/VDBSearch.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void RunFormulas(const VDBDatabaseRef& database)
{
    const VDBTableRef table = database->get_Table(fbl::String(kVDBColorTableName));
    if (!table)
        return;
    const auto all = table->SelectAllRecords();
    const uint8_t orange[3] = {250, 130, 10};
    const NColor reference(kSpaceRGB, 3, orange);
    const uint16_t count = table->get_FieldCount();
    for (uint16_t i = 1; i <= count; ++i) {
        // Ink-level fields take their text length-prefixed, the others as C strings.
        const int32_t type = VDBGetFieldType(table, i);
        const char* text = type == kFieldTypeInkLevels ? "\x0c"
                                                         "Cyan=50%|K=1"
                                                       : "\xEF\xBB\xBF"
                                                         "1,0_%";
        (void)VDBSelectByFieldValue(table, i, text, i % 2 == 0);
        if (VDBFieldSpaceIndex(type) < 0)
            continue;
        const VDBFieldRef field = VDBGetFieldAt(table, i);
        const int32_t depth = ColorFieldTypeBitDepth(type);
        const auto t = static_cast<uint8_t>(type);
        auto minimum =
            CreateCalcMinColorDistance(t, "", reference, i % 5, field, depth, 0, nullptr, 2139062400.0);
        VDBVisitSetForFormula(field, *minimum, all.get(), 0);
        auto select = CreateSelEqualColorDistance(t, "", reference, i % 5, minimum->GetDistance(), field,
                                                  VDBGetStatusField(table), depth, 0, nullptr);
        VDBVisitSetForFormula(field, *select, all.get(), 0);
        CVDFSortColors sort(t, field, static_cast<uint8_t>(1 + i % 4), VDBGetCodeField(table));
        VDBVisitSetForFormula(field, sort, all.get(), 0);
        const int32_t space = VDBFieldSpaceIndex(type);
        const int32_t target = GradientTypeSpaceIndex(type) >= 0 ? GradientTypeCode((space + 2) % 7, depth)
                                                                 : ColorTypeCode((space + 2) % 7, depth);
        auto convert = CreateConvertColorSpace(t, static_cast<uint8_t>(target), field, depth, "", "", -1, -1);
        VDBApplyFormulaToSet(field, *convert, all.get(), 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        const fbl::fuzz::FuzzFile file(data, size);
        if (!file.IsWritten())
            return 0;
        const NString name(file.Path(), NString::kEncodingUTF8);
        (void)VDBGetDatabaseVersionAt(name);
        if (auto database = VDBOpenDatabaseAt(name)) {
            try {
                (void)DescribeLibrary(database, true);
                RunFormulas(database);
            } catch (const fbl::xException&) {
            }
            VDBCloseDatabase(database);
        }
    }
    if (fbl::LiveObjectCount() != 0)
        std::abort();
    return 0;
}
