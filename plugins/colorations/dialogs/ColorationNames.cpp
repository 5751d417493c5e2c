#include "plugins/colorations/dialogs/ColorationNames.h"

#include "framework/panes/AlertFunctions.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"

namespace {

SPPlugin* g_plugin = nullptr;

bool SameName(const NColoration& coloration, const NString& name)
{
    NString stored;
    return coloration.GetString("Name", stored) &&
           stored.CompareNoCase(name.GetUtf8(), NString::kEncodingUTF8) == 0;
}

int32_t LocationBit(const NColoration& coloration)
{
    NString location;
    if (!coloration.GetString("Location", location))
        return NColoration::kLocationEmbedded;
    return NColoration::ParseLocation(location.GetUtf8());
}

template <class Counts>
NColoration* FindByName(const NColorations* set, const NColoration* excluded, const NString& name,
                        Counts counts)
{
    if (!set)
        return nullptr;
    for (auto it = set->ColorationsBegin(); it != set->ColorationsEnd(); ++it) {
        NColoration* coloration = it->get();
        if (coloration && coloration != excluded && counts(*coloration) && SameName(*coloration, name))
            return coloration;
    }
    return nullptr;
}

} // namespace

void SetColorationNamesPlugin(SPPlugin* plugin)
{
    g_plugin = plugin;
}

bool ValidateColorationName(const NColorations* set, const NColoration* coloration, const NString& name,
                            wxWindow* window)
{
    if (name.GetUtf8().empty() || FindOtherColorationByName(set, coloration, name)) {
        ShowErrorAlertResource(g_plugin, kInvalidColorationNameText, window);
        return false;
    }
    return true;
}

NColoration* FindOtherColorationByName(const NColorations* set, const NColoration* excluded,
                                       const NString& name)
{
    return FindByName(set, excluded, name, [](const NColoration&) { return true; });
}

NColoration* FindColorationByNameInLocations(const NColorations* set, const NColoration* excluded,
                                             const NString& name, int32_t locationMask)
{
    return FindByName(set, excluded, name,
                      [locationMask](const NColoration& c) { return (LocationBit(c) & locationMask) != 0; });
}
