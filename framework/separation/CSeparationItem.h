#pragma once
// One ink of a separation: a named colour of a colour type with an intensity,
// a contrast level, a plain-ink flag, a 256-entry preview ramp from the ink
// colour to the paper colour of its type, and an ordered list of separation
// filters (owned; the list holds their pointers) that decide pixel by pixel how
// much of the ink a pixel receives.
//
// Colour block (1504 bytes, copied and stored as one block): bytes 0-1023 the
// ramp (256 colours of 4 bytes in the item's colour type; entry 0 the colour,
// entry 255 the type's base colour), 1024-1279 the ramp marks (255 a key
// entry), 1280-1503 reserved (kept as they are). Colour types: 0 RGB, 1 HSB,
// 2 CMYK, 3 Lab, 4 grey, 5 HSL, 6 XYZ.
//
// Stream record: see README.md. The length-less Unflatten forms refuse (-36):
// a stored item is always read with the length of its bytes.

#include "libs/geometric/CMarker.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/ObjectIdentity.h"

#include <cstdint>
#include <memory>
#include <string>

class CSeparation;
class CSeparationFilter;

class CSeparationItem : public CList, public CMarker
{
public:
    static constexpr int32_t kColorBlockSize = 1504;
    static constexpr int32_t kRampEntries = 256;
    static constexpr int32_t kRampMarksOffset = 1024;
    static constexpr int32_t kRecordSize = 2576;
    static constexpr int32_t kVersion = 0x30000;

    // Display flag and enabled set, marks 2, empty name, opacity 100, contrast
    // 0, no plain ink, not automatic, the colour pure red (255, 0, 0, 0; RGB).
    CSeparationItem(CMemoryController* controller, CSeparation* owner);
    // The same controller as other; its settings, colour block and type, and a
    // copy of each of its filters in order.
    CSeparationItem(const CSeparationItem& other, CSeparation* owner);
    CSeparationItem(const CSeparationItem&) = delete;
    CSeparationItem& operator=(const CSeparationItem&) = delete;
    ~CSeparationItem() override;

    CSeparation* GetSeparation() const { return m_owner; }
    // The serial no other object of this process has (a copy gets its own), which a
    // drag carries beside the item's address (SepDragFlavors.h).
    uint64_t GetSerial() const { return m_serial; }

    void GetColor(uint8_t out[4]) const;
    const uint8_t* GetColorData() const { return m_colorBlock; }
    int16_t GetColorType() const { return m_colorType; }
    // The colour converted to RGB (as it stands for type 0, and also when no
    // converter is installed).
    void GetColorRGB(uint8_t out[4]) const;
    // The colour bytes are copied into ramp entry 0, the type's base colour into
    // entry 255 (types 0..6), the marks reset to both ends and the ramp filled
    // between them in ramp mode 2 (the former mode restored).
    void SetColor(const uint8_t color[4], int16_t type);
    // The whole block and the type; the ramp is not rebuilt.
    void SetColorData(const uint8_t block[kColorBlockSize], int16_t type);

    const std::string& Name() const { return m_name; }
    // Copies the name with its zero when it is shorter than size; otherwise
    // leaves dst alone.
    void CopyName(char* dst, int32_t size) const;
    // Keeps at most 32 characters.
    void SetName(const char* text);
    int32_t GetOpacity() const { return m_opacity; }
    // The opacity percentage as a level 0..255, truncated or rounded half away
    // from zero. A stored opacity is any number a file holds: outside 0..100 %
    // it gives the nearer end.
    int32_t GetOpacityLevel(bool rounded) const;
    void SetOpacity(int32_t opacity) { m_opacity = opacity; }
    int32_t GetContrast() const { return m_contrast; }
    void SetContrast(int32_t contrast) { m_contrast = contrast; }
    bool IsPlainInk() const { return m_plainInk; }
    void SetPlainInk(bool plainInk) { m_plainInk = plainInk; }
    bool GetDisplayFlag() const { return m_display; }
    void SetDisplayFlag(bool display) { m_display = display; }
    bool IsAutomatic() const { return m_automatic; }
    void SetAutomatic(bool automatic) { m_automatic = automatic; }
    bool IsEnabled() const { return m_enabled; }
    // Keeps mark bit 2 equal to the flag.
    void SetEnabled(bool enabled);

    // The filter at index, null outside the list.
    CSeparationFilter* GetFilter(int32_t index) const;
    // A new filter of the tag with its defaults, appended; null (nothing added)
    // for a tag without a class.
    CSeparationFilter* AddNewFilter(uint32_t typeTag);
    // A copy of filter owned by this item, appended; null for a tag without a
    // class.
    CSeparationFilter* AddFilterCopy(const CSeparationFilter* filter);
    // Takes the filter out of the list; the caller deletes it.
    void RemoveFilter(CSeparationFilter* filter);

    // The stream record: 2576 bytes and, per filter, its tag, its size and its
    // own record.
    int32_t GetFlattenedSize() const override;
    int16_t Flatten(void* buffer) const override;
    int16_t Flatten(void* buffer, int32_t* written) const override;
    int16_t Unflatten(const void* buffer) override;
    int16_t Unflatten(const void* buffer, int32_t* read) override;
    // 0, or the first filter error; -36 for a record shorter than its fields, a
    // filter count or size beyond the remaining bytes (filters read before stay).
    int16_t Unflatten(const void* buffer, int32_t length, int32_t* read) override;
    // The record of an undo snapshot: as Unflatten, but a current record also
    // brings back the automatic flag and the marks it holds, which a stored
    // record of that version leaves alone.
    int16_t UnflattenSnapshot(const void* buffer, int32_t length, int32_t* read);

private:
    // A separation that takes over another's items makes them its own.
    friend class CSeparation;

    // Appends an owned filter; null when the list refuses it.
    CSeparationFilter* Append(std::unique_ptr<CSeparationFilter> filter);
    void DeleteFilters();
    int16_t ReadRecord(const uint8_t* buffer, int32_t length, int32_t* read, bool snapshot);

    CSeparation* m_owner;
    bool m_display = true;
    bool m_enabled = true;
    std::string m_name;
    int32_t m_opacity = 100;
    int32_t m_contrast = 0;
    bool m_plainInk = false;
    uint8_t m_colorBlock[kColorBlockSize] = {};
    int16_t m_colorType = 0;
    bool m_automatic = false;
    uint64_t m_serial = NewObjectSerial();
};
