// The detector: every record checked against its bounds, then the scores of the plain
// repeat, each drop and each brick, the best of them proposed.
#include "platform/repeatdetect/jovRepeatDetect.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Compares opposite edges of a tile as lines of bytes and reports the shift at which they continue
// each other best. Valid runs first, and Score leans on what it proved: it multiplies planeBytes
// and reads a full edge with no checks of its own. The entry point computes the two unshifted
// scores once, then replaces one of them per candidate, so each result averages a left-right and a
// top-bottom match. Nothing is kept between calls, and repeat is written only after a proposal
// passes the threshold.
static_assert(sizeof(jovRappEdgeStrip) == 176, "a strip record is 176 bytes");
// With 8-byte pointers, planeMap ends at 36 + 56 * 2 = 148 and four bytes of padding bring pixels
// to 152.
static_assert(offsetof(jovRappEdgeStrip, firstPlane) == 20 && offsetof(jovRappEdgeStrip, columnBytes) == 24 &&
                  offsetof(jovRappEdgeStrip, planeMap) == 36 && offsetof(jovRappEdgeStrip, pixels) == 152 &&
                  offsetof(jovRappEdgeStrip, depth) == 168,
              "strip record layout");

namespace {

// A proposal must match at least this well: two unrelated edges of noise score about
// two thirds.
constexpr double kLeastScore = 0.8;

enum class Shape { Column, Row };

bool Valid(const jovRappEdgeStrip* s, Shape shape, int width, int height)
{
    // The null test must stay first, as the other conditions read through s.
    if (s == nullptr || s->version != 3 || s->pixels == nullptr || s->depth != 8 || s->columnBytes != 1)
        return false;
    // 55 is the last index of the 56-entry planeMap.
    if (s->firstPlane != 0 || s->lastPlane < 0 || s->lastPlane > 55)
        return false;
    if (s->top < 0 || s->left < 0 || s->bottom > height || s->right > width || s->top >= s->bottom ||
        s->left >= s->right)
        return false;
    // Widened to 64 bits so that rows * columns below cannot overflow; a product too large for the
    // 32-bit planeBytes simply fails to match.
    const int64_t columns = int64_t{s->right} - s->left;
    const int64_t rows = int64_t{s->bottom} - s->top;
    // With the bounds already inside the document, rows == height forces top 0 and bottom height,
    // and likewise for a row's width.
    if (shape == Shape::Column ? (columns != 1 || rows != height) : (rows != 1 || columns != width))
        return false;
    return s->rowBytes == columns && int64_t{s->planeBytes} == rows * columns;
}

// 1 - the mean absolute difference / 255 of a against b shifted by shift (b[(i + shift) mod n]).
double Score(const jovRappEdgeStrip& a, const jovRappEdgeStrip& b, int64_t n, int64_t shift)
{
    // Taken from a alone: the caller has checked that b names as many planes. For one plane with a
    // = {0, 255} and b = {255, 0}, shift 0 gives 1 - 510 / 510 = 0 and shift 1 gives 1.
    const int planes = a.lastPlane + 1;
    uint64_t difference = 0;
    for (int p = 0; p < planes; ++p) {
        const uint8_t* x = a.pixels + static_cast<size_t>(p) * static_cast<size_t>(a.planeBytes);
        const uint8_t* y = b.pixels + static_cast<size_t>(p) * static_cast<size_t>(b.planeBytes);
        for (int64_t i = 0; i < n; ++i) {
            const int d = int{x[i]} - int{y[(i + shift) % n]};
            difference += static_cast<uint64_t>(d < 0 ? -d : d);
        }
    }
    return 1.0 - static_cast<double>(difference) / (255.0 * static_cast<double>(n) * planes);
}

// k/n of the length, rounded to the nearest pixel: for 61 and 1/2, (61 + 1) / 2 = 31.
int64_t Shift(int64_t length, int k, int n)
{
    return (length * k + n / 2) / n;
}

// Keeps 2/4 from being scored again after 1/2. A common divisor cannot exceed k, so the loop stops
// there, and k = 1 always passes.
bool Reduced(int k, int n)
{
    for (int d = 2; d <= k; ++d)
        if (k % d == 0 && n % d == 0)
            return false;
    return true;
}

} // namespace

extern "C" int jovRapp_RapportDetection(const jovRappEdgeStrip* left, const jovRappEdgeStrip* top,
                                        const jovRappEdgeStrip* right, const jovRappEdgeStrip* bottom,
                                        void* repeat, int width, int height, int maximum, double* confidence)
{
    // Cleared before the checks, so a refused call also leaves 0 behind.
    if (confidence != nullptr)
        *confidence = 0;
    if (repeat == nullptr || confidence == nullptr || width <= 0 || height <= 0 || maximum < 0)
        return JOVRAPP_DETECT_BAD_ARGUMENT;
    // The plane counts are compared last, once no pointer can be null. The two pairs may differ
    // from each other in planes.
    if (!Valid(left, Shape::Column, width, height) || !Valid(right, Shape::Column, width, height) ||
        !Valid(top, Shape::Row, width, height) || !Valid(bottom, Shape::Row, width, height) ||
        left->lastPlane != right->lastPlane || top->lastPlane != bottom->lastPlane)
        return JOVRAPP_DETECT_BAD_STRIP;
    // The right edge continues into the next tile's left edge, the bottom into its top.
    const double plainDrop = Score(*right, *left, height, 0);
    const double plainBrick = Score(*bottom, *top, width, 0);
    double best = (plainDrop + plainBrick) / 2;
    uint8_t orientation = 1;
    int32_t offset = 1;
    int32_t denominator = 1;
    for (int n = 2; n <= 5; ++n) {
        for (int k = 1; k < n; ++k) {
            if (!Reduced(k, n))
                continue;
            const double drop = (Score(*right, *left, height, Shift(height, k, n)) + plainBrick) / 2;
            // Strictly greater, so a tie keeps the earlier candidate: edges of one flat colour
            // score 1 at every shift and stay a plain repeat.
            if (drop > best) {
                best = drop;
                orientation = 0;
                offset = k;
                denominator = n;
            }
            const double brick = (plainDrop + Score(*bottom, *top, width, Shift(width, k, n))) / 2;
            if (brick > best) {
                best = brick;
                orientation = 1;
                offset = k;
                denominator = n;
            }
        }
    }
    if (best < kLeastScore)
        return JOVRAPP_DETECT_NONE;
    auto* out = static_cast<uint8_t*>(repeat);
    out[0] = orientation;
    // Copied bytewise because repeat is an untyped pointer with no promised alignment.
    std::memcpy(out + 4, &offset, sizeof offset);
    std::memcpy(out + 8, &denominator, sizeof denominator);
    *confidence = best;
    return JOVRAPP_DETECT_FOUND;
}
