// The files the stand-in engine writes. Each is written beside its target under a
// temporary name and renamed into place, so a failure never leaves half a file
// where a good one stood.
#pragma once

#include <string>

namespace standin {

// A small valid 8-bit greyscale TIFF (16 x 16 pixels, a gradient).
bool WriteTiffOutput(const std::string& path);

// A short text file.
bool WriteTextOutput(const std::string& path, const std::string& content);

// A baseline JPEG of width x height pixels (RGB gradient).
bool WriteJpegPreview(const std::string& path, int width, int height);

} // namespace standin
