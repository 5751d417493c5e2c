#pragma once
// One print scheme in memory ('RpSe'): its name, the printer's output profile with its
// description, the separation-engine configuration (version 1: a parameter-set name and
// extra parameters; version 2: the full paths of the configuration and variables
// files), the ink table of up to 32 inks, the working paths of a print job and the six
// processing options with the output format, compression and multichannel space. It
// holds an open handle of its output profile. Read from and written to print-scheme
// XML (PrintSchemeXML.h), kept by the scheme folder and the host-settings list
// (CRipSettingsFolder.h, CStRipSettingsList.h). See README.md for the flattened form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "libs/color/InkSchemeTable.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"
#include "platform/cmm/jovCMM.h"

class CRipSettingsFolder;

// The ink table of a print scheme is the colour records' ink-scheme table: one layout.
using InkTable = InkSchemeTable;

class CRipSettings
{
public:
    static constexpr uint32_t kTypeCode = 0x52705365; // 'RpSe'
    static constexpr int32_t kFlatVersion = 0x00010000;
    static constexpr size_t kFlatSize = 4964;
    static constexpr size_t kFlatNameField = 336;
    static constexpr size_t kFlatConfigField = 256;
    // Constructor kinds.
    static constexpr int kKindLocal = 0;
    static constexpr int kKindPresvia = 1;
    // The processing options, in their order.
    enum Option : int {
        kRunEngine = 0,
        kCopySource = 1,
        kCopyProfile = 2,
        kCreateXJB = 3,
        kLogColoFiles = 4,
        kExportPreview = 5,
        kOptionCount = 6
    };
    // Colour-space codes of the ink table and of the engine's input.
    static constexpr int16_t kInkRGB = 0;
    static constexpr int16_t kInkCMYK = 2;
    static constexpr int16_t kInkLab = 3;
    static constexpr int16_t kInkGray = 4;

    struct WorkingPath
    {
        std::string variable;
        std::string location;
        int32_t timeout = 10;
        bool create = true;
    };

    // Kind 0 "Local settings", kind 1 "Presvia settings", any other an unnamed scheme.
    CRipSettings(int kind, CRipSettingsFolder* owner);
    CRipSettings(const NString& name, CRipSettingsFolder* owner);
    // The template's settings under a name of its own.
    CRipSettings(const NString& name, const CRipSettings& templateScheme, CRipSettingsFolder* owner);
    CRipSettings(const CRipSettings&) = delete;
    CRipSettings& operator=(const CRipSettings&) = delete;
    virtual ~CRipSettings();

    virtual uint32_t GetTypeCode() const;
    virtual CRipSettingsFolder* GetOwner() const;
    virtual CRipSettings& Assign(const CRipSettings& other);
    virtual bool operator==(const CRipSettings& other) const;
    // The flattened form: exactly GetFlatSize bytes written and read.
    virtual size_t GetFlatSize() const;
    virtual int Flatten(unsigned char** cursor) const;
    virtual int Unflatten(unsigned char** cursor);
    virtual void GetName(NString& out) const;
    virtual void SetName(const NString& name);
    virtual void GetProfileDescription(NString& out) const;
    virtual void SetProfileDescription(const NString& description);
    virtual void GetProfileFile(NString& out) const;
    virtual void SetProfileFile(const NString& file);
    // 0, or -43 when the profile file does not open.
    virtual int LoadOutputProfile();
    virtual int32_t GetEngineVersion() const;
    virtual void SetEngineVersion(int32_t version);
    virtual int16_t GetInputColorspace() const;
    virtual void SetInputColorspace(int16_t code);
    // UTF-8 with its byte-order mark and a terminating zero; false (nothing written)
    // when the capacity cannot hold all three.
    virtual bool GetBaseConfig(char* buffer, size_t capacity) const;
    virtual void GetBaseConfig(NString& out) const;
    // Zero-terminated text in the system code page (UTF-8).
    virtual void SetBaseConfig(const char* text);
    virtual void SetBaseConfig(const NString& text);
    virtual bool GetExtraParams(char* buffer, size_t capacity) const;
    virtual void GetExtraParams(NString& out) const;
    virtual void SetExtraParams(const char* text);
    virtual void SetExtraParams(const NString& text);
    virtual InkTable* GetInkSetPtr();
    virtual void GetInkSet(InkTable& destination) const;
    virtual void SetInkSet(const InkTable& source);
    virtual void GetSourceFile(NString& out) const;
    virtual void SetSourceFile(const NString& file);
    virtual int32_t GetWorkingPathCount() const;
    // The first entry of that variable; each output may be null.
    virtual bool FindWorkingPath(const NString& variable, NString* location, int32_t* timeout,
                                 bool* create) const;
    // 1, or 0 when the index is not below the count; each output may be null.
    virtual int GetWorkingPath(int32_t index, NString* variable, NString* location) const;
    virtual void AddWorkingPath(const NString& variable, const NString& location, int32_t timeout,
                                bool create);
    // The fixed-width texts: a getter refuses a buffer that cannot hold the text and its
    // zero; a setter refuses a text longer than the field (15, 15 and 31 bytes) and
    // keeps the old value.
    virtual bool GetOutputCompression(char* buffer, size_t capacity) const;
    virtual bool SetOutputCompression(const char* text);
    virtual bool GetOutputFormat(char* buffer, size_t capacity) const;
    virtual bool SetOutputFormat(const char* text);
    virtual bool GetMultichannelSpace(char* buffer, size_t capacity) const;
    virtual bool SetMultichannelSpace(const char* text);
    // Options 0..5; false for any other index.
    virtual bool GetOption(int index) const;
    virtual bool SetOption(int index, bool value);
    virtual void GetNote(NString& out) const;
    virtual void SetNote(const NString& note);
    // Everything reset but the working paths, the source file and the note.
    virtual void Init(const NString& name, CRipSettingsFolder* owner);
    virtual void CloseProfile();
    // The settings, not the identity (owner, name, source file, note).
    virtual void CopyFrom(const CRipSettings& other);
    // The settings, not the identity, the working paths or the profile handle.
    virtual bool IsEqual(const CRipSettings& other) const;

    // The file operations of the print-scheme XML (PrintSchemeXML.cpp): 0, -36 for
    // refused content, -43 for a file that cannot be loaded or saved.
    int16_t LoadFromFile(const NString& path);
    int16_t SaveToFile(const NString& path) const;

    jovCMMProfile GetOutputProfile() const { return m_outputProfile; }
    int32_t GetFormatVersion() const { return m_formatVersion; }
    const std::vector<WorkingPath>& GetWorkingPaths() const { return m_workingPaths; }

    // Empties a table: no inks, the code given, identifiers and positions 0xFF, names
    // empty, colours zero.
    static void EmptyInkTable(InkTable& table, int16_t code);

private:
    // Texts are kept as UTF-8.
    CRipSettingsFolder* m_owner = nullptr;
    std::string m_name;
    std::string m_profileDescription;
    InkTable m_inks{};
    std::string m_profileFile;
    int32_t m_engineVersion = 1;
    std::string m_baseConfig;
    std::string m_extraParams;
    int16_t m_inputColorspace = 0;
    std::vector<WorkingPath> m_workingPaths;
    char m_outputFormat[16] = {};
    char m_outputCompression[16] = {};
    char m_multichannelSpace[32] = {};
    bool m_options[kOptionCount] = {};
    int32_t m_formatVersion = 0;
    std::string m_sourceFile;
    std::string m_note;
    jovCMMProfile m_outputProfile = nullptr;
};
