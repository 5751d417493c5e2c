#pragma once
// NProfile: the XML record ("ProfileInfo" unless told otherwise) that names a colour
// profile and how colours are converted into it: "ProfileName", "Alias", "Space",
// "Intent", "BlackPoint", "PreserveColors", "Checksum", and optionally the profile's
// own bytes, Base64, as the element's text. It resolves its profile on demand through
// an NPromisedProfile and then refreshes its attributes from the open profile, so
// that what is written back describes the profile actually used.
#include <cstdint>
#include <string>

#include "libs/color/NColorBaseXML.h"
#include "libs/color/NPromisedProfile.h"
#include "libs/utilities/NPath.h"

class NDataContainerArray;

class NProfile : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NProfile)

public:
    // Flags of CreateXML, WriteXML and AppendToProfileList.
    enum : int {
        kProfileEmbedData = 0x08,
        kProfileSkipInstalled = 0x10, // embeds too; the list leaves out installed profiles
        kProfileSkipStandard = 0x20
    };

    explicit NProfile(NColorBaseXML* owner = nullptr);
    NProfile(int options, NColorBaseXML* owner);
    NProfile(int options, std::string tag, NColorBaseXML* owner);
    NProfile(const NPath& file, int options, NColorBaseXML* owner);
    NProfile(const NString& name, int options, NColorBaseXML* owner);
    NProfile(const NXML& xml, int options, NColorBaseXML* owner);
    NProfile(const NXML& xml, int options, std::string tag, NColorBaseXML* owner);
    NProfile(const char* text, int length, int options, NColorBaseXML* owner);
    NProfile(const char* text, int length, int options, std::string tag, NColorBaseXML* owner);
    NProfile(unsigned space, int options, NColorBaseXML* owner);
    NProfile(unsigned space, int options, std::string tag, NColorBaseXML* owner);
    // The caller keeps its reference to handle.
    NProfile(ProfileHandle handle, int options, NColorBaseXML* owner);
    NProfile(ProfileHandle handle, int options, std::string tag, NColorBaseXML* owner);
    NProfile(const NProfile& other);
    NProfile(const NProfile& other, NColorBaseXML* owner);
    NProfile(const NProfile& other, std::string tag, NColorBaseXML* owner);
    ~NProfile() override;
    NProfile& operator=(const NProfile& other);
    static NBaseObject* CreateInstance();

    std::string GetTagName() const override;
    // The owner's working profile of a space; null without an owner.
    ProfileHandle GetWorkingProfileHandle(int space) override;
    void UpdateChecksum(NChecksum& sum) const override;
    virtual NXML CreateXML(int flags);
    virtual int LoadXML(const NXML& xml, ProfileSearchProc callback, void* userData, int options);
    virtual void Refresh();

    void Init(int options, std::string tag, NColorBaseXML* owner);
    void Assign(const NProfile& other);
    void CopyRetagged(const NProfile& other, std::string tag);
    NColorBaseXML* GetOwner() const { return m_owner; }
    void SetOwner(NColorBaseXML* owner) { m_owner = owner; }
    int GetOptions() const { return m_options; }
    NPromisedProfile& GetReference() { return m_reference; }

    void SetFromFile(const NPath& file);
    void SetFromName(const NString& name);
    void SetFromHandle(ProfileHandle handle);
    int SetHandle(ProfileHandle handle);
    void ResetHandle();
    ProfileHandle GetHandle(bool retain);
    int LoadByName(const NString& name, const NPath& alias, ProfileSearchProc callback, void* userData,
                   int options);
    int Load(NString name, NPath alias);
    int Load(NString name, NPath alias, ProfileSearchProc callback, void* userData);
    int SetXMLWithHandle(const NXML& xml, ProfileHandle handle);
    // "Generic sRGB/CMYK/Lab/Gray Profile" become the library's aliases.
    static void MapGenericName(NString& name);

    void GetProfileName(NString& out);
    void GetAlias(NString& out);
    // Space of "Space"; -1 for a missing or unknown word.
    int GetSpace() const;
    bool SetSpace(unsigned space);
    int GetChannelCount() const;
    int GetIntent() const;
    void SetIntent(int intent);
    int GetBlackPoint() const;
    void SetBlackPoint(int blackPoint);
    bool GetPreserveColors() const;
    void SetPreserveColors(bool preserve);
    static int IntentFromString(const std::string& text);
    static std::string IntentToString(int intent);
    static int BlackPointFromString(const std::string& text);
    static std::string BlackPointToString(int blackPoint);
    // The library's checksum of the profile, also written to "Checksum"; 0 without one.
    uint32_t GetChecksum();
    bool Equals(const NProfile& other) const;
    bool Differs(const NProfile& other) const { return !Equals(other); }

    // Finds and opens the profile the record describes: embedded data, the owner by
    // checksum, the working profile, then by alias and name (quietly).
    bool Resolve(ProfileSearchProc callback, void* userData, int options);
    void RefreshSpace();
    void RefreshName();
    void RefreshAlias();

    // Export (NProfileExport.cpp).
    void WriteXML(NXML& out, int flags);
    void AppendToProfileList(NDataContainerArray& list, int flags);
    // A plain file name for the profile: "Alias", else the profile name, else the
    // checksum, reduced to its last component, with the extension icc unless icc or icm.
    void GetFileName(NPath& out);
    // 0; -38 no profile; the library's code; the file layer's error; -4 short write;
    // -999 an exception. The file appears only when complete.
    int ExportTo(const NString& folder, const NString* fileName);
    int InstallInSystemFolder(const NString& relativePath, unsigned short kind);
    bool IsAvailable();
    static int GetSystemProfilePath(const NString& relativePath, NString& out, int kind, int reserved);
    static bool ExistsInSystemFolder(const NString& relativePath, unsigned short kind, int reserved);

private:
    // Drops the open profile, resolves again and refreshes "Space"; 0.
    int ResolveAfresh(ProfileSearchProc callback, void* userData, int options);
    std::string ReadText(const std::string& key) const;
    bool Has(const std::string& key) const;

    std::string m_tag = "ProfileInfo";
    mutable NPromisedProfile m_reference;
    int m_options = 0;
    NColorBaseXML* m_owner = nullptr;
};
