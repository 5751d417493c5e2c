#pragma once
// A coloration set (root element "Rodovarerov"): what a colorations file holds. An
// ordered list of colorations, the working profiles that stand in for missing profiles
// of each colour space, and the listed profiles that travel with the file. It loads
// everything, one coloration or only the working profiles, saves with or without
// embedded profiles, is the owner its colorations ask for profiles, and resolves
// relative paths against a base path kept at run time (see README.md).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libs/color/HostCallback.h"
#include "libs/color/NColorBaseXML.h"
#include "libs/color/NColoration.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/NPath.h"

class NDataContainerArray;

class NColorations : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NColorations)

public:
    using Colorations = std::vector<std::unique_ptr<NColoration>>;
    using Profiles = std::vector<std::unique_ptr<NProfile>>;

    // Load indexes: every coloration, or only the working profiles and attributes.
    static constexpr int kLoadAll = -1;
    static constexpr int kLoadWorkingProfilesOnly = -2;
    // Save index of every coloration.
    static constexpr int kSaveAll = -1;
    // Save flags: embed the listed profiles ("Profiles"), and leave out those the
    // library finds by checksum. The set adds kSkipStandard while collecting.
    static constexpr int kSaveProfiles = 0x08;
    static constexpr int kSaveProfilesNotInstalled = 0x10;
    static constexpr int kSkipStandard = 0x20;
    // LoadFile of a file that cannot be parsed.
    static constexpr int kErrUnparsableFile = -39;

    // An empty set of space 0.
    NColorations();
    explicit NColorations(int32_t space);
    // Each loads as LoadFile, Load or LoadBuffer would; failures are not reported.
    NColorations(const NPath& file, int index, ProfileSearchProc resolver, void* userData, int32_t space);
    NColorations(const NXML& document, int index, ProfileSearchProc resolver, void* userData, int32_t space);
    NColorations(const char* text, uint32_t length, int index, ProfileSearchProc resolver, void* userData,
                 int32_t space);
    NColorations(const NColorations& other);
    NColorations& operator=(const NColorations&) = delete;
    ~NColorations() override;
    static NColorations* Create() { return new NColorations(); }

    std::string GetTagName() const override;
    // Loads everything with no resolver and space 0.
    int SetXML(const NXML& xml) override;
    ProfileHandle GetWorkingProfileHandle(int space) override;
    ProfileHandle GetProfileHandleByChecksum(uint32_t checksum) override;

    // 0, or -1 when the document could not be built completely or the file could not
    // be written; a failed save leaves the existing file as it was.
    virtual int SaveFile(const NPath& path, int index, int flags);
    // The set's document; when building it fails, only the set's own element.
    virtual NXML GetXMLDocument(int index, int flags);
    // 0, -39 when the file cannot be parsed, or Load's result.
    virtual int LoadFile(const NPath& path, int index, ProfileSearchProc resolver, void* userData,
                         int32_t space);
    // 0, a coloration's code (colorations read before it stay), -1 for an exception.
    virtual int Load(const NXML& document, int index, ProfileSearchProc resolver, void* userData,
                     int32_t space);
    // 0, -1 when the text cannot be parsed, or Load's result.
    virtual int LoadBuffer(const char* text, uint32_t length, int index, ProfileSearchProc resolver,
                           void* userData, int32_t space);

    // Builds the document into out: 0, or the first failing member's code.
    int WriteXMLDocument(NXML& out, int index, int flags);

    // Colorations.
    void AddColoration(NColoration* coloration, bool copy);
    void RemoveColorationAt(int32_t position);
    void RemoveColoration(NColoration* coloration);
    NColoration* GetColorationAt(int32_t position) const;
    // Takes the coloration at from out of the sequence and inserts it at to of the
    // shortened one; false, and nothing moves, when either position is outside.
    bool MoveColoration(int32_t from, int32_t to);
    // A copy; an empty coloration of space 0 outside the list.
    NColoration CopyColorationAt(int32_t position) const;
    // 0 when held, -1 otherwise.
    int Contains(const NColoration* coloration) const;
    Colorations::const_iterator ColorationsBegin() const { return m_colorations.begin(); }
    Colorations::const_iterator ColorationsEnd() const { return m_colorations.end(); }
    size_t GetColorationCount() const { return m_colorations.size(); }
    // The next coloration from the cursor whose location matches: -1 any, 0 embedded,
    // 1 local, 2 remote, 4 binary; null at the end.
    NColoration* NextByLocation(int32_t& cursor, int32_t location) const;
    NColoration* NextByName(int32_t& cursor, const NString& name) const;
    // -1: all colorations; otherwise those whose location shares a bit with the mask.
    int32_t CountByLocation(int32_t mask) const;
    void ClearColorations();
    // Colorations, working profiles and listed profiles.
    void Clear();

    // Working profiles: at most one per space word ("RGB", "GRAY", "LAB", "CMYK").
    void SetWorkingProfile(const NProfile& profile);
    void SetWorkingProfile(const NProfile& profile, int32_t spaceCode);
    void SetWorkingProfile(const NPath& file, int32_t spaceCode);
    void SetWorkingProfile(ProfileHandle profile, int32_t spaceCode);
    // Codes 1..4 and 7; LAB falls back to the library's Lab profile.
    bool FindWorkingProfile(NProfile& out, int32_t spaceCode);
    const Profiles& GetWorkingProfiles() const { return m_working; }
    const Profiles& GetListedProfiles() const { return m_listed; }
    void ClearWorkingProfiles() { m_working.clear(); }
    void ClearListedProfiles() { m_listed.clear(); }
    void CollectProfiles(NDataContainerArray& list, int flags);
    int ResolveProfiles();
    // -307 for no callback; else the first coloration's nonzero result, or 0.
    int ResolveAllWithHost(HostCallback callback, void* userData);

    int32_t GetSpace() const { return m_space; }
    void SetSpace(int32_t space) { m_space = space; }
    bool GetHideExtraItems() const { return m_hideExtraItems; }
    void SetHideExtraItems(bool hide) { m_hideExtraItems = hide; }
    void SetFilePath(const NPath& path) { m_basePath = path; }
    NPath GetFilePath() const { return m_basePath; }
    // A relative path (either separator) becomes the base path with it appended.
    void MakeAbsolutePath(NString& path) const;
    // An absolute path becomes relative to the base path, with backslash separators as
    // the stored files have them.
    void MakeRelativePath(NString& path) const;

    void CopyFrom(const NColorations& other);
    void AppendCopiesFrom(const NColorations& other);
    bool IsEqual(const NColorations& other) const;
    bool IsNotEqual(const NColorations& other) const { return !IsEqual(other); }

private:
    void Init(int32_t space);
    // From the cursor on, the first coloration that matches (the cursor moves past it).
    template <typename Match> NColoration* Walk(int32_t& cursor, Match match) const;

    int32_t m_space = 0;
    Colorations m_colorations;
    Profiles m_working;
    Profiles m_listed;
    NPath m_basePath;
    bool m_hideExtraItems = false;
    // Profile records ask their owner while they resolve; a question asked again from
    // inside the same lookup gets no answer instead of recursing.
    bool m_answeringWorking = false;
    bool m_answeringListed = false;
};
