#pragma once
// Curves held as the ACV curves image: big-endian signed 16-bit values, the
// version (4 when written, not checked when read), the number of curves, then
// per curve its point count and per point the output followed by the input.
// Points keep the input in the high half and the output in the low half. The image
// is read and its tables drawn by platform/base/CurvesImage.h, which the host's
// curves event shares.
#include "libs/geometric/NCurveMap.h"

#include <iosfwd>
#include <vector>

class NCurveACV : public NCurveMap
{
    N_DECLARE_CLASSINFO(NCurveACV)
public:
    NCurveACV();
    ~NCurveACV() override;

    // Copies of the other map's curves replace these (another class: nothing).
    void Assign(const NCurveMap& other) override;
    bool IsEqual(const NCurveMap& other) const override;
    // Appends the image's curves behind those held. A short image gives -1 and
    // keeps the complete curves read before the cut.
    int LoadFromStream(std::istream& stream) override;
    int LoadFromFile(const std::string& path) override;
    // Replaces the file only once the whole image is written.
    int SaveToFile(const std::string& path) override;
    int GetPoints(int index, NCurvePoints& list) const override;
    int SetPoints(int index, const NCurvePoints& list) override;
    int PushBack(const NCurvePoints& list) override;
    // false (table untouched) for a bad index or a curve without points.
    bool Raster8(int32_t* table, int index) const override;
    bool Raster16(int32_t* table, int index) const override;
    int Count() const override;

    int WriteStream(std::ostream& stream) const;

private:
    bool Raster(int32_t* table, int index, int32_t scale) const;

    std::vector<NCurvePoints> m_curves;
};
