/*
 * Gives the map interface its default behaviour: the virtuals ignore their arguments and return
 * fixed values, so a map class overrides just the operations it supports. NCurveLUT does not
 * override SaveToFile, for example, so saving one returns 0 and writes nothing.
 */
#include "libs/geometric/NCurveMap.h"

#include "libs/geometric/NCurveACV.h"
#include "libs/geometric/NCurveLUT.h"

N_IMPLEMENT_CLASSINFO(NCurveMap, NBaseObject)

NCurveMap::NCurveMap() = default;
NCurveMap::~NCurveMap() = default;

const std::array<const NClassInfo*, 2>& NCurveMap::GetKinds()
{
    // Built on the first call rather than during static initialisation, so callers do not depend
    // on the order in which source files are initialised.
    static const std::array<const NClassInfo*, 2> kinds{NCurveACV::GetThisClass(), NCurveLUT::GetThisClass()};
    return kinds;
}

void NCurveMap::Assign(const NCurveMap&) {}

bool NCurveMap::IsEqual(const NCurveMap&) const
{
    return false;
}

int NCurveMap::LoadFromStream(std::istream&)
{
    return 0;
}

int NCurveMap::LoadFromFile(const std::string&)
{
    return 0;
}

int NCurveMap::SaveToFile(const std::string&)
{
    return 0;
}

int NCurveMap::GetPoints(int, NCurvePoints&) const
{
    return 0;
}

int NCurveMap::SetPoints(int, const NCurvePoints&)
{
    return 0;
}

int NCurveMap::PushBack(const NCurvePoints&)
{
    return 0;
}

bool NCurveMap::Raster8(int32_t*, int) const
{
    // True with the table left unwritten; the caller's entries keep their earlier values.
    return true;
}

bool NCurveMap::Raster16(int32_t*, int) const
{
    return true;
}

std::string NCurveMap::GetCurveName(int) const
{
    return "-1";
}

int NCurveMap::Count() const
{
    return 0;
}
