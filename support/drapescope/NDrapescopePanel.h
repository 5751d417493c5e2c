#pragma once
// A panel of the 3D-preview model: a part of the model photograph described by
// a model grid (photograph pixels) and a texture grid (texture pixels), whose
// cells correspond one to one, with its texture record and fill colour.
//
// Attributes with their defaults: "Name" "", "Brightness" "0", "Contrast" "0",
// "Light" "255", "FillMode" "image", "MaskIndex" "-1", "MaskName" "",
// "ShadowsIndex" "-2", "ShadowsName" "", "GroupID" "0". The children
// "Texture", "Color", "ModelGrid" and "TextureGrid" are regenerated at the end
// of the element, in that order; everything else is kept as read.

#include "support/drapescope/NVirtualBaseXML.h"
#include "support/drapescope/NVirtualColor.h"
#include "support/drapescope/NVirtualModelGrid.h"
#include "support/drapescope/NVirtualTexture.h"
#include "support/drapescope/NVirtualTextureGrid.h"

class NDrapescopePanel : public NVirtualBaseXML
{
public:
    // The panel element read at the resolution of the model (pixels per inch).
    NDrapescopePanel(const NXML& container, double resolution, void* reserved1 = nullptr,
                     void* reserved2 = nullptr);
    NDrapescopePanel(const NDrapescopePanel& panel);
    NDrapescopePanel& operator=(const NDrapescopePanel& panel);
    ~NDrapescopePanel() override;

    std::string GetTagName() const override { return "Panel"; }
    void SetDefaults() override;
    void WriteXML(NXML& output) const override;
    virtual void LoadPanel(const NXML& container, double resolution) { ReadPanel(container, resolution); }
    virtual void CopyPanel(const NDrapescopePanel& panel);
    virtual void ReadPanel(const NXML& container, double resolution, void* reserved1 = nullptr,
                           void* reserved2 = nullptr);

    // (x, y) = (h, v) inside the outline of the model grid (its edges included).
    bool ContainsPoint(int32_t x, int32_t y) const;
    // The texture point of the photograph point (x, y) with the texture turned
    // by the texture's "Angle" less angle (degrees): 0 with textureX = h and
    // textureY = v, or -1 when the point lies in no cell of the model grid
    // (outputs then unchanged). Coordinates that come out as no number or
    // beyond the int range give 0 or the nearest limit.
    int32_t CalculateTexturePoint(int32_t x, int32_t y, double angle, int32_t& textureX,
                                  int32_t& textureY) const;
    // Brings the texture grid from the texture's "Resolution" to resolution and
    // stores it there; nothing when the two are equal or the grid's bounds have
    // no width or no height.
    void SetTextureResolution(double resolution);

    NVirtualTexture& GetTexture() { return m_texture; }
    const NVirtualTexture& GetTexture() const { return m_texture; }
    NVirtualColor& GetColor() { return m_color; }
    const NVirtualColor& GetColor() const { return m_color; }
    NVirtualModelGrid& GetModelGrid() { return m_modelGrid; }
    const NVirtualModelGrid& GetModelGrid() const { return m_modelGrid; }
    NVirtualTextureGrid& GetTextureGrid() { return m_textureGrid; }
    const NVirtualTextureGrid& GetTextureGrid() const { return m_textureGrid; }

private:
    NVirtualTexture m_texture;
    NVirtualColor m_color;
    NVirtualModelGrid m_modelGrid;
    NVirtualTextureGrid m_textureGrid;
};
