#pragma once
// TIFF through libtiff: the header from the file's tags, rows served from whole strips
// read once and cached per strip, and a write side (header, rows) for files made here.

#include "plugins/tabrion/readers/CRWImageFile.h"

#include <cstdint>
#include <vector>

struct tiff;

namespace tvrk::tabrion {

class CRWTiffFile : public CRWImageFile
{
public:
    explicit CRWTiffFile(std::string path);
    ~CRWTiffFile() override;

    // Modes 2 and 16 create the file; 1 and 32 read; 0, 3 and 4 give -36.
    int16_t Open(int16_t mode) override;
    int16_t Close() override;
    bool IsOpen() const override { return m_tiff != nullptr; }
    int16_t GetProperty(uint32_t key, void* buffer, int32_t size) override;
    int16_t SetProperty(uint32_t key, const void* buffer, int32_t size) override;
    int16_t ReadHeader() override;
    int16_t PrepareRead() override;
    int16_t ReadRow(int32_t row, int16_t channel, const uint8_t** data, int32_t* length) override;
    int16_t FinishRead() override;
    int16_t WriteHeader() override;
    int16_t PrepareWrite() override;
    int16_t WriteRow(int32_t row, int16_t channel, const uint8_t* data, int32_t length) override;
    int16_t FinishWrite() override;

    void Reset();
    // How many strips were read from the file since the reading was prepared.
    uint32_t StripsLoaded() const { return m_stripsLoaded; }
    // The last message libtiff gave (an error or a warning), for error reports.
    const std::string& LastMessage() const { return m_message; }

private:
    int16_t LoadStrip(uint32_t strip);
    uint32_t RowsInStrip(uint32_t strip) const;

    tiff* m_tiff = nullptr;
    bool m_writing = false;
    uint16_t m_compression = 1;
    uint32_t m_rowsPerStrip = 0;
    uint64_t m_scanline = 0;
    std::vector<uint8_t> m_strip;
    int64_t m_heldStrip = -1;
    uint32_t m_stripsLoaded = 0;
    std::string m_message;
};

} // namespace tvrk::tabrion
