// Any bytes unflattened as a tagged data container and dropped onto a record of an 8-bit
// RGB library with ink levels of a known print scheme, a 16-bit Lab library and a library
// with a 32-bit CMYK gradient: through the marked set's drop, the coloration records'
// writer and onto a coloration item. Item sizes, counts and stream lengths come from the
// input: every read must stay inside its item, every write inside its field.
#include "plugins/colorations/fuzz/FuzzLibrary.h"
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/LibraryColorations.h"
#include "plugins/colorations/library/LibraryContainers.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include "framework/cms/CStConvertColor.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/InkSchemeTable.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The process-wide pieces a drop meets: a converter and a print scheme of two inks.
void Prepare()
{
    static CStConvertColor converter;
    static NInkSchemeFolder folder;
    if (folder.GetCount() != 0)
        return;
    InkSchemeTable table{};
    ResetInkTable(table, InkSchemeTable::kKindRGB);
    table.count = 2;
    table.ids[0] = 1, table.ids[1] = 2;
    std::strcpy(table.shortNames[0], "C");
    std::strcpy(table.shortNames[1], "M");
    table.colors[0][1] = 181, table.colors[0][2] = 255;
    table.colors[1][0] = 255, table.colors[1][2] = 255;
    auto* scheme = new NInkScheme(table, nullptr);
    scheme->SetCString("Name", "Fuzz Inks");
    folder.Add(scheme);
    NInkSchemeFolder::SetGlobal(&folder);
}

void Drop(CDataContainer& container, int32_t space, int32_t depth, int32_t gradientType, bool inks)
{
    const FuzzLibrary library(space, depth);
    if (library.Table() == nullptr)
        return;
    const VDBTableRef table(library.Table());
    if (gradientType != 0)
        VDBCreateField(table, "Gradient", gradientType, 0, 0);
    CVDBColorManagementInfo info(nullptr, nullptr, 0);
    if (inks) {
        VDBCreateField(table, "InkLevels", 92, 0, 0);
        info.SetRipSettingsName("Fuzz Inks");
        info.SetRipSettingsEnable(1);
    }
    VDBSetForeignPluginObject(library.Database(), &info);
    VDBSetRecordDefaults(table);
    const uint32_t code = 1;
    const uint8_t status = 1;
    VDBWriteField(table, VDBGetCodeFieldIndex(table), 1, &code, 4);
    VDBWriteField(table, VDBGetStatusFieldIndex(table), 1, &status, 1);
    const fbl::REC_ID id = table->AddRecord();
    {
        CVDBMarked marked(library.Database());
        if (marked.CanAcceptDrag(container))
            (void)marked.ReadItemFromDrag(1, container, libcontainer::kApplyOpacity);
    }
    (void)ContainerToLibraryRecord(table, id, container, 1, 2, nullptr);
    VDBSetForeignPluginObject(library.Database(), nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    Prepare();
    // A copy of exactly the input's size, so a read past it is seen.
    const std::vector<uint8_t> bytes(data, data + size);
    CNewDataController memory;
    CDataContainer container(&memory);
    if (container.Unflatten(bytes.data(), static_cast<int32_t>(bytes.size())) != 0)
        return 0;
    Drop(container, 0, 8, 0, true);
    Drop(container, 3, 16, 0, false);
    Drop(container, 2, 32, GradientTypeCode(2, 32), false);

    NColoration coloration(kSpaceRGB, nullptr);
    auto* item = new NColorationItem(kSpaceRGB, &coloration);
    coloration.AddItem(item, false);
    (void)ContainerToColorationItem(container, *item);
    return 0;
}
