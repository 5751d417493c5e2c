#pragma once
// Curves read from a lookup-table record file (see TSerializer.h): up to 16
// channels of points in 16-bit values or percent, with per-channel percentages
// and measurement blocks. The map is read, queried and rasterised; it is never
// written. Points are handed out with the output in the high half and the
// input in the low half.
//
// Records (little-endian; a name is one length byte and up to 255 bytes in a
// 256-byte field). The first record after the file header:
//   0   name; at 256 the 32-bit interpolation flag when header value 2 >= 1
//       (no channel count: the load fails)
//   8   name; 256 flag; 260 double second percentage; 268 32-bit channel count
//   10  name; 256 flag; 260 double second percentage; 268 double output scale;
//       276 32-bit channel count
// Then, in file order at any level:
//   1   new channel without number      7   0 number, 24 double percentage A
//   11  0 number, 8 double output percentage, 16 double percentage A
//   2   point: low 16 bits of the 32-bit fields at 0 (input) and 4 (output)
//   9   point: doubles at 8 (input percent) and 16 (output percent)
//   14  double   16 ignored   17, 20  32-bit values
//   18  4 block count, 8 double block value   19  one 96-byte block
// Channel, point and block records past the 16th channel, before the first
// channel and blocks beyond record 18's count are skipped; records shorter
// than their layout are skipped, longer ones read as far as the layout.
#include "libs/geometric/NCurveItem.h"
#include "libs/geometric/NCurveMap.h"

#include <memory>
#include <string>
#include <vector>

class NFileStream;
class TSerializer;

class NCurveLUT : public NCurveMap
{
    N_DECLARE_CLASSINFO(NCurveLUT)
public:
    static constexpr int kMaxChannels = 16;

    NCurveLUT();
    ~NCurveLUT() override;

    // Appends copies of the other map's channels.
    void Assign(const NCurveMap& other) override;
    // 0, or -1: the file cannot be opened, a bad header, no record after it, a
    // channel count below 1. What was read before a failure stays.
    int LoadFromFile(const std::string& path) override;
    int GetPoints(int index, NCurvePoints& list) const override;
    // false (table untouched) for an index outside the channels or a channel
    // with fewer than two points.
    bool Raster8(int32_t* table, int index) const override;
    bool Raster16(int32_t* table, int index) const override;
    std::string GetCurveName(int index) const override;
    int Count() const override;

    const std::vector<NCurveItem>& GetChannels() const { return m_channels; }
    const std::string& GetName() const { return m_name; }
    int32_t GetChannelCount() const { return m_channelCount; }
    double GetOutputScale() const { return m_outputScale; }
    double GetSecondPercentage() const { return m_secondPercentage; }
    int32_t GetInterpolation() const { return m_interpolation; }
    double GetRecord14() const { return m_record14; }
    int32_t GetRecord17() const { return m_record17; }
    int32_t GetRecord20() const { return m_record20; }
    void GetHeader(int16_t values[4]) const;
    // Derived from the blocks: per channel the upper and the interpolated
    // triple, the reference triple, and whether any channel gave values.
    const double* GetUpper(int channel) const { return m_upper[channel]; }
    const double* GetInterpolated(int channel) const { return m_interpolated[channel]; }
    const double* GetReference() const { return m_reference; }
    bool HasDerivedValues() const { return m_derived != 0; }

private:
    // One channel through a table builder into a local table of N entries,
    // copied out zero-extended.
    template <typename T, size_t N>
    bool Raster(int32_t* table, int index,
                int (*raster)(const std::vector<NItemLUT>&, T*, int, double)) const;
    void DeriveChannelValues();
    bool ReadFirstRecord();
    void ReadRecords();
    void Close();

    std::vector<NCurveItem> m_channels;
    std::unique_ptr<NFileStream> m_stream;
    std::unique_ptr<TSerializer> m_serializer;
    int16_t m_header[4] = {0, 0, 0, 0};
    std::string m_name;
    int32_t m_channelCount = 0;
    double m_outputScale = 100.0;
    double m_secondPercentage = 0;
    int32_t m_interpolation = 0;
    double m_record14 = 1.0;
    int32_t m_record17 = 0;
    int32_t m_record20 = 0;
    double m_upper[kMaxChannels][3] = {};
    double m_interpolated[kMaxChannels][3] = {};
    double m_reference[3] = {100.0, 0.0, 0.0};
    int32_t m_derived = 0;
};

// The number kept when the length is 0 or it is among the table's first
// length entries; a number in 27..34 with (number - 27) <= length becomes
// table[number - 27]; any other is kept. The table holds at least length + 1
// entries.
int32_t MapChannelNumber(int32_t number, const int32_t* table, int32_t length);

// Tables from a channel's points (sorted by input): the smooth curve when
// smooth is set and there are more than two points, else the linear reading;
// scaled, then written in reverse input order, the 16-bit form also inverted
// (table[65535 - i] = 65535 - w[i] × scale). Results are held in the table's
// range. Fewer than two points leave the table as it was. 0.
int RasterLUTPoints16(const std::vector<NItemLUT>& points, uint16_t* table, int smooth, double scale);
int RasterLUTPoints8(const std::vector<NItemLUT>& points, uint8_t* table, int smooth, double scale);
