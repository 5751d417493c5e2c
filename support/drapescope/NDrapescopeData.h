#pragma once
// The 3D-preview model document in memory: the root "DrapescopeModel" with
// "Rate", "Resolution", "SizeX" and "SizeY" and its panels in document order.
// Children of the root other than "Panel" (exact name) are kept as read and
// written back before the panels.
//
// The sizes and resolution given when a model is made are defaults: a document
// that has the attributes keeps its own values, and nothing is scaled while
// reading.

#include "libs/utilities/NPath.h"
#include "support/drapescope/NDrapescopePanel.h"
#include "support/drapescope/NVirtualBaseXML.h"

#include <cstdint>
#include <memory>
#include <vector>

class NDrapescopeData : public NVirtualBaseXML
{
public:
    // The longest model file the file loader reads.
    static constexpr int64_t kMaxFileBytes = 64 * 1024 * 1024;

    // The model of a parsed document; a failure keeps what was read so far.
    NDrapescopeData(const NXML& container, int32_t sizeX, int32_t sizeY, double resolution,
                    void* reserved1 = nullptr, void* reserved2 = nullptr);
    // The model of the file at the path. A missing file, a path that is no file,
    // a file above kMaxFileBytes or a parse error goes to the installed error
    // handler, and the model keeps only its defaults.
    NDrapescopeData(const NPath& path, int32_t sizeX, int32_t sizeY, double resolution,
                    void* reserved1 = nullptr, void* reserved2 = nullptr);
    NDrapescopeData(const NDrapescopeData& other);
    NDrapescopeData& operator=(const NDrapescopeData& other);
    ~NDrapescopeData() override;

    std::string GetTagName() const override { return "DrapescopeModel"; }
    void LoadXML(const NXML& container) override { ReadModel(container, nullptr, nullptr); }
    void WriteXML(NXML& output) const override;
    void Clear() override { DeletePanels(); }
    virtual void LoadModel(const NXML& container) { ReadModel(container, nullptr, nullptr); }
    virtual void SetModelDefaults(int32_t sizeX, int32_t sizeY, double resolution);
    virtual void CopyModel(const NDrapescopeData& model);
    virtual void ReadModel(const NXML& container, void* reserved1, void* reserved2);
    virtual void DeletePanels();

    size_t GetPanelCount() const { return m_panels.size(); }
    // Null when the index is not below the number of panels.
    NDrapescopePanel* GetPanel(int32_t index) const;
    // "Resolution", 72 when absent.
    double GetResolution() const;
    // Stores the resolution; with rescale every panel's model grid is first
    // scaled by the new resolution over the old one.
    void SetResolution(double resolution, bool rescale);

private:
    std::vector<std::unique_ptr<NDrapescopePanel>> m_panels;
};
