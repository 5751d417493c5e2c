#pragma once
// The per-user preferences file: one XML document with dotted keys under the root
// "Content" ("General.Languaje" is Content / General / Languaje; parts compare without
// regard to case). Constructing a CStPrefFileXML opens a file as the process-wide
// preferences; destroying any CStPrefFileXML saves and closes whatever file is open.
// The Pref... accessors work on that file and answer false while none is open.
//
// A plug-in's own file is "<plug-in>.xprf" in the subfolder "Tavorin Software" of the
// user's application-data folder ($XDG_CONFIG_HOME); the family file
// "com.Tavorin.Corvana.xml" lies directly in that folder.

#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"

#include <cstdint>
#include <string>

class NXMLFile;

class CStPrefFileXML
{
public:
    // Closes the file open before (saving it), then opens <app data>/<subfolder>/<fileName>.
    CStPrefFileXML(const NString& fileName, const NString& subfolder);
    explicit CStPrefFileXML(const NPath& path);
    virtual ~CStPrefFileXML();
    CStPrefFileXML(const CStPrefFileXML&) = delete;
    CStPrefFileXML& operator=(const CStPrefFileXML&) = delete;

    // -43 for an empty file name (path left as it was); else 0 and the path.
    static int16_t MakePrefFilePath(const NString& fileName, const NString& subfolder, NPath& path);

private:
    static void Open(const NPath& path);
};

bool PrefGetBoolean(const char* key, uint8_t* value);
bool PrefGetBool(const char* key, bool* value);
bool PrefGetChar(const char* key, int8_t* value);
bool PrefGetShort(const char* key, int16_t* value);
bool PrefGetLong(const char* key, int32_t* value);
bool PrefGetUChar(const char* key, uint8_t* value);
bool PrefGetUShort(const char* key, uint16_t* value);
bool PrefGetULong(const char* key, uint32_t* value);
bool PrefGetDouble(const char* key, double* value);
bool PrefGetFloat(const char* key, float* value);
// The text in the system code page, cut to capacity - 1 bytes and always terminated.
bool PrefGetText(const char* key, char* buffer, size_t capacity);
// The text in the system code page as a length byte and up to 255 bytes.
bool PrefGetPString(const char* key, unsigned char* pascal);
// The text as UTF-8 bytes.
bool PrefGetString(const char* key, std::string* value);

bool PrefSetBoolean(const char* key, int32_t value); // low byte non-zero: "Y"
bool PrefSetBool(const char* key, bool value);
bool PrefSetChar(const char* key, int8_t value);
bool PrefSetShort(const char* key, int16_t value);
bool PrefSetLong(const char* key, int32_t value);
bool PrefSetUChar(const char* key, uint8_t value);
bool PrefSetUShort(const char* key, uint16_t value);
bool PrefSetULong(const char* key, uint32_t value); // the same bits as signed decimal
bool PrefSetDouble(const char* key, double value);
bool PrefSetFloat(const char* key, float value);
bool PrefSetText(const char* key, const char* text);
bool PrefSetPString(const char* key, const unsigned char* pascal);
bool PrefSetString(const char* key, const std::string& text);
// Removes the element of the key; the root element is never removed.
bool PrefRemoveKey(const char* key);
// The open document for direct access, or null.
NXMLFile* PrefGetContainer();
// The status of the last opening: 0, -43 no file, -999 not readable as XML, -36 other.
int16_t PrefGetFileStatus();
