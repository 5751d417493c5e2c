#pragma once
// FILTERCOLOR: a field item whose value is one colour (four floats in one of seven
// spaces, with the name of its profile), drawn as a chip, as a composition text of its
// component values, or as a picture (PATH, RATE) through the shared picture cache.
// The field type says space and depth: 100 + space for a colour set from 8 or 16 bits,
// 128 + space for one set as floats (the reset value, RGB); 114 + space (16-bit) is put
// and drawn but not taken. It can also write its colour into document pixels for cards,
// and exchange it with a data container for drag and drop:
//   'f' + space (16 bytes: four floats), 'g' / 'r' + space (4576-byte gradient record,
//   whose first 16 bytes are its first colour), 'fvPf' (name, 256 bytes), 'path' (512).

#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/ItemRenderers.h"
#include "libs/color/InkSchemeTable.h"
#include "libs/geometric/CScaledDouble.h"
#include "libs/utilities/NPath.h"

#include <array>
#include <memory>

class CLayoutConversionSource;
class CLayoutProofingSource;
class CLayoutSharedImageController;

// The longest profile or colour name an item keeps, in bytes.
constexpr size_t kLayoutColorNameBytes = 256;
constexpr size_t kLayoutInkSelectionBytes = 66;
// The longest separator kept, in bytes.
constexpr size_t kLayoutSeparatorBytes = 31;

// The data-container type of a colour ('f'), gradient ('g') or second gradient family
// ('r') of a space 0..6.
uint32_t LayoutColorDataType(char family, int16_t space);

class CLayoutFilterColorItem : public CLayoutFieldItem
{
public:
    CLayoutFilterColorItem(CMemoryController* controller, CLayoutElement* parent,
                           const NPath* baseFolder = nullptr);
    ~CLayoutFilterColorItem() override;

    uint32_t GetKind() const override { return kLayoutKindFilterColor; }
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    CLayoutFilterColorItem& operator=(const CLayoutFilterColorItem& other);
    void Draw(NDrawer* drawer, double scale) override;
    int16_t RenderToOutput(const LayoutRenderPass& pass) override;
    bool SetAttribute(const std::string& key, const char* value, int32_t length,
                      const char* baseFolder) override;
    void Reset() override;
    void SetScale(double scale) override;
    void ApplyScaleToGeometry(double factor) override;
    // White RGB at float depth (type 128), the picture path cleared.
    void ClearValue() override;
    // The field's path, then picture content.
    void SetPath(const char* path) override;
    int16_t PutToContainer(CDataContainer* data) override;
    bool CanTakeFromContainer(CDataContainer* data, int32_t flags, int32_t value) override;
    // 0x80 in flags also takes the second gradient family's first colour.
    int16_t TakeFromContainer(CDataContainer* data, int32_t flags, int32_t value,
                              int32_t itemNumber) override;

    void ResetConversion();
    void ResetProofing();
    int16_t GetCompositionSpace() const { return m_compositionSpace; }
    // Also turns composition mode on and the content to colour.
    void SetCompositionSpace(int16_t space);
    bool IsCompositionMode() const { return m_compositionMode; }
    // The separator into a buffer of size bytes, cut at a whole character.
    void GetCompositionSeparator(char* text, size_t size) const;
    const std::string& GetCompositionSeparator() const { return m_separator; }
    // At most 31 bytes are kept, ending at a whole UTF-8 character.
    void SetCompositionSeparator(const char* text);
    uint16_t GetCompositionPrecision() const { return m_precision; }
    void SetCompositionPrecision(uint16_t precision) { m_precision = precision; }
    bool IsCompositionCompact() const { return m_compact; }
    void SetCompositionCompact(bool compact) { m_compact = compact; }
    bool IsCompositionPercent() const { return m_percent; }
    void SetCompositionPercent(bool percent) { m_percent = percent; }
    uint16_t GetArrangement() const { return m_arrangement; }
    void SetArrangement(uint16_t arrangement) { m_arrangement = arrangement; }
    bool HasGaps() const;
    double GetGapWidth(double scale) const { return m_gapWidth.GetScaled(scale); }
    double GetGapHeight(double scale) const { return m_gapHeight.GetScaled(scale); }
    int32_t GetGapDelta() const { return m_gapDelta; }

    NPath GetImagePath() const;
    // The controller's result; on 0 the resolved path becomes the field's path.
    int16_t SetImagePath(const char* path);
    NPath GetImageBaseFolder() const;
    void SetImageBaseFolder(const NPath& folder);
    int32_t GetRateMode() const;
    void SetRateMode(int32_t mode);
    double GetImageFactor() const;
    CLayoutSharedImageController* GetImageController() const { return m_image.get(); }
    void DeleteImageController();

    // The colour, its space (from the field type) and its name, copied into name
    // (capacity bytes with the zero) when it fits, else an empty text there.
    void GetColor(float color[4], int16_t& space, char* name, size_t capacity) const;
    void GetColor16(uint16_t color[4], int16_t& space, char* name, size_t capacity) const;
    void GetColor8(uint8_t color[4], int16_t& space, char* name, size_t capacity) const;
    // Field type 128 + space (0 for a space outside 0 to 6); a null name or one longer
    // than 256 bytes is kept empty; content becomes colour. Without sources the item
    // keeps no conversion and no proofing.
    void SetColor(const float color[4], int16_t space, const char* name,
                  const CLayoutConversionSource* conversion, const CLayoutProofingSource* proofing);
    // Converted to floats first; field type 100 + space.
    void SetColor16(const uint16_t color[4], int16_t space, const char* name,
                    const CLayoutConversionSource* conversion, const CLayoutProofingSource* proofing);
    void SetColor8(const uint8_t color[4], int16_t space, const char* name,
                   const CLayoutConversionSource* conversion, const CLayoutProofingSource* proofing);
    const std::string& GetColorName() const { return m_colorName; }
    int32_t GetContentKind() const { return m_contentKind; }
    void SkipNextDraw() { m_skipNextDraw = true; }
    void SetShowInksA(bool show) { m_showInksA = show; }
    bool GetShowInksA() const { return m_showInksA; }
    void SetShowInksB(bool show) { m_showInksB = show; }
    bool GetShowInksB() const { return m_showInksB; }
    void SetInkSelection(const uint8_t selection[kLayoutInkSelectionBytes]);
    void GetInkSelection(uint8_t selection[kLayoutInkSelectionBytes]) const;
    std::array<uint8_t, kLayoutInkSelectionBytes>& InkSelection() { return m_inkSelection; }
    void SetInkTable(const InkSchemeTable& table) { m_inkTable = table; }
    void GetInkTable(InkSchemeTable& table) const { table = m_inkTable; }
    InkSchemeTable& InkTable() { return m_inkTable; }
    // The inks of the ink table that the ink selection (an InkLevelTable: count, ink
    // identifiers, levels) names, in the selection's order with its levels; empty unless
    // both inks flags are set.
    ItemMultichannel SelectedInks(uint8_t tint) const;
    void SetSourceInfo(int32_t number, int16_t index, const char* text, const char* text2);
    int32_t GetSourceNumber() const { return m_sourceNumber; }
    int16_t GetSourceIndex() const { return m_sourceIndex; }
    const std::string& SourceText() const { return m_sourceText; }
    const std::string& SourceText2() const { return m_sourceText2; }
    const ItemConversion& GetConversion() const { return m_conversion; }
    const ItemProofing& GetProofing() const { return m_proofing; }

    // A list view marks the chip of a marked entry; clearing the value leaves it.
    void SetMarked(bool marked) { m_marked = marked; }
    bool IsMarked() const { return m_marked; }
    void CopyColorValues(const CLayoutFilterColorItem& other);

protected:
    void RegisterColorAttributes(const NPath* baseFolder);
    void ResetColor();
    // The settings of a colour or gradient set from floats: name, content kind,
    // conversion and proofing.
    void TakeColorSettings(const char* name, const CLayoutConversionSource* conversion,
                           const CLayoutProofingSource* proofing);
    // The values Draw and RenderToOutput share.
    struct Geometry
    {
        double resolution;
        int32_t top, left, width, height;
        int32_t borderWidth, borderHeight;
        int32_t gapWidth, gapHeight;
        int16_t fontSize;
    };
    Geometry Measure(double scale) const;
    Rect16 ItemRect(const Geometry& g) const;
    // What a composition text of this item shows; tint is the gradient entry (0 for a
    // colour).
    ItemCompositionSettings CompositionSettings() const;
    ItemTextStyle TextStyle(const Geometry& g) const;
    void DrawColorContent(NDrawer* drawer, const Geometry& g, const Rect16& rect, const float color[4],
                          int16_t space, uint8_t entry);
    void DrawBorder(NDrawer* drawer, const Geometry& g);
    int16_t RenderColor(const LayoutRenderPass& pass, const VRect& rect, const float color[4], int16_t space);
    // 'fvPf' with the colour name when there is one and result is 0; the last result.
    int16_t PutNameToContainer(CDataContainer* data, int16_t result);
    // The first steps of a take: a dropped 'path' item n becomes the picture (true: the
    // take is done, also without data); otherwise name gets 'fvPf' item n.
    bool TakePathOrName(CDataContainer* data, int32_t itemNumber, std::string& name);
    // The first gradient record of item n: the second family first when flags has 0x80,
    // then 'g', each family in space order; record receives 4576 bytes.
    static bool FindGradientRecord(CDataContainer* data, int32_t flags, int32_t itemNumber, uint8_t* record,
                                   int16_t& space);
    // Reads 'fvPf' item n into name (zero-filled, at most 256 bytes).
    static std::string ReadName(CDataContainer* data, int32_t itemNumber);
    static bool ReadRecord(CDataContainer* data, uint32_t type, int32_t itemNumber, void* bytes,
                           uint32_t size);

    std::array<float, 4> m_color{1.0f, 1.0f, 1.0f, 0.0f};
    std::string m_colorName;
    bool m_compositionMode = false;
    int16_t m_compositionSpace = -1;
    std::string m_separator;
    uint16_t m_precision = 1;
    uint16_t m_arrangement = 2;
    CScaledDouble m_gapWidth;
    CScaledDouble m_gapHeight;
    int32_t m_gapDelta = 20;
    ItemConversion m_conversion;
    ItemProofing m_proofing;
    uint8_t m_proofSpare = 0;
    std::unique_ptr<CLayoutSharedImageController> m_image;
    int32_t m_contentKind = 0;
    bool m_skipNextDraw = false;
    bool m_showInksA = false;
    bool m_showInksB = false;
    std::array<uint8_t, kLayoutInkSelectionBytes> m_inkSelection{};
    InkSchemeTable m_inkTable{};
    int32_t m_sourceNumber = 0;
    int16_t m_sourceIndex = 0;
    std::string m_sourceText;
    std::string m_sourceText2;
    bool m_compact = false;
    bool m_percent = false;
    bool m_marked = false;
};
