/*
 * Typed reads and writes of preferences go through one XML document that the whole process shares.
 * A CStPrefFileXML object holds no data of its own: its constructors replace the shared document
 * and its destructor drops it, while the free Pref functions work on whichever document is there
 * at that moment. The accessors check the document and their pointers before touching a value, so
 * a bad call answers false.
 */
#include "framework/cms/CStPrefFileXML.h"

#include "libs/utilities/NXMLFile.h"

#include <memory>

namespace {

// m_file stays set even when opening failed, so a non-null pointer does not mean that the file was
// readable; m_status tells that.
struct Preferences
{
    std::unique_ptr<NXMLFile> m_file;
    int16_t m_status = 0;
};

Preferences& State()
{
    static Preferences state;
    return state;
}

// Saves (through the file's destructor) and forgets the open document.
void CloseOpen()
{
    State().m_file.reset();
    State().m_status = 0;
}

NXMLFile* Open()
{
    return State().m_file.get();
}

template <class T> bool Get(const char* key, T* value)
{
    NXMLFile* file = Open();
    return file && key && value && file->GetValue(key, value);
}

template <class T> bool Set(const char* key, T value)
{
    NXMLFile* file = Open();
    return file && key && file->SetValue(key, value);
}

} // namespace

CStPrefFileXML::CStPrefFileXML(const NString& fileName, const NString& subfolder)
{
    NPath path;
    const int16_t status = MakePrefFilePath(fileName, subfolder, path);
    // Runs for an empty file name too, with path still empty, so the document open before is
    // closed in either case; -43 then replaces the status of this attempt.
    Open(path);
    if (status != 0)
        State().m_status = status;
}

CStPrefFileXML::CStPrefFileXML(const NPath& path)
{
    Open(path);
}

CStPrefFileXML::~CStPrefFileXML()
{
    CloseOpen();
}

void CStPrefFileXML::Open(const NPath& path)
{
    // The old document must be saved before the new one is read: if both are the same file, the
    // new object would otherwise load the content from before the last changes.
    CloseOpen();
    auto file = std::make_unique<NXMLFile>();
    State().m_status = static_cast<int16_t>(file->Open(path.GetUtf8()));
    State().m_file = std::move(file);
}

int16_t CStPrefFileXML::MakePrefFilePath(const NString& fileName, const NString& subfolder, NPath& path)
{
    if (fileName.IsEmpty())
        return -43;
    NPath folder = NPath::GetAppDataFolder();
    if (!subfolder.IsEmpty())
        folder = NPath(folder, subfolder.GetUtf8());
    path = NPath(NPath(folder, fileName.GetUtf8()).GetUtf8());
    return 0;
}

bool PrefGetBoolean(const char* key, uint8_t* value)
{
    bool flag = false;
    if (!value || !Get(key, &flag))
        return false;
    *value = flag ? 1 : 0;
    return true;
}

bool PrefGetBool(const char* key, bool* value)
{
    return Get(key, value);
}

bool PrefGetChar(const char* key, int8_t* value)
{
    // Read through 32 bits, the width PrefSetChar writes. A stored number outside -128..127 keeps
    // its low byte: 200 comes back as -56.
    int32_t wide = 0;
    if (!value || !Get(key, &wide))
        return false;
    *value = static_cast<int8_t>(wide);
    return true;
}

bool PrefGetShort(const char* key, int16_t* value)
{
    return Get(key, value);
}

bool PrefGetLong(const char* key, int32_t* value)
{
    return Get(key, value);
}

bool PrefGetUChar(const char* key, uint8_t* value)
{
    return Get(key, value);
}

bool PrefGetUShort(const char* key, uint16_t* value)
{
    return Get(key, value);
}

bool PrefGetULong(const char* key, uint32_t* value)
{
    return Get(key, value);
}

bool PrefGetDouble(const char* key, double* value)
{
    return Get(key, value);
}

bool PrefGetFloat(const char* key, float* value)
{
    return Get(key, value);
}

bool PrefGetText(const char* key, char* buffer, size_t capacity)
{
    NXMLFile* file = Open();
    return file && key && buffer && capacity > 0 &&
           file->GetValue(key, buffer, NString::kEncodingSystem, capacity);
}

bool PrefGetPString(const char* key, unsigned char* pascal)
{
    NXMLFile* file = Open();
    return file && key && pascal && file->GetValue(key, pascal, NString::kEncodingSystem);
}

bool PrefGetString(const char* key, std::string* value)
{
    NXMLFile* file = Open();
    if (!file || !key || !value)
        return false;
    std::string withMark;
    if (!file->GetValue(key, &withMark))
        return false;
    // The file object hands texts out with their UTF-8 mark; callers get the bare bytes.
    *value = withMark.rfind("\xEF\xBB\xBF", 0) == 0 ? withMark.substr(3) : withMark;
    return true;
}

bool PrefSetBoolean(const char* key, int32_t value)
{
    // Higher bits are ignored: 256 (0x100) stores false, 257 stores true.
    return Set(key, (value & 0xFF) != 0);
}

bool PrefSetBool(const char* key, bool value)
{
    return Set(key, value);
}

bool PrefSetChar(const char* key, int8_t value)
{
    return Set(key, static_cast<int32_t>(value));
}

bool PrefSetShort(const char* key, int16_t value)
{
    return Set(key, value);
}

bool PrefSetLong(const char* key, int32_t value)
{
    return Set(key, value);
}

bool PrefSetUChar(const char* key, uint8_t value)
{
    return Set(key, value);
}

bool PrefSetUShort(const char* key, uint16_t value)
{
    return Set(key, value);
}

bool PrefSetULong(const char* key, uint32_t value)
{
    return Set(key, value);
}

bool PrefSetDouble(const char* key, double value)
{
    return Set(key, value);
}

bool PrefSetFloat(const char* key, float value)
{
    return Set(key, value);
}

bool PrefSetText(const char* key, const char* text)
{
    return Set(key, text ? text : "");
}

bool PrefSetPString(const char* key, const unsigned char* pascal)
{
    // A zero length byte is the empty text, so a null pointer stores an empty value instead of
    // failing.
    static const unsigned char kEmpty[1] = {0};
    return Set(key, pascal ? pascal : kEmpty);
}

bool PrefSetString(const char* key, const std::string& text)
{
    // The type is spelled out because deduction would make T a std::string and copy the text.
    return Set<const std::string&>(key, text);
}

bool PrefRemoveKey(const char* key)
{
    NXMLFile* file = Open();
    if (!file || !key)
        return false;
    // An empty key would name the root itself.
    const std::string k = key;
    if (k.find_first_not_of(" .") == std::string::npos)
        return false;
    return file->Remove(k);
}

// The shared state keeps ownership; the pointer dies when a CStPrefFileXML is next constructed or
// destroyed, so it must not be kept.
NXMLFile* PrefGetContainer()
{
    return Open();
}

// Closing sets the status back to 0, so 0 also comes back when no document is open;
// PrefGetContainer tells the two cases apart.
int16_t PrefGetFileStatus()
{
    return State().m_status;
}
