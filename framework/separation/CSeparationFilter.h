#pragma once
// One filter of a separation item: the settings a user edits (name, enabled
// flag, mode and its colour model's parameters) paired with a per-pixel kernel
// that writes the item's ink channel. The base keeps what every filter shares
// and its stream record; each filter class creates its own kernel and owns it.
//
// Rendering contract: the separation layer stage walks the displayed items and,
// in list order, their enabled filters; for each it calls PrepareFilter with a
// pointer to the source-kind word of the plane it renders (0 full evaluation, 1
// plain evaluation), then runs GetImageFilter's kernel over the tiles. The
// parameter block PrepareFilter builds starts with the source kind, the
// intensity as 0..255 (PercentToAmount) and the mode, and carries the owner
// item's contrast and plain-ink flag (255 and false without an owner).
//
// Mark bits: 1 selected in a list view, 2 enabled; the enabled setter keeps bit
// 2 equal to the flag.
//
// Base record (1062 bytes, big-endian): version 0x20000, enabled (1), name (33:
// zero-terminated, length-prefixed below 0x20000), mode (4), marks (4), 1016
// zero bytes. Subclass records follow it with their own version word.

#include "framework/separation/SeparationStream.h"
#include "libs/geometric/CMarker.h"
#include "libs/utilities/ObjectIdentity.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <memory>
#include <string>

class CCurveBezier;
class CCurveLevel;
class CSeparationIF;
class CSeparationItem;

class CSeparationFilter : public CMarker
{
public:
    static constexpr uint32_t kType = FourCC("sStd");
    static constexpr int32_t kBaseRecordSize = 1062;
    static constexpr int32_t kBaseVersion = 0x20000;

    // Marks 2, enabled, empty name, mode 0, no kernel.
    explicit CSeparationFilter(CSeparationItem* owner);
    // Marks, enabled flag, name and mode of other; no kernel.
    CSeparationFilter(const CSeparationFilter& other, CSeparationItem* owner);
    CSeparationFilter(const CSeparationFilter&) = delete;
    CSeparationFilter& operator=(const CSeparationFilter&) = delete;

    virtual uint32_t GetFilterType() const;
    virtual ~CSeparationFilter();
    // The serial no other object of this process has (a copy gets its own), which a
    // drag carries beside the filter's address (SepDragFlavors.h).
    uint64_t GetSerial() const { return m_serial; }
    // Builds the kernel's parameter block from the settings and hands it to the
    // kernel; nothing in the base.
    virtual int16_t PrepareFilter(const int32_t* sourceKind);
    virtual CSeparationIF* GetImageFilter() const;
    virtual int32_t GetStreamSize() const;
    // Writes GetStreamSize bytes at buffer.
    virtual int16_t WriteToStream(uint8_t* buffer, int32_t* written) const;
    // Reads the record from length bytes at buffer: 0, or -36 when the record
    // ends before its fields. A version it does not know is not read beyond its
    // version word (read 4, values kept) and is refused (kSepStreamUnknownVersion).
    virtual int16_t ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read);
    virtual CSeparationItem* GetItem() const;
    virtual void SetItem(CSeparationItem* item);
    virtual bool IsEnabled() const;
    virtual void SetEnabled(bool enabled);
    // Copies the name with its zero when it is shorter than size; otherwise
    // leaves buffer alone.
    virtual void GetName(char* buffer, int32_t size) const;
    // Keeps at most 32 characters.
    virtual void SetName(const char* text);
    virtual int32_t GetMode() const;
    virtual void SetMode(int32_t mode);

    const std::string& Name() const { return m_name; }

protected:
    // A subclass record: the base record, then own(cursor), which writes the
    // subclass's part and advances the cursor; written is the total.
    template <class Own> int16_t WriteWithBase(uint8_t* buffer, int32_t* written, Own own) const
    {
        if (written)
            *written = 0;
        int32_t baseWritten = 0;
        int16_t code = CSeparationFilter::WriteToStream(buffer, &baseWritten);
        if (code != 0)
            return code;
        unsigned char* cursor = buffer + baseWritten;
        code = own(cursor);
        if (code != 0)
            return code;
        if (written)
            *written = static_cast<int32_t>(cursor - buffer);
        return 0;
    }
    // The base record, then own(reader) over the bytes after it, which reads the
    // subclass's part (its version word first); read is the total consumed. A
    // base record that is refused or of an unknown version ends the read there; a
    // part of an unknown version is refused after its version word.
    template <class Own>
    int16_t ReadWithBase(const uint8_t* buffer, int32_t length, int32_t* read, const char* section, Own own)
    {
        int32_t baseRead = 0;
        const int16_t base = CSeparationFilter::ReadFromStream(buffer, length, &baseRead);
        if (read)
            *read = baseRead;
        if (base != 0 || baseRead < kBaseRecordSize)
            return base;
        return SepCatchStreamErrors([&]() -> int16_t {
            auto in = SepStreamReader(buffer + baseRead, length - baseRead, section);
            const int16_t code = own(in);
            if (code != 0 && code != kSepStreamUnknownVersion)
                return code;
            if (read)
                *read = baseRead + static_cast<int32_t>(in.Position());
            return code;
        });
    }

    // The tail most filter records end with: one curve's record, the mark word
    // and reserved zero bytes.
    int16_t WriteCurveAndMarks(unsigned char*& cursor, const CCurveBezier& curve, int32_t reserved) const;
    int16_t ReadCurveAndMarks(tvrk::base::ByteReader& in, CCurveBezier& curve, int32_t reserved);

    // The owner item's contrast and plain-ink flag (255 and false without one).
    double OwnerContrast() const;
    bool OwnerPlainInk() const;

    // Hands the kernel a block whose own fields the filter has set: what every
    // block carries (the source kind, the amount, the mode, the reversed levels
    // table of levels and the owner's contrast and plain-ink flag) is filled
    // here, so that all filters fill it alike. Returns 0.
    template <class Params>
    int16_t HandToKernel(Params& p, const int32_t* sourceKind, int32_t amount, CCurveLevel& levels)
    {
        p.sourceKind = sourceKind ? *sourceKind : 0;
        p.amount = amount;
        p.mode = GetMode();
        LevelTable(levels, p.levels);
        p.contrast = OwnerContrast();
        p.plainInk = OwnerPlainInk();
        return SetKernelParameters(&p);
    }
    // The levels table of a kernel block: table[255 - i] = level sample i.
    static void LevelTable(CCurveLevel& levels, uint8_t table[256]);

    std::unique_ptr<CSeparationIF> m_kernel;

private:
    int16_t SetKernelParameters(const void* block);

    CSeparationItem* m_owner;
    bool m_enabled = true;
    std::string m_name;
    int32_t m_mode = 0;
    uint64_t m_serial = NewObjectSerial();
};
