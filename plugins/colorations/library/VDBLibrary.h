#pragma once
// Colour-library databases: one file of the database kit holding the colour table
// "VDBMS ColorLib" and the table "VDBMS DescriptorLib", whose record 1 holds the
// library's properties. Every operation takes counted references and keeps none.

#include "platform/cmm/jovCMM.h"
#include "plugins/colorations/library/VDBFields.h"

#include <cstdint>
#include <string>

class CVDBColorManagementInfo;
class NString;

using VDBDatabaseRef = fbl::smart_ptr<fbl::I_Database>;

extern const char* const kVDBColorTableName;      // "VDBMS ColorLib"
extern const char* const kVDBDescriptorTableName; // "VDBMS DescriptorLib"

// A database object with the kit's creation options set (1, 2, '/', ':'), or null.
VDBDatabaseRef VDBNewDatabaseObject();
// A new library file with its colour table, or null (nothing is left on disk).
VDBDatabaseRef VDBCreateDatabaseAt(const NString& path);
// The library at the path, or null when it is missing or refused.
VDBDatabaseRef VDBOpenDatabaseAt(const NString& path);
// Closes the database, ignoring errors, and drops the reference.
void VDBCloseDatabase(VDBDatabaseRef& database);
// A copy of the open library at the path; without records, the copy's colour table is
// emptied (its properties stay). False when the copy failed (nothing is left at path).
bool VDBDuplicateDatabase(const VDBDatabaseRef& database, const NString& path, bool withRecords);
// The kit's format version of the file, 0 when it cannot be read.
int32_t VDBGetDatabaseVersionAt(const NString& path);
VDBTableRef VDBGetOrCreateColorLibTable(const VDBDatabaseRef& database);
VDBTableRef VDBGetOrCreateDescriptorTable(const VDBDatabaseRef& database);

// Property getters, true when the value was read. Texts are copied with their NUL
// into out (256 bytes), a text that is not empty preceded by EF BB BF; the length is
// the text's length plus 1, or 0 for an empty value (working-profile names: plus 1
// always). Colour type 0 reads the RGB working-profile name, 2 the CMYK one.
bool VDBGetProfileName(const VDBDatabaseRef& database, char* out, int32_t* length);
bool VDBGetRipSettingsName(const VDBDatabaseRef& database, char* out, int32_t* length);
bool VDBGetWorkingProfileName(const VDBDatabaseRef& database, int16_t colorType, char* out, int32_t* length);
bool VDBGetPassword(const VDBDatabaseRef& database, NString& out);
uint8_t VDBGetRipSettingsEnable(const VDBDatabaseRef& database);
uint8_t VDBGetIsWorkingProfile(const VDBDatabaseRef& database);
bool VDBHasProfileName(const VDBDatabaseRef& database);
bool VDBHasPassword(const VDBDatabaseRef& database);
bool VDBHasRipSettingsName(const VDBDatabaseRef& database);

// Property setters, true when written and stored. Texts keep at most 255 bytes (cut
// at a character boundary).
bool VDBSetProfileName(const VDBDatabaseRef& database, const char* text);
bool VDBSetPassword(const VDBDatabaseRef& database, const char* text);
bool VDBSetRipSettingsName(const VDBDatabaseRef& database, const char* text);
bool VDBSetRipSettingsEnable(const VDBDatabaseRef& database, uint8_t value);
bool VDBSetIsWorkingProfile(const VDBDatabaseRef& database, uint8_t value);
// Makes the first six property fields where missing and writes the default record 1.
void VDBInitDescriptorRecord(const VDBDatabaseRef& database);

// The library's profile (the caller closes it), or null.
jovCMMProfile VDBLoadLibraryProfile(const VDBDatabaseRef& database);
// The file of that profile, or empty.
std::string VDBLibraryProfilePath(const VDBDatabaseRef& database);

CVDBColorManagementInfo* VDBGetForeignPluginObject(const VDBDatabaseRef& database);
// Attaches object when it is not null; answers the object attached before.
CVDBColorManagementInfo* VDBSetForeignPluginObject(const VDBDatabaseRef& database,
                                                   CVDBColorManagementInfo* object);

// A field made as its type code asks (0 means text); 0, or -3108 when the kit made none.
int16_t VDBAddField(const VDBTableRef& table, const char* name, uint16_t* index, int32_t type, uint16_t flags,
                    uint32_t length);
