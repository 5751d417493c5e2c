#pragma once
// The job settings of a print scheme (element "JobSettings"): processing
// options and working paths, held as members; the record store keeps the
// rest of the element. Copies carry both members.
#include "libs/color/NProcessingOptions.h"
#include "libs/color/NWorkingPaths.h"

class NJobSettings : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NJobSettings)
public:
    NJobSettings();
    explicit NJobSettings(const NXML& xml);
    NJobSettings(const void* text, uint32_t length);
    NJobSettings(const NJobSettings& other);
    NJobSettings& operator=(const NJobSettings& other);
    ~NJobSettings() override;

    std::string GetTagName() const override;
    // The record store with the parts that are not empty.
    NXML GetXML() const override;
    int SetXML(const NXML& xml) override;
    bool IsEmpty() const override;
    void UpdateChecksum(NChecksum& sum) const override;
    // The record store holds a "JobSettings" element.
    virtual bool HasOwnElement() const;

    NProcessingOptions& GetProcessingOptions() { return m_options; }
    const NProcessingOptions& GetProcessingOptions() const { return m_options; }
    NWorkingPaths& GetWorkingPaths() { return m_paths; }
    const NWorkingPaths& GetWorkingPaths() const { return m_paths; }
    bool operator==(const NJobSettings& other) const;
    bool operator!=(const NJobSettings& other) const { return !(*this == other); }

private:
    NProcessingOptions m_options;
    NWorkingPaths m_paths;
};
