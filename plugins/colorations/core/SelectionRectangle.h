#pragma once
// The selection rectangle a document keeps for the colorations plug-in (resource 'cocf'
// 1): the rectangle the main window's tracker shows, 573 bytes, every number big-endian,
// read and written field by field:
//
//   offset size field                     default
//   0      4    version (must be 0x20000) 0x20000
//   4      8    scale, double             1.0
//   12     8    left, double              0.0
//   20     8    top, double               0.0
//   28     8    width, double             1.0
//   36     8    height, double            1.0
//   44     4    unit of left, int32       3 (millimetres)
//   48     4    unit of top               3
//   52     4    unit of width             6 (fraction of the document's width)
//   56     4    unit of height            6
//   60     1    swapped (width and height exchanged)  0
//   61     512  reserved, written as zeros
//
// Units: 0 pixels, 1 points, 2 inches, 3 millimetres, 4 centimetres, 5 picas, 6 fraction
// of the document's side, 7 metres. The default rectangle is the whole document.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SelectionRectangle
{
    static constexpr uint32_t kVersion = 0x20000;
    static constexpr size_t kRecordSize = 573;
    static constexpr size_t kReservedSize = 512;

    uint32_t version = kVersion;
    double scale = 1.0;
    double left = 0.0;
    double top = 0.0;
    double width = 1.0;
    double height = 1.0;
    int32_t leftUnit = 3;
    int32_t topUnit = 3;
    int32_t widthUnit = 6;
    int32_t heightUnit = 6;
    uint8_t swapped = 0;

    bool operator==(const SelectionRectangle&) const = default;
};

SelectionRectangle DefaultSelectionRectangle();
// The 573 bytes of the record, reserved bytes zero.
std::vector<uint8_t> WriteSelectionRectangle(const SelectionRectangle& rectangle);
// False, out untouched, for a record shorter than 573 bytes or of another version (the
// caller then takes the defaults, and keeps the stored bytes); *why then says which
// ("is cut short: 60 of 573 bytes", "is of version 0x00030000, not 0x00020000"). Bytes
// after the record are ignored.
bool ReadSelectionRectangle(const uint8_t* data, size_t size, SelectionRectangle& out,
                            std::string* why = nullptr);

// The rectangle in whole pixels of a document of the resolution (pixels per inch), width
// and height: left and top converted with their units (a fraction against the document's
// width or height) and truncated, right = left + width, bottom = top + height; with the
// swapped flag right = left + the height value (against the document's height) and
// bottom = top + the width value (against its width).
struct SelectionPixels
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const SelectionPixels&) const = default;
};
SelectionPixels SelectionRectangleInPixels(const SelectionRectangle& rectangle, double resolution,
                                           int32_t width, int32_t height);
