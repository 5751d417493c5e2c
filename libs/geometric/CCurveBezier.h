#pragma once
// The editor curve the separation filters read: the chain of points, a
// 257-entry byte table written by RasterPoints (entry p = 255 - round(value ·
// 255 / 100), the value clamped to 0 .. 100), a mode and an active flag.
//
// Its flattened form is the list's, with every point field big-endian.
// Rasters never write before out[0], at or past the capacity, or past the
// 257-entry table, whatever the controls of a piece.

#include "libs/geometric/CCurve.h"

class CCurveBezier : public CCurve
{
public:
    static constexpr int32_t kTableSize = 257;

    // Empty, mode 0, inactive.
    explicit CCurveBezier(CMemoryController* controller);
    CCurveBezier(const CCurveBezier& other);
    ~CCurveBezier() override;

    int32_t RasterPoints(CurveSample* out, int32_t capacity, bool positionIsV, const VRect& clip,
                         float scaleV, float scaleH) override;
    int32_t GetPolyline(CurveSample* out, int32_t capacity, int32_t steps, const VRect& clip, float scaleV,
                        float scaleH) override;
    // Here only empties the curve.
    void SetPreset(int32_t preset, const CurvePresetParameters& parameters) override;

    int16_t Flatten(void* buffer, int32_t* written) const override;
    // Refuses (-108, empty curve) a block whose items are not 24 bytes. Trusts
    // the stored count: use the form with the block's length for stored blocks.
    int16_t Unflatten(const void* buffer, int32_t* read) override;
    // Also refuses a block shorter than its header and count say.
    int16_t Unflatten(const void* buffer, int32_t length, int32_t* read) override;
    using CList::Flatten;
    using CList::Unflatten;

    // Points, mode, table and active flag.
    void CopyFrom(const CCurveBezier& other);
    // Points, mode and table (not the active flag).
    bool IsEqual(const CCurveBezier& other) const;
    using CList::CopyFrom;
    using CList::IsEqual;

    bool IsActive() const { return m_active != 0; }
    void Activate() { m_active = 1; }
    void Deactivate() { m_active = 0; }
    int32_t GetMode() const { return m_mode; }
    // False, mode kept, while the list is locked.
    bool SetMode(int32_t mode);
    const uint8_t* GetTable() const { return m_table; }
    // Replaces the first count entries of the table (at most all 257), for edits
    // made through the table; a table preset then rebuilds the points from it.
    void SetTableBytes(const uint8_t* bytes, int32_t count);

    // P's in control becomes Q's out control, its anchor the midpoint of Q's and
    // P's out controls (halves truncated toward zero).
    virtual void SetJoinAnchor(BezierPoint& p, const BezierPoint& q) const;

protected:
    // The five-point presets 1 to 4 of the brightness, saturation and lightness curves.
    void AppendToneShape(int32_t preset);
    // One point per table entry i, value 100 - round(table[i] · 100 / 255), at
    // position i + offset for each offset.
    void AppendFromTable(const int32_t* offsets, int offsetCount);
    // A point with this out control, joined to the point appended before.
    void AppendJoined(int32_t outH, int32_t outV);
    // The range preset of the saturation (lightRules false) and lightness curves.
    void AppendRange(const CurvePresetParameters& parameters, bool lightRules);
    // The presets of the saturation and lightness curves (any mode): the tone
    // shapes 1 to 4, the range 5, the table rebuild 6; the curve is emptied first.
    void ApplyRangeFamily(int32_t preset, const CurvePresetParameters& parameters, bool lightRules);

    uint8_t* Table() { return m_table; }

private:
    // Both forms of Unflatten; length -1 when the caller does not know it.
    int16_t Load(const void* buffer, int64_t length, int32_t* read);

    int32_t m_mode = 0;
    uint8_t m_table[kTableSize] = {};
    uint8_t m_active = 0;
};
