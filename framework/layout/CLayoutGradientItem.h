#pragma once
// GRADIENT: a colour item whose value is a gradient of 256 colour entries, shown as a
// row of columns; each column shows the entry its column map names, as a chip, a
// composition text, a stop mark or a label. The gradient record is 4576 bytes: 256
// entries of four floats (machine byte order), 256 stop bytes (255: a stop), then 224
// bytes kept and handed on unread. Field type 107 + space for a gradient set from 8 or
// 16 bits, 135 + space for one set as floats (135, RGB, the reset value); 121 + space
// (16-bit) is put and drawn but not taken.
//
// As 8-bit data a gradient is 256 records of 4 bytes, then the stop bytes (1280
// bytes); as 16-bit data 256 records of four 16-bit values, then the stop bytes (2304).

#include "framework/layout/CLayoutFilterColorItem.h"

constexpr size_t kLayoutGradientBytes = 4576;
constexpr size_t kLayoutGradient8Bytes = 256 * 4 + 256;
constexpr size_t kLayoutGradient16Bytes = 256 * 8 + 256;
constexpr size_t kLayoutGradientLabelBytes = 16;

class CLayoutGradientItem : public CLayoutFilterColorItem
{
public:
    CLayoutGradientItem(CMemoryController* controller, CLayoutElement* parent);
    ~CLayoutGradientItem() override;

    uint32_t GetKind() const override { return kLayoutKindGradient; }
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    CLayoutGradientItem& operator=(const CLayoutGradientItem& other);
    void Draw(NDrawer* drawer, double scale) override;
    int16_t RenderToOutput(const LayoutRenderPass& pass) override;
    bool SetAttribute(const std::string& key, const char* value, int32_t length,
                      const char* baseFolder) override;
    void Reset() override;
    void ApplyScaleToGeometry(double factor) override;
    // Every entry white RGB, stops at entries 0 and 255 only, type 135.
    void ClearValue() override;
    int16_t PutToContainer(CDataContainer* data) override;
    // A dropped single colour becomes a gradient through the colour library.
    int16_t TakeFromContainer(CDataContainer* data, int32_t flags, int32_t value,
                              int32_t itemNumber) override;

    int16_t GetColumns() const { return m_columns; }
    void SetColumns(int16_t columns) { m_columns = columns; }
    void GetColumnMap(uint8_t map[256]) const;
    void SetColumnMap(const uint8_t map[256]);
    // 256 length-prefixed labels of 16 bytes.
    void GetLabels(uint8_t labels[4096]) const;
    void GetLabel(int32_t entry, uint8_t label[kLayoutGradientLabelBytes]) const;
    void SetLabels(const uint8_t labels[4096]);
    // Points at the scale: the element width / columns when automatic, else COLUMNSIZE.
    double GetColumnWidth(double scale) const;
    // Switches the automatic width off.
    void SetColumnSize(double value, double scale);
    bool IsAutoColumnSize() const { return m_autoColumnSize; }
    void SetAutoColumnSize(bool automatic) { m_autoColumnSize = automatic; }
    int16_t GetDisplayMode() const { return m_displayMode; }
    void SetDisplayMode(int16_t mode) { m_displayMode = mode; }

    // Entries 0 to 255; 0 for others (nothing written).
    int16_t GetEntryColor8(int32_t entry, uint8_t color[4], uint8_t& stop, int16_t& space, char* name,
                           size_t capacity) const;
    // The colour converted into the item's space; entries 0 and 255 stay stops. Entries
    // outside 0 to 255 change nothing.
    void SetEntryColor8(int32_t entry, const uint8_t color[4], int16_t space, bool stop, const char* name);
    void GetGradient(uint8_t record[kLayoutGradientBytes], int16_t& space, char* name, size_t capacity) const;
    void GetGradient16(uint8_t* data, int16_t& space, char* name, size_t capacity) const;
    void GetGradient8(uint8_t* data, int16_t& space, char* name, size_t capacity) const;
    void SetGradient(const uint8_t record[kLayoutGradientBytes], int16_t space, const char* name,
                     const CLayoutConversionSource* conversion = nullptr,
                     const CLayoutProofingSource* proofing = nullptr);
    void SetGradient16(const uint8_t* data, int16_t space, const char* name,
                       const CLayoutConversionSource* conversion = nullptr,
                       const CLayoutProofingSource* proofing = nullptr);
    void SetGradient8(const uint8_t* data, int16_t space, const char* name,
                      const CLayoutConversionSource* conversion = nullptr,
                      const CLayoutProofingSource* proofing = nullptr);
    void CopyGradientValues(const CLayoutGradientItem& other);

private:
    void RegisterGradientAttributes();
    void ResetGradient();
    void GetEntry(int32_t entry, float color[4]) const;
    void SetEntry(int32_t entry, const float color[4]);
    uint8_t& Stop(int32_t entry) { return m_record[4096 + static_cast<size_t>(entry)]; }
    uint8_t Stop(int32_t entry) const { return m_record[4096 + static_cast<size_t>(entry)]; }
    int16_t EntrySpace() const;
    // The pixel width of a column at the scale.
    double ColumnPixels(double scale, int32_t widthPixels) const;

    std::array<uint8_t, kLayoutGradientBytes> m_record{};
    int16_t m_columns = 256;
    std::array<uint8_t, 256> m_columnMap{};
    std::array<uint8_t, 256 * kLayoutGradientLabelBytes> m_labels{};
    CScaledDouble m_columnSize;
    bool m_autoColumnSize = true;
    int16_t m_displayMode = 0;
};
