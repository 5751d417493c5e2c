#pragma once
// A print scheme (document "PrintScheme"): its inks, the printer's output
// profile, the colour-engine configuration and the job settings. Unknown
// attributes and children of the document stay in the record store and are
// written back. Inks of the document are the "Ink" children (exact name) of
// "InkSet"; "OutputProfile" "Filename" is opened beside the file the document
// came from (or as given without one).
#include "libs/color/InkSchemeTable.h"
#include "libs/color/NChromuxCfg.h"
#include "libs/color/NColor.h"
#include "libs/color/NInkColor.h"
#include "libs/color/NJobSettings.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/NPath.h"

#include <memory>
#include <string>
#include <vector>

class NInkLevels;

class NInkScheme : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NInkScheme)
public:
    using Inks = std::vector<std::unique_ptr<NInkColor>>;

    NInkScheme();
    NInkScheme(const NInkScheme& other);
    // location: the file the XML came from, or null. options are not used.
    NInkScheme(const NXML& xml, const NString* location, unsigned options);
    NInkScheme(const char* text, int length, const NString* location, unsigned options);
    NInkScheme(const NPath& file, unsigned options);
    // The caller keeps its reference to profile.
    NInkScheme(const InkSchemeTable& table, ProfileHandle profile);
    NInkScheme& operator=(const NInkScheme& other);
    ~NInkScheme() override;
    static NBaseObject* CreateInstance();

    std::string GetTagName() const override;
    NXML GetXML() const override;
    // Replaces the inks by the document's (LoadXML without a location).
    int SetXML(const NXML& xml) override;
    // No record element and no inks.
    bool IsEmpty() const override;
    // "Description", the path's bytes, the output profile's checksum (signed
    // decimal), then each ink, the engine configuration and the job settings.
    void UpdateChecksum(NChecksum& sum) const override;
    // The record store holds the "PrintScheme" element.
    virtual bool HasRecord() const;

    // Reads a document, appending its inks. 0, the engine configuration's or job
    // settings' code, or -1.
    int LoadXML(const NXML& xml, const NString* location);
    void WriteXML(NXML& out) const;

    void Assign(const NInkScheme& other);
    // Deletes the inks and closes the output profile.
    void Clear();
    void DeleteInks();
    // Takes ownership.
    void AddInk(NInkColor* ink);
    // Appends a copy.
    void AddInk(const NInkColor& ink);
    int GetInkCount() const { return static_cast<int>(m_inks.size()); }
    Inks::const_iterator InksBegin() const { return m_inks.begin(); }
    Inks::const_iterator InksEnd() const { return m_inks.end(); }
    // A copy; an empty ink outside the list.
    NInkColor GetInk(int index) const;
    // The first ink whose "ID" is the text byte for byte.
    NInkColor* FindInkByID(const std::string& id) const;
    NPath GetPath() const { return m_path; }
    ProfileHandle GetProfileHandle(bool retain) const;
    NProfile GetProfile() const;
    NChromuxCfg GetChromuxCfg() const { return m_chromux; }
    NJobSettings GetJobSettings() const { return m_jobSettings; }
    NChromuxCfg* GetChromuxCfgPtr() { return &m_chromux; }
    NJobSettings* GetJobSettingsPtr() { return &m_jobSettings; }
    // -1 (nothing written) when capacity is below the count; else each ink's
    // value (-1 when it lacks it) and 0.
    int GetChromuxPositions(int* out, size_t capacity) const;
    int GetInkIDs(int* out, size_t capacity) const;
    int GetInkNames(std::string* out, size_t capacity, bool shortNames) const;
    // At most 32 inks; names cut at a UTF-8 character boundary to 3 and 63 bytes.
    void GetInkTable(InkSchemeTable& table) const;
    // Appends the table's inks (count held to 0..32); retains a non-null profile.
    void SetFromTable(const InkSchemeTable& table, ProfileHandle profile);
    // The preview colour of the inks at the levels: 8-bit products of each ink's
    // gradient towards white, then into the output profile. 0.
    int MixInkLevels(NColor& out, const NInkLevels* levels, int option) const;
    // Paths without regard to case, "ProfileName" and "Alias" without regard to
    // case, the inks, the engine configuration and the job settings; output
    // profiles are not compared.
    bool Equals(const NInkScheme& other) const;
    bool Differs(const NInkScheme& other) const { return !Equals(other); }
    uint32_t GetChecksum() const;

private:
    void CloseOutputProfile();

    NPath m_path;
    ProfileHandle m_profile = nullptr;
    Inks m_inks;
    NChromuxCfg m_chromux;
    NJobSettings m_jobSettings;
};
