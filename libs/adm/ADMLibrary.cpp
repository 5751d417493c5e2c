// What the library sets up when it is loaded and tears down when it is
// unloaded. The static tables of the basic suite are built by their own
// definitions; the font table is made on first use (wxFont needs the toolkit
// running), and freed here at unload. The custom controls and the resource
// handlers register their class records beside their own code.

#include "libs/adm/ADMFontTable.h"
#include "libs/utilities/gui/_GDIPlatformID.h"

namespace {

class ADMLibrary
{
public:
    // The same platform start-up every deliverable runs, for the library's
    // drawing surfaces.
    ADMLibrary() { (void)_GDIPlatformID::Get(); }
    ~ADMLibrary() { ADMFontTable::Destroy(); }
    ADMLibrary(const ADMLibrary&) = delete;
    ADMLibrary& operator=(const ADMLibrary&) = delete;
};

const ADMLibrary gLibrary;

} // namespace
