/*
 * Creates, opens, copies and closes colour-library databases, and reads and writes the properties
 * kept in record 1 of the descriptor table. The property getters and setters go through
 * ReadProperty and WriteProperty, which find the field by name, turn kit exceptions into false,
 * and on writing make the table, record and field where they are missing. The profile lookup
 * builds on these getters and falls back on the colour table's space when no profile is named. A
 * database object gets its creation options before its location, and its location before it is
 * created or opened.
 */
#include "plugins/colorations/library/VDBLibrary.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "libs/utilities/NString.h"
#include "platform/base/Utf.h"
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/VDBColors.h"

#include <cstring>
#include <string>

const char* const kVDBColorTableName = "VDBMS ColorLib";
const char* const kVDBDescriptorTableName = "VDBMS DescriptorLib";

namespace {

// Size of a text property's buffer, for reading as well as writing. Callers that pass an out
// buffer to the text getters must provide this many bytes.
constexpr size_t kPropertyBytes = 256;
// The first six property fields, made together; "__IsWorkingProfile" comes when it is
// first written.
constexpr const char* kTextProperties[] = {"__Password", "__ProfileName", "__WorkingProfileNameRGB",
                                           "__WorkingProfileNameCMYK", "__RipSettingsName"};

fbl::smart_ptr<fbl::I_Location> Location(const NString& path)
{
    return fbl::CreateDiskLocation(path.GetWString());
}

VDBTableRef GetOrCreateTable(const VDBDatabaseRef& database, const char* name)
{
    if (!database)
        return nullptr;
    const fbl::String kitName(name);
    if (auto table = database->get_Table(kitName))
        return table;
    // The table is looked up again after its creation, so a caller gets null if the kit still does
    // not find it.
    database->CreateTable(kitName, 0, 0, 1);
    return database->get_Table(kitName);
}

// Record 1 of the descriptor table made current, or null.
VDBTableRef DescriptorRecord(const VDBDatabaseRef& database)
{
    // Even a read makes the descriptor table when it is missing, but not its record: the table
    // then has no records and the answer is null.
    auto table = VDBGetOrCreateDescriptorTable(database);
    if (!table || table->get_RecordCount() == 0 || !table->put_RecID(1))
        return nullptr;
    return table;
}

// A property's bytes read into a zeroed buffer; false when it cannot be read. A text
// cut to the buffer still counts as read.
bool ReadProperty(const VDBDatabaseRef& database, const char* name, unsigned char* buffer, uint32_t size)
{
    // Cleared first, so that a failed read leaves an empty text and the test of buffer[0] below
    // sees nothing left over from the caller.
    std::memset(buffer, 0, size);
    try {
        auto table = DescriptorRecord(database);
        const uint16_t index = table ? VDBFindFieldByName(table, name, false) : 0;
        if (index == 0)
            return false;
        return VDBReadField(table, index, buffer, size) == 1 || buffer[0] != 0;
    } catch (const fbl::xException&) {
        return false;
    }
}

// Finds or makes everything the value needs, in this order: table, record 1, field. The value goes
// into the current record, so record 1 must be selected before the field is written, and
// UpdateRecord must follow to store it. False can also come after some of these were made, for
// instance a new field whose write failed.
bool WriteProperty(const VDBDatabaseRef& database, const char* name, int32_t type, const void* bytes,
                   uint32_t size)
{
    try {
        auto table = VDBGetOrCreateDescriptorTable(database);
        if (!table)
            return false;
        // Done for an empty table only, because the call applies the defaults to record 1 and
        // would run over properties already stored there.
        if (table->get_RecordCount() == 0)
            VDBInitDescriptorRecord(database);
        if (!table->put_RecID(1))
            return false;
        uint16_t index = VDBFindFieldByName(table, name, false);
        if (index == 0)
            index = VDBCreateField(table, name, type, 0, 0);
        if (index == 0 || VDBWriteField(table, index, kVDBModeCurrentRecord, bytes, size) != 1)
            return false;
        table->UpdateRecord();
        table->Flush();
        return true;
    } catch (const fbl::xException&) {
        return false;
    }
}

// Both out and length may be null, and neither is touched when the property cannot be read. The
// length counts the end byte: a text of 4 bytes gives 5. An empty text gives 1 when emptyCounts is
// set and 0 otherwise, which lets HasText tell empty from filled by the length alone.
bool ReadText(const VDBDatabaseRef& database, const char* name, char* out, int32_t* length, bool emptyCounts)
{
    unsigned char buffer[kPropertyBytes];
    if (!ReadProperty(database, name, buffer, sizeof buffer))
        return false;
    const size_t n = strnlen(reinterpret_cast<char*>(buffer), sizeof buffer - 1);
    if (out)
        std::memcpy(out, buffer, n + 1);
    if (length)
        *length = n != 0 || emptyCounts ? static_cast<int32_t>(n + 1) : 0;
    return true;
}

bool WriteText(const VDBDatabaseRef& database, const char* name, const char* text)
{
    char buffer[kPropertyBytes] = {};
    const std::string value = text ? text : "";
    // At most 255 bytes are copied into the zeroed buffer, so a NUL always remains at the end. The
    // whole buffer is written, not just the text, so a shorter value leaves no tail of a longer
    // one.
    std::memcpy(buffer, value.data(), tvrk::base::Utf::Utf8Cut(value, kPropertyBytes - 1));
    return WriteProperty(database, name, 19, buffer, sizeof buffer);
}

// A stored 0 and a property that cannot be read give the same answer.
uint8_t ReadByte(const VDBDatabaseRef& database, const char* name)
{
    unsigned char value = 0;
    return ReadProperty(database, name, &value, 1) ? value : 0;
}

bool HasText(const VDBDatabaseRef& database, const char* name)
{
    int32_t length = 0;
    return ReadText(database, name, nullptr, &length, false) && length > 0;
}

} // namespace

VDBDatabaseRef VDBNewDatabaseObject()
{
    try {
        auto database = fbl::CreateDatabase(1, false);
        const int32_t options[] = {1, 2, '/', ':'};
        for (int slot = 0; slot < 4; ++slot)
            database->put_CreationOption(slot, options[slot]);
        return database;
    } catch (const fbl::xException&) {
        return nullptr;
    }
}

VDBDatabaseRef VDBCreateDatabaseAt(const NString& path)
{
    auto database = VDBNewDatabaseObject();
    if (!database)
        return nullptr;
    try {
        database->put_Location(Location(path));
        database->Create();
        database->CreateTable(fbl::String(kVDBColorTableName), 0, 0, 1);
        database->get_Table(1)->Flush();
        return database;
    } catch (const fbl::xException&) {
        // An open database means that Create succeeded and a later step failed, so the file is
        // this call's own and is removed. When Create itself failed, a file already at the path is
        // left alone. The database is closed before the removal because some platforms refuse to
        // delete an open file.
        if (database->get_IsOpen()) {
            VDBCloseDatabase(database);
            std::remove(path.GetUtf8().c_str());
        }
        return nullptr;
    }
}

VDBDatabaseRef VDBOpenDatabaseAt(const NString& path)
{
    auto database = VDBNewDatabaseObject();
    if (!database)
        return nullptr;
    try {
        database->put_Location(Location(path));
        database->Open();
        return database;
    } catch (const fbl::xException&) {
        return nullptr;
    }
}

// The caller's reference is null afterwards even when Close throws, so a second call does nothing.
void VDBCloseDatabase(VDBDatabaseRef& database)
{
    if (database) {
        try {
            database->Close();
        } catch (const fbl::xException&) {
        }
    }
    database.reset();
}

bool VDBDuplicateDatabase(const VDBDatabaseRef& database, const NString& path, bool withRecords)
{
    if (!database)
        return false;
    try {
        database->CopyTo(Location(path), true);
        if (withRecords)
            return true;
        // The copy is made whole and then emptied through a database object of its own, so the
        // source keeps its records.
        auto copy = VDBOpenDatabaseAt(path);
        if (!copy)
            return false;
        auto table = VDBGetOrCreateColorLibTable(copy);
        table->DeleteAllRecords();
        table->Flush();
        // The table reference is dropped before its database closes.
        table.reset();
        copy->Close();
        return true;
    } catch (const fbl::xException&) {
        return false;
    }
}

int32_t VDBGetDatabaseVersionAt(const NString& path)
{
    try {
        return fbl::GetDatabaseVersion(Location(path));
    } catch (const fbl::xException&) {
        return 0;
    }
}

VDBTableRef VDBGetOrCreateColorLibTable(const VDBDatabaseRef& database)
{
    return GetOrCreateTable(database, kVDBColorTableName);
}

VDBTableRef VDBGetOrCreateDescriptorTable(const VDBDatabaseRef& database)
{
    return GetOrCreateTable(database, kVDBDescriptorTableName);
}

bool VDBGetProfileName(const VDBDatabaseRef& database, char* out, int32_t* length)
{
    return ReadText(database, "__ProfileName", out, length, false);
}

bool VDBGetRipSettingsName(const VDBDatabaseRef& database, char* out, int32_t* length)
{
    return ReadText(database, "__RipSettingsName", out, length, false);
}

// Any colour type but 0 and 2 is refused before out and length are touched. Unlike the other
// names, an empty one reports length 1, not 0.
bool VDBGetWorkingProfileName(const VDBDatabaseRef& database, int16_t colorType, char* out, int32_t* length)
{
    if (colorType != 0 && colorType != 2)
        return false;
    return ReadText(database, colorType == 0 ? "__WorkingProfileNameRGB" : "__WorkingProfileNameCMYK", out,
                    length, true);
}

bool VDBGetPassword(const VDBDatabaseRef& database, NString& out)
{
    char buffer[kPropertyBytes];
    int32_t length = 0;
    if (!ReadText(database, "__Password", buffer, &length, false))
        return false;
    // An empty stored password answers true but leaves out as it was, so the caller should pass in
    // an empty string.
    if (length > 0)
        out = NString(buffer);
    return true;
}

uint8_t VDBGetRipSettingsEnable(const VDBDatabaseRef& database)
{
    return ReadByte(database, "__RipSettingsEnable");
}

uint8_t VDBGetIsWorkingProfile(const VDBDatabaseRef& database)
{
    return ReadByte(database, "__IsWorkingProfile");
}

bool VDBHasProfileName(const VDBDatabaseRef& database)
{
    return HasText(database, "__ProfileName");
}

bool VDBHasPassword(const VDBDatabaseRef& database)
{
    return HasText(database, "__Password");
}

bool VDBHasRipSettingsName(const VDBDatabaseRef& database)
{
    return HasText(database, "__RipSettingsName");
}

bool VDBSetProfileName(const VDBDatabaseRef& database, const char* text)
{
    return WriteText(database, "__ProfileName", text);
}

bool VDBSetPassword(const VDBDatabaseRef& database, const char* text)
{
    return WriteText(database, "__Password", text);
}

bool VDBSetRipSettingsName(const VDBDatabaseRef& database, const char* text)
{
    return WriteText(database, "__RipSettingsName", text);
}

bool VDBSetRipSettingsEnable(const VDBDatabaseRef& database, uint8_t value)
{
    return WriteProperty(database, "__RipSettingsEnable", 2, &value, 1);
}

// VDBInitDescriptorRecord does not make this field; the first write does, and until then
// VDBGetIsWorkingProfile answers 0.
bool VDBSetIsWorkingProfile(const VDBDatabaseRef& database, uint8_t value)
{
    return WriteProperty(database, "__IsWorkingProfile", 2, &value, 1);
}

// The fields are made before the defaults are set, so that the defaults can cover them. Kit
// exceptions pass to the caller here; WriteProperty catches them for its own call.
void VDBInitDescriptorRecord(const VDBDatabaseRef& database)
{
    auto table = VDBGetOrCreateDescriptorTable(database);
    if (!table)
        return;
    for (const char* name : kTextProperties)
        if (VDBFindFieldByName(table, name, false) == 0)
            VDBCreateField(table, name, 19, 0, 0);
    if (VDBFindFieldByName(table, "__RipSettingsEnable", false) == 0)
        VDBCreateField(table, "__RipSettingsEnable", 2, 0, 0);
    const bool hadRecords = table->get_RecordCount() != 0;
    table->put_RecID(1);
    VDBSetRecordDefaults(table);
    // Record 1 is updated when it could be selected. An empty table, or one with records but no
    // current record after the selection (id 0), gets a new record instead.
    if (hadRecords && table->get_RecID() != 0)
        table->UpdateRecord();
    else
        table->AddRecord();
    table->Flush();
}

std::string VDBLibraryProfilePath(const VDBDatabaseRef& database)
{
    char name[kPropertyBytes];
    if (!VDBGetProfileName(database, name, nullptr))
        return {};
    TProfileEntry entry;
    // A named profile that is not found gives an empty path; the default below is used only when
    // the stored name is empty. A name property that cannot be read has already ended the search
    // above.
    if (name[0] != 0)
        return FindProfileInfo(NString(name), entry, false, kProfileListAll) ? entry.m_path : std::string();
    int16_t space = -1;
    try {
        space = VDBTableSpaceIndex(VDBGetOrCreateColorLibTable(database));
    } catch (const fbl::xException&) {
        return {};
    }
    // Picks the profile list in which the default must be found: space 0 searches RGB, 2 CMYK and
    // 3 Lab. Any other space, including the -1 set above, gives list 0 and so an empty path.
    const int32_t list = space == 0   ? kProfileListRGB
                         : space == 2 ? kProfileListCMYK
                         : space == 3 ? kProfileListLab
                                      : 0;
    const NString defaultName(GetLibraryDefaultProfileName(space), NString::kEncodingUTF8);
    return list != 0 && FindProfileInfo(defaultName, entry, false, list) ? entry.m_path : std::string();
}

jovCMMProfile VDBLoadLibraryProfile(const VDBDatabaseRef& database)
{
    const std::string path = VDBLibraryProfilePath(database);
    return path.empty() ? nullptr : jovCMM_LoadProfileFromFile(path.c_str());
}

CVDBColorManagementInfo* VDBGetForeignPluginObject(const VDBDatabaseRef& database)
{
    auto plugin = fbl::QueryInterface<fbl::I_ForeignPlugin>(database);
    // The kit holds a bare pointer, so this cast is right only if whatever was attached is a
    // CVDBColorManagementInfo, as VDBSetForeignPluginObject ensures for its own calls.
    return plugin ? static_cast<CVDBColorManagementInfo*>(plugin->get_Xtra()) : nullptr;
}

CVDBColorManagementInfo* VDBSetForeignPluginObject(const VDBDatabaseRef& database,
                                                   CVDBColorManagementInfo* object)
{
    auto plugin = fbl::QueryInterface<fbl::I_ForeignPlugin>(database);
    if (!plugin)
        return nullptr;
    auto* previous = static_cast<CVDBColorManagementInfo*>(plugin->get_Xtra());
    // Null does not detach: the call then just reports the current object. A replaced object is
    // not deleted here but handed back to the caller.
    if (object != nullptr)
        plugin->put_Xtra(object);
    return previous;
}

int16_t VDBAddField(const VDBTableRef& table, const char* name, uint16_t* index, int32_t type, uint16_t flags,
                    uint32_t length)
{
    if (index)
        *index = 0;
    uint16_t made = 0;
    try {
        made = VDBCreateField(table, name, type == 0 ? 19 : type, flags, length);
    } catch (const fbl::xException&) {
        made = 0;
    }
    if (index)
        *index = made;
    // An exception and an index of 0 from the kit end alike, with -3108 and *index at 0.
    return made != 0 ? 0 : -3108;
}
