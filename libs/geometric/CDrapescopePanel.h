#pragma once
// One panel of the 3D texture preview: a region of the model photograph with its
// mask and shadows references, tone values, fill, the texture placed on it and
// two float grids (model and texture), with a private undo history of depth 20.
//
// Flat record, version 11 (the version written; versions 1 to 10 are read):
// version byte, Name, MaskName, ShadowsName (64-byte fields, zero-terminated),
// Brightness, Angle, TextureResolution, texture path length k and bytes,
// ColorSpace, Color, FillMode, Contrast, Light, Scale, 110 reserved bytes, then
// the texture grid and the model grid in the float selection grid's form; all
// numbers big-endian. Reading goes through a byte budget: a record that passes
// the end of its block, a name length above 63 or a fixed grid above 33 × 33
// answers -108 and nothing is read outside the block.

#include "libs/geometric/CFGridSelection.h"
#include "libs/geometric/CMarker.h"
#include "libs/utilities/CStreamUndo.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"

#include <cstdint>
#include <memory>

class CDrapescopeData;

class CDrapescopePanel : public CMarker
{
public:
    static constexpr int16_t kOldRecordBlock = -1;
    static constexpr uint8_t kVersion = 11;

    CDrapescopePanel(CMemoryController* controller, double resolution, CDrapescopeData* owner = nullptr);
    CDrapescopePanel(CMemoryController* controller, double resolution, CDrapescopeData* owner,
                     const VRect& rect);
    CDrapescopePanel(CMemoryController* controller, double resolution, CDrapescopeData* owner,
                     const CFGridSelection& modelGrid);
    // A copy of source owned by owner.
    CDrapescopePanel(const CDrapescopePanel& source, CDrapescopeData* owner);
    CDrapescopePanel(const CDrapescopePanel&) = delete;
    CDrapescopePanel& operator=(const CDrapescopePanel&) = delete;
    virtual ~CDrapescopePanel();

    // 0; -108 when the state cannot be kept.
    virtual int16_t SaveUndoState();
    virtual void DiscardUndoState();
    // 1 with nothing to undo; else the status of reading the previous state.
    virtual int16_t Undo();
    virtual int16_t Redo();
    virtual void ClearUndo();
    virtual bool CanUndo() const;
    virtual bool CanRedo() const;
    virtual int32_t GetFlatSize() const;
    virtual int16_t Flatten(unsigned char* destination) const;
    // From a block of length bytes (see above); 0xFFFF (-1) after an old record
    // with a non-empty embedded block.
    virtual int16_t Unflatten(const unsigned char* source, int32_t length);
    // The same; read receives the bytes the record took.
    int16_t Unflatten(const unsigned char* source, int32_t length, int32_t* read);

    void SetDefaults(double resolution);
    // Owner, names, tones, scale, angle, grids, texture path, fill, state,
    // group, aux path, flag and visibility; then the undo history is emptied.
    // MaskIndex, ShadowsIndex and TextureResolution stay this panel's own.
    void CopyFrom(const CDrapescopePanel& source);
    void SetRect(const VRect& rect);
    void SetRectScaled(const VRect& rect, double factor);
    // The model grid, and the texture grid as its unfolded mesh.
    void SetModelGrid(const CFGridSelection& grid);
    void AssignModelGrid(const CFGridSelection& grid);
    void AssignTextureGrid(const CFGridSelection& grid);
    CFGridSelection& GetModelGrid() { return *m_modelGrid; }
    CFGridSelection& GetTextureGrid() { return *m_textureGrid; }
    const CFGridSelection& GetModelGrid() const { return *m_modelGrid; }
    const CFGridSelection& GetTextureGrid() const { return *m_textureGrid; }
    void GetModelBounds(VRect& bounds) const;
    void OffsetModel(float dh, float dv);
    // The mean ratio of the model's to the texture's physical width and height.
    double GetTextureScale(double resolution) const;
    // Scales the texture grid by f about its top-left corner.
    void ScaleTexture(double factor);
    void ApplyRate(double resolution, double rate);
    double GetMaxRate(double resolution) const;
    void SetTextureResolution(double resolution, bool rescale);
    double GetTextureResolution() const { return m_textureResolution; }

    // At most the first 63 bytes are kept.
    void SetName(const char* text);
    void SetMaskName(const char* text);
    void SetShadowsName(const char* text);
    // The text (with its byte-order mark) and a terminating zero, only when it is
    // shorter than size; else the buffer is left.
    void GetName(char* buffer, int32_t size) const;
    void GetMaskName(char* buffer, int32_t size) const;
    void GetShadowsName(char* buffer, int32_t size) const;
    void SetTexturePath(const char* bytes);
    void SetAuxPath(const char* bytes);
    int16_t GetTexturePath(std::string& bytes) const;
    bool HasTexturePath() const { return !m_texturePath.IsEmpty(); }
    // Empties the path; an image fill becomes none.
    int16_t ClearTexturePath();
    int16_t GetColor(uint8_t color[4], int16_t& space) const;
    void SetColor(const uint8_t color[4], int16_t space);
    int16_t GetBrightnessPercent() const { return static_cast<int16_t>((m_brightness + 100) / 2); }
    void SetBrightnessPercent(int16_t percent) { m_brightness = static_cast<int16_t>(2 * (percent - 50)); }

    // clang-format off
    CDrapescopeData* GetOwner() const { return m_owner; }
    bool IsVisible() const { return m_visible != 0; }
    void SetVisible(bool visible) { m_visible = visible ? 1 : 0; }
    int16_t GetMaskIndex() const { return m_maskIndex; }
    void SetMaskIndex(int16_t v) { m_maskIndex = v; }
    int16_t GetShadowsIndex() const { return m_shadowsIndex; }
    void SetShadowsIndex(int16_t v) { m_shadowsIndex = v; }
    int16_t GetBrightness() const { return m_brightness; }
    void SetBrightness(int16_t v) { m_brightness = v; }
    int16_t GetContrast() const { return m_contrast; }
    void SetContrast(int16_t v) { m_contrast = v; }
    int16_t GetLight() const { return m_light; }
    void SetLight(int16_t v) { m_light = v; }
    double GetScale() const { return m_scale; }
    void SetScale(double v) { m_scale = v; }
    double GetAngle() const { return m_angle; }
    void SetAngle(double v) { m_angle = v; }
    int16_t GetFillMode() const { return m_fillMode; }
    void SetFillMode(int16_t v) { m_fillMode = v; }
    int16_t GetState() const { return m_state; }
    void SetState(int16_t v) { m_state = v; }
    int32_t GetGroupID() const { return m_groupID; }
    void SetGroupID(int32_t v) { m_groupID = v; }
    uint8_t GetFlag() const { return m_flag; }
    void SetFlag(uint8_t v) { m_flag = v; }
    const NPath& GetAuxPath() const { return m_auxPath; }
    // clang-format on

private:
    // A handle holding this panel's record, or null.
    MemoryHandle FlattenToHandle(int16_t& status) const;
    int16_t RestoreFrom(MemoryHandle state);
    // Undo (true) or redo one state.
    int16_t Step(bool undo);
    // Every texture node scaled about origin by (size + growth) / size.
    void StretchTexture(PointF origin, PointF size, PointF growth);

    CMemoryController* m_controller;
    CDrapescopeData* m_owner;
    uint8_t m_visible = 1;
    NString m_name;
    NString m_maskName;
    int16_t m_maskIndex = -1;
    NString m_shadowsName;
    int16_t m_shadowsIndex = -1;
    int16_t m_brightness = 0;
    int16_t m_contrast = 0;
    int16_t m_light = 0;
    double m_scale = 1.0;
    std::unique_ptr<CFGridSelection> m_modelGrid;
    NPath m_texturePath;
    std::unique_ptr<CFGridSelection> m_textureGrid;
    double m_angle = 0;
    double m_textureResolution = 0;
    int16_t m_colorSpace = 0;
    uint8_t m_color[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    int16_t m_fillMode = 0;
    int16_t m_state = 0;
    int32_t m_groupID = 0;
    std::unique_ptr<CStreamUndo> m_undo;
    NPath m_auxPath;
    uint8_t m_flag = 0;
};
