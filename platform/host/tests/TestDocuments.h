#pragma once
// Documents and helpers shared by the host's tests.

#include "platform/host/doc/Document.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tvrk::host::test {

// RGB document with a background, a group of two layers (one with a user mask, one
// locked), an alpha and a spot channel, typed plug-in resources ('VRap' 520 bytes,
// 'RapD', two 'Colo'), XMP, an ICC profile, guides and a path.
Document MakeRichDocument(int depth, int32_t width = 40, int32_t height = 30);

// Grey 32-bit, 20000 x 2, background and one layer: rows of 80000 bytes, longer than
// a 16-bit run-length row length can say.
Document WideFloatDocument();

// Fills a plane with a pattern that differs per seed and covers the depth's range.
void FillPattern(TiledPlane& p, int depth, int seed);

std::vector<uint8_t> SrgbProfile();

// A scratch folder removed with its content at the end of the test.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    const std::string& Dir() const { return dir_; }
    std::vector<std::string> Entries() const;

private:
    std::string dir_;
};

// Assembles a file from its sections (a section alone when made without a header).
class PsdBytes
{
public:
    PsdBytes() = default;
    PsdBytes(uint16_t channels, uint32_t h, uint32_t w, uint16_t depth, uint16_t mode)
    {
        Tag("8BPS");
        U16(1);
        bytes.insert(bytes.end(), 6, 0);
        U16(channels);
        U32(h);
        U32(w);
        U16(depth);
        U16(mode);
    }
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) { U8(uint8_t(v >> 8)), U8(uint8_t(v)); }
    void U32(uint32_t v) { U16(uint16_t(v >> 16)), U16(uint16_t(v)); }
    void Tag(const char* t)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(t[i]));
    }
    void Raw(std::initializer_list<uint8_t> v) { bytes.insert(bytes.end(), v); }
    void Raw(const std::vector<uint8_t>& v) { bytes.insert(bytes.end(), v.begin(), v.end()); }
    // A 32-bit length, then the bytes.
    void Block(const std::vector<uint8_t>& v)
    {
        U32(uint32_t(v.size()));
        Raw(v);
    }
    std::vector<uint8_t> bytes;
};

// Runs a shell command and returns its standard output; ok is false when it failed.
std::string Run(const std::string& command, bool& ok);
bool HaveImageMagick();

} // namespace tvrk::host::test
