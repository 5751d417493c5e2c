#pragma once
// A settings file: an XML document bound to a path, read when opened, written
// back when the object is destroyed, with typed values stored as the text of
// elements named prefix.name ("Content" unless SetPrefix says otherwise).
// No operation throws.
#include <cstdint>
#include <memory>
#include <string>

#include "libs/utilities/NBaseObject.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"

class NXML;

class NXMLFile : public NBaseObject
{
public:
    NXMLFile();
    // Binds the path and loads it when the file exists.
    explicit NXMLFile(const std::string& path);
    // Saves to the bound path (creating its folder) when one is bound.
    ~NXMLFile() override;
    NXMLFile(const NXMLFile&) = delete;
    NXMLFile& operator=(const NXMLFile&) = delete;

    // 0 loaded; -43 empty path or missing file (the path is bound all the same
    // unless empty); -999 the file did not parse; -36 any other failure.
    int32_t Open(const std::string& path);
    // Saves a copy elsewhere without binding it: 0, -43 empty path, -998 save failed, -36 other.
    int32_t SaveAs(const std::string& path);
    bool Load(const NString& path);
    bool Save(const NString& path);

    bool GetValue(const std::string& name, bool* value);
    // Copies at most bufferSize - 1 bytes and always terminates the buffer.
    bool GetValue(const std::string& name, char* buffer, int32_t encoding, size_t bufferSize);
    bool GetValue(const std::string& name, char* value);
    bool GetValue(const std::string& name, double* value);
    bool GetValue(const std::string& name, float* value);
    bool GetValue(const std::string& name, int16_t* value);
    bool GetValue(const std::string& name, int32_t* value);
    bool GetValue(const std::string& name, unsigned char* pascal, int32_t encoding);
    // The text with EF BB BF in front.
    bool GetValue(const std::string& name, std::string* value);
    bool GetValue(const std::string& name, uint8_t* value);
    bool GetValue(const std::string& name, uint16_t* value);
    bool GetValue(const std::string& name, uint32_t* value);
    // The "long" getter: the same as the int32 one.
    bool GetLongValue(const std::string& name, int32_t* value) { return GetValue(name, value); }

    bool SetValue(const std::string& name, bool value);
    bool SetValue(const std::string& name, const char* value);
    bool SetValue(const std::string& name, char value);
    bool SetValue(const std::string& name, double value);
    bool SetValue(const std::string& name, float value);
    bool SetValue(const std::string& name, int16_t value);
    bool SetValue(const std::string& name, int32_t value);
    bool SetValue(const std::string& name, const unsigned char* pascal);
    bool SetValue(const std::string& name, const std::string& value);
    bool SetValue(const std::string& name, uint8_t value);
    bool SetValue(const std::string& name, uint16_t value);
    // Written as the signed decimal of the same 32 bits (4294967295 is "-1").
    bool SetValue(const std::string& name, uint32_t value);
    // The "long" setter: the decimal of the signed 32-bit value.
    bool SetLongValue(const std::string& name, int32_t value);

    bool Remove(const std::string& name);
    bool SetPrefix(const std::string& prefix);
    std::string GetPrefix() const;
    static void EnsurePath(const std::string& key, NXML& document);

    NXML& GetDocument() { return *m_document; }
    const NPath& GetPath() const { return m_path; }

private:
    std::string Key(const std::string& name) const;
    bool ReadText(const std::string& name, NString* text);
    bool WriteText(const std::string& name, const std::string& utf8);

    std::unique_ptr<NXML> m_document;
    NPath m_path;
    NString m_prefix;
};
