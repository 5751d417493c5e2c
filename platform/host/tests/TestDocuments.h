#pragma once
// Documents and helpers shared by the host's tests.

#include "platform/host/doc/Document.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tvrk::host::test {

// RGB document with a background, a group of two layers (one with a user mask, one
// locked), an alpha and a spot channel, typed plug-in resources ('VRap' 520 bytes,
// 'RapD', two 'Colo'), XMP, an ICC profile, guides and a path.
Document MakeRichDocument(int depth, int32_t width = 40, int32_t height = 30);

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

// Runs a shell command and returns its standard output; ok is false when it failed.
std::string Run(const std::string& command, bool& ok);
bool HaveImageMagick();

} // namespace tvrk::host::test
