#pragma once
// The Stork header block: 256 little-endian bytes with the geometry of an engraving job
// and the parameters of the engraver (a laser on a rotary screen) and of the plotter. It
// is the head of a separation file, the output-data block of a GRT file and the payload
// of the document resource 'Hsep'. The record keeps the block consistent: each setter
// limits its value and updates what depends on it, and validation says whether the
// engraver and plotter parameters are usable. Nothing here reports an error.
#include "plugins/storkcommon/GrtRasterBlock.h"
#include "plugins/storkcommon/LittleEndianBlock.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tvrk::stork {

// The image the engraver and plotter sizes are derived from (memory only).
struct StorkImageGeometry
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t drop = 0;    // pixels
    float resolutionX{}; // pixels per mm
    float resolutionY{};
};

// A drop typed as a fraction of the height ("1/3"): numerator in the high 16 bits,
// denominator in the low 16. Digits only count; each part wraps at 16 bits.
uint32_t ParseFractionText(std::string_view text);

class CSTK_SEP_Header
{
public:
    static constexpr size_t kSize = 256;
    static constexpr size_t kRemarksLength = 26;

    static constexpr uint16_t kCompressLines = 1u << 0;
    static constexpr uint16_t kWritePreview = 1u << 1;
    static constexpr uint16_t kValidated = 1u << 3;

    // A fresh block for an image of this size, drop and resolution (stored as given),
    // then the header reset.
    CSTK_SEP_Header(int32_t width, int32_t height, int32_t drop, float resolutionX, float resolutionY);
    // The block read from a file or resource.
    explicit CSTK_SEP_Header(const uint8_t* bytes);
    virtual ~CSTK_SEP_Header() = default;
    CSTK_SEP_Header(const CSTK_SEP_Header&) = delete;
    CSTK_SEP_Header& operator=(const CSTK_SEP_Header&) = delete;

    virtual void Reset();
    virtual void Validate();
    // A header has no raster block: the link is always cleared.
    virtual void SetRaster(GrtRasterBlock* raster);
    virtual void UpdateEngraveFocus();
    virtual void UpdatePlotFocus();

    void SetBlock(const uint8_t* bytes);
    // The bytes as they stand.
    void CopyBlock(uint8_t* bytes) const { m_block.CopyOut(bytes); }
    // Validated first: every block that is stored goes through here.
    void GetBlock(uint8_t* bytes);
    void SyncGeometry();
    const StorkImageGeometry& Geometry() const { return m_geometry; }
    GrtRasterBlock* Raster() const { return m_raster; }

    void ResetEngraver();
    void ResetPlotter();
    void ValidateEngraver();
    void ValidatePlotter();
    void UpdateEngraveTime();
    void UpdatePlotTime();

    // Getters, one a field.
    int32_t DataOffset() const { return m_block.Get<0, int32_t>(); }
    float Stamp() const { return m_block.Get<4, float>(); }
    int32_t SizeX() const { return m_block.Get<48, int32_t>(); }
    int32_t SizeY() const { return m_block.Get<52, int32_t>(); }
    int32_t Drop() const { return m_block.Get<56, int32_t>(); }
    float ResolutionX() const { return m_block.Get<60, float>(); }
    float ResolutionY() const { return m_block.Get<64, float>(); }
    float OpenArea() const { return m_block.Get<68, float>(); }
    uint16_t Flags() const { return m_block.Get<72, uint16_t>(); }
    bool CompressLines() const { return (Flags() & kCompressLines) != 0; }
    bool WritePreview() const { return (Flags() & kWritePreview) != 0; }
    bool Validated() const { return (Flags() & kValidated) != 0; }
    uint16_t EngraverNumber() const { return m_block.Get<76, uint16_t>(); }
    uint16_t PlotterNumber() const { return m_block.Get<78, uint16_t>(); }
    bool Engravable() const { return m_block.Get<80, int16_t>() != 0; }
    bool Plotable() const { return m_block.Get<82, int16_t>() != 0; }
    int32_t RepeatsPerCircumference() const { return m_block.Get<84, int32_t>(); }
    float ScreenCircumference() const { return m_block.Get<88, float>(); }
    float EngraveRepeatWidth() const { return m_block.Get<92, float>(); }
    float EngraveRepeatHeight() const { return m_block.Get<96, float>(); }
    float EngraveResolution() const { return m_block.Get<100, float>(); }
    float EngraveWidth() const { return m_block.Get<104, float>(); }
    float EngraveBegin() const { return m_block.Get<108, float>(); }
    float EngraveSpeed() const { return m_block.Get<112, float>(); }
    float EngraveFocus() const { return m_block.Get<116, float>(); }
    float LaserPower() const { return m_block.Get<120, float>(); }
    int16_t EngraveMode() const { return m_block.Get<124, int16_t>(); }
    uint16_t EngraveTime() const { return m_block.Get<126, uint16_t>(); }
    float PlotRepeatHeight() const { return m_block.Get<128, float>(); }
    float PlotRepeatWidth() const { return m_block.Get<132, float>(); }
    float PlotResolution() const { return m_block.Get<136, float>(); }
    float PlotHeight() const { return m_block.Get<140, float>(); }
    float PlotWidth() const { return m_block.Get<144, float>(); }
    float PlotBegin() const { return m_block.Get<148, float>(); }
    float PlotFocus() const { return m_block.Get<152, float>(); }
    float PlotPower() const { return m_block.Get<156, float>(); }
    float PlotSpeed() const { return m_block.Get<160, float>(); }
    int16_t PlotMode() const { return m_block.Get<164, int16_t>(); }
    uint16_t PlotTime() const { return m_block.Get<166, uint16_t>(); }
    std::string GetRemarks() const { return m_block.GetText<168, kRemarksLength>(); }
    int32_t PreviewOffset() const { return m_block.Get<196, int32_t>(); }
    float StartDeltaX() const { return m_block.Get<204, float>(); }
    float StartDeltaY() const { return m_block.Get<208, float>(); }
    float PulseLength() const { return m_block.Get<212, float>(); }

    // Setters: each limits its value to the field's range and updates its dependants.
    void SetSizeX(int32_t v);
    void SetSizeY(int32_t v);
    void SetDrop(int32_t v);
    void SetResolutionX(float v);
    void SetResolutionY(float v);
    void SetDataOffset(int32_t v) { m_block.Put<0, int32_t>(v); }
    void SetOpenArea(float v) { m_block.Put<68, float>(v); }
    void SetCompressLines(bool on) { SetFlag(kCompressLines, on); }
    void SetWritePreview(bool on) { SetFlag(kWritePreview, on); }
    void SetValidated(bool on) { SetFlag(kValidated, on); }
    void SetPreviewOffset(int32_t v);
    void SetEngravable(bool on) { m_block.Put<80, int16_t>(on ? 1 : 0); }
    void SetPlotable(bool on) { m_block.Put<82, int16_t>(on ? 1 : 0); }
    void SetEngraverNumber(uint16_t v) { m_block.Put<76, uint16_t>(v); }
    void SetPlotterNumber(uint16_t v) { m_block.Put<78, uint16_t>(v); }
    void SetScreenCircumference(float v);
    void SetRepeatsPerCircumference(int32_t n);
    void SetEngraveRepeatWidth(float v);
    void SetEngraveRepeatHeight(float v);
    void SetEngraveResolution(float v);
    void SetEngraveWidth(float v);
    void SetEngraveBegin(float v);
    void SetEngraveSpeed(float v);
    void SetEngraveFocus(float v);
    void SetLaserPower(float v);
    void SetEngraveMode(int16_t v) { m_block.Put<124, int16_t>(v); }
    void SetPulseLength(float v);
    void SetPlotRepeatWidth(float v);
    void SetPlotRepeatHeight(float v);
    void SetPlotResolution(float v);
    void SetPlotWidth(float v);
    void SetPlotHeight(float v);
    void SetPlotBegin(float v);
    void SetPlotFocus(float v);
    void SetPlotPower(float v);
    void SetPlotSpeed(float v);
    void SetPlotMode(int16_t v) { m_block.Put<164, int16_t>(v); }
    void SetStartDeltaX(float v);
    void SetStartDeltaY(float v);
    void SetRemarks(std::string_view text) { m_block.PutText<168, kRemarksLength>(text); }

protected:
    // The reset values both kinds share; the output data changes the stamp and flags.
    void ResetWith(float stamp, uint16_t flags);

    LittleEndianBlock<kSize> m_block;
    GrtRasterBlock* m_raster = nullptr; // borrowed
    StorkImageGeometry m_geometry;

private:
    void SetFlag(uint16_t bit, bool on);
    // A drop keeps its fraction of the image height when the repeat height changes.
    void RescaleDrop(float repeatHeightMm);

    bool m_hasGeometry = false;
};

// The header as the output-data block of a GRT file: reset with stamp 0 and no flags, its
// focus values follow the linked raster block, and a stored block never asks for
// compressed lines or a preview.
class CSTK_SEP_Outputdata : public CSTK_SEP_Header
{
public:
    using CSTK_SEP_Header::CSTK_SEP_Header;

    void Reset() override;
    void Validate() override;
    void SetRaster(GrtRasterBlock* raster) override;
    void UpdateEngraveFocus() override;
    void UpdatePlotFocus() override;
};

} // namespace tvrk::stork
