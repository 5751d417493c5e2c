#pragma once
// A coloration settings preset (element "ColorationSettings"): the settings a coloration
// carries besides its channels (predominances, dark mode, support density, ink limit,
// simulation type, location) with its profile, proofing and ink-set records, under the
// attribute names and defaults of a coloration, so that a preset compares with and
// copies from one. A preset is read from its long form (the record's own XML) or from
// the short form of earlier versions: a root "Data" with one child per setting, named by
// a four-character key, whose "Content"/"value" holds the value.
#include "libs/color/NColorBaseXML.h"
#include "libs/color/NInkSetting.h"
#include "libs/color/NProfile.h"
#include "libs/color/NProofing.h"

#include <cstdint>
#include <string>

class NColoration;

class NColorationSettings : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NColorationSettings)

public:
    // Preset files larger than this are not read: a preset is a few hundred bytes.
    static constexpr uint32_t kMaxFileBytes = 1u << 20;

    NColorationSettings(int32_t space = 0, NBaseObject* owner = nullptr);
    NColorationSettings(const NColorationSettings&) = delete;
    NColorationSettings& operator=(const NColorationSettings&) = delete;
    ~NColorationSettings() override;
    static NBaseObject* CreateInstance();

    std::string GetTagName() const override;
    // The record's attributes, then its profile, proofing and ink-set records as the
    // children "ProfileInfo", "ProofingInfo" and "InkSettings" when they are not empty.
    NXML GetXML() const override;
    int SetXML(const NXML& xml) override;
    // The eight settings (an absent one feeds its default), the space as decimal text,
    // then the profile's and the proofing record's own fields. "Location" and the ink
    // set do not count.
    void UpdateChecksum(NChecksum& sum) const override;

    // Either form. 0; -1 for a short-form value it cannot take (a gamut colour of fewer
    // than six hexadecimal digits) or anything thrown; else a sub-record's result.
    virtual int LoadXML(const NXML& document, ProfileSearchProc resolver, void* userData, int option);
    // The file at the path (UTF-8): 0; -2 when it cannot be read or parsed (or is larger
    // than kMaxFileBytes); else LoadXML's result.
    virtual int Load(const std::string& path, ProfileSearchProc resolver, void* userData, int option);
    // The same from bytes in memory.
    int LoadText(const void* text, uint32_t length, ProfileSearchProc resolver, void* userData, int option);
    // Writes GetXML's document, replacing the file only when complete: 0, or -2.
    virtual int Save(const std::string& path) const;

    // The coloration has the same settings, profile, proofing and ink set; "Name",
    // "Location" and the space are not compared.
    bool IsEqualToColoration(const NColoration& coloration) const;
    // Takes the coloration's settings, "Location", profile, proofing, ink set and space;
    // "Name" stays.
    void CopyFromColoration(const NColoration& coloration);

    NInkSetting& GetInkSetting() { return m_inkSetting; }
    NProfile& GetProfile() { return m_profile; }
    NProofing& GetProofing() { return m_proofing; }
    int32_t GetSpace() const { return m_space; }
    NBaseObject* GetOwner() const { return m_owner; }

private:
    int LoadShortForm(const NXML& document);

    int32_t m_space = 0;
    NProfile m_profile;
    NProofing m_proofing;
    NInkSetting m_inkSetting;
    NBaseObject* m_owner = nullptr;
};
