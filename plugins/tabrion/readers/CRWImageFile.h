#pragma once
// Image files read (and, for TIFF, written) one row of one channel at a time. A reader
// opens a file, reads its header into properties fetched by four-character key, and
// hands out rows in any order. Every operation answers a 16-bit code: 0, -36 file or
// format error, -50 bad argument or key, -108 out of memory, -39 strip read failure,
// -1 missing TIFF tag or missing resource, -4 YCbCr TIFF.
//
// Files come from outside: every size the file states is checked against the file's
// own length before a buffer is made, and no read passes the end of a buffer.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tvrk::tabrion {

constexpr uint32_t FourCC(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

// The host's mode numbers.
enum ImageMode : int16_t {
    kModeBitmap = 0,
    kModeGray = 1,
    kModeIndexed = 2,
    kModeRGB = 3,
    kModeCMYK = 4,
    kModeMultichannel = 7,
    kModeDuotone = 8,
    kModeLab = 9,
    kModeGray16 = 10,
    kModeRGB48 = 11,
    kModeLab48 = 12,
    kModeCMYK64 = 13,
    kModeDeepMultichannel = 14,
    kModeDuotone16 = 15,
};

class CRWImageFile
{
public:
    explicit CRWImageFile(std::string path);
    CRWImageFile(const CRWImageFile&) = delete;
    CRWImageFile& operator=(const CRWImageFile&) = delete;
    virtual ~CRWImageFile();

    const std::string& GetPath() const { return m_path; }
    // Removes an existing file, then creates an empty one.
    virtual int16_t Create();
    // 0, 3, 4 read and write; 1, 32 read; 2, 16 write.
    virtual int16_t Open(int16_t mode);
    virtual int16_t Close();
    virtual bool IsOpen() const { return m_file != nullptr; }
    // The buffer's size must be the property's (at least the length for 'ICCp').
    virtual int16_t GetProperty(uint32_t key, void* buffer, int32_t size);
    virtual int16_t ReadHeader() { return 0; }
    virtual int16_t PrepareRead() { return 0; }
    // data points into the reader's own buffer, valid until the next row is read.
    virtual int16_t ReadRow(int32_t row, int16_t channel, const uint8_t** data, int32_t* length);
    virtual int16_t FinishRead() { return 0; }
    virtual int16_t SetProperty(uint32_t key, const void* buffer, int32_t size);
    virtual int16_t WriteHeader() { return 0; }
    virtual int16_t PrepareWrite() { return 0; }
    virtual int16_t WriteRow(int32_t row, int16_t channel, const uint8_t* data, int32_t length);
    virtual int16_t FinishWrite() { return 0; }

    // The two tests that pick a reader from a file's first bytes.
    static bool IsTiff(const uint8_t* head, size_t size);
    static bool IsPsd(const uint8_t* head, size_t size);

    // Why the last opening, header or row read that failed did so, in words; after a
    // header that read, what the reader noticed on the way (libtiff's last message), or
    // nothing.
    const std::string& Reason() const { return m_reason; }

protected:
    // The length of the open file in bytes, the position kept.
    uint64_t FileLength() const;
    // Keeps the reason and answers the code.
    int16_t Fail(int16_t code, std::string reason);

    std::string m_path;
    std::FILE* m_file = nullptr;
    int16_t m_channels = 0;
    int32_t m_rows = 0;
    int32_t m_columns = 0;
    int16_t m_depth = 0;
    int16_t m_mode = 0;
    double m_hRes = 0;
    double m_vRes = 0;
    std::vector<uint8_t> m_icc;
    // Red, green and blue palette tables; both readers fill them in indexed mode.
    uint8_t m_lut[3][256] = {};
    int16_t m_compressionCode = 0;
    int16_t m_planar = 0;
    std::string m_reason;
};

} // namespace tvrk::tabrion
