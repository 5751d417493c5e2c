/*
 * Draws a mesh of four-sided cells over an image, each filled with a checker, a plain colour or a
 * repeating texture and then shaded. FilterTile walks the cells of the panel's model grid; for
 * every pixel centre inside one it finds how far the pixel lies across and down the cell, carries
 * those fractions into the texture grid, picks a colour and blends it into the destination.
 * SetUpCell prepares what the pixels of a cell share, ChordDistances gives the fractions, and
 * Texture and AveragePiece read the repeat tile. SetParameters supplies the panel and images, so
 * it must run before FilterTile.
 */
#include "plugins/drapescope/CDrapescopeFilter.h"

#include "libs/geometric/CDrapescopePanel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double kPi = 3.141592654;
// Coordinates beyond this are no pixel of any image: the pixel is skipped.
constexpr double kMaxCoordinate = 1e12;

struct Vec
{
    double x; // horizontal
    double y; // vertical
};

Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y};
}
Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y};
}
Vec operator*(Vec a, double s)
{
    return {a.x * s, a.y * s};
}
double Cross(Vec a, Vec b)
{
    return a.x * b.y - a.y * b.x;
}
double Length(Vec a)
{
    return std::sqrt(a.x * a.x + a.y * a.y);
}

// The crossing of the line through p along d with the line through a along e.
bool Intersect(Vec p, Vec d, Vec a, Vec e, Vec& out)
{
    // Zero when the lines are parallel, and also when a direction has no length, as with an edge
    // whose two ends coincide.
    const double denominator = Cross(d, e);
    if (denominator == 0)
        return false;
    // The number of steps d from p to the crossing. With p (0,0), d (1,0), a (3,-1) and e (0,2) it
    // is 6 / 2 = 3, and the crossing is (3,0).
    const double t = Cross(a - p, e) / denominator;
    out = p + d * t;
    // Nearly parallel lines can cross so far away that the result overflows; that counts as no
    // crossing.
    return std::isfinite(out.x) && std::isfinite(out.y);
}

double DistanceToSegment(Vec p, Vec a, Vec b)
{
    const Vec ab = b - a;
    const double length2 = ab.x * ab.x + ab.y * ab.y;
    // The place of p's foot along the segment, from 0 at a to 1 at b; a segment without length
    // uses a. The clamp keeps it between the ends: for p (5,3), a (0,0), b (4,0) it is 20 / 16,
    // cut to 1, and the distance is measured to b.
    double t = length2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return Length(p - (a + ab * t));
}

// Even-odd rule over the quadrilateral; a point within 1e-4 of an edge is inside.
bool InsideQuad(const Vec q[4], Vec p)
{
    bool inside = false;
    // j trails i by one, so the four passes take the edges 3-0, 0-1, 1-2 and 2-3.
    for (int i = 0, j = 3; i < 4; j = i++) {
        // The edge must have one end below p and the other not. This counts a corner exactly at
        // p's height once, and it drops horizontal edges, so dy below is not 0.
        if ((q[i].y > p.y) == (q[j].y > p.y))
            continue;
        // p.x left of the edge's crossing, without dividing by the edge's height.
        const double dy = q[j].y - q[i].y;
        const double left = (q[j].x - q[i].x) * (p.y - q[i].y);
        const double right = (p.x - q[i].x) * dy;
        // Multiplying by a negative height turns the comparison round, hence the two cases.
        if (dy > 0 ? right < left : right > left)
            inside = !inside;
    }
    if (inside)
        return true;
    // A centre on an edge shared by two cells belongs to both, so that no gap is left between
    // them.
    for (int i = 0, j = 3; i < 4; j = i++)
        if (DistanceToSegment(p, q[j], q[i]) <= 1e-4)
            return true;
    return false;
}

// Rounded to single precision: SnapVanishingPoint compares two of these, and distances that differ
// only in the last digits come out equal.
float FloatDistance(Vec a, Vec b)
{
    return static_cast<float>(Length(a - b));
}

// The cell being drawn, with what every pixel of it shares.
struct Cell
{
    Vec p[4]; // P1 top-left, P2 top-right, P3 bottom-right, P4 bottom-left
    // Whether the lines P1-P4 and P2-P3 cross, which they do in v12. While false, v12 has no
    // meaning and FilterTile goes along e1 instead.
    bool hasV12 = false;
    // The same for the lines P1-P2 and P4-P3, with v34 and, in its place, e3.
    bool hasV34 = false;
    Vec v12{};
    Vec v34{};
    Vec e1{}, e2{}, e3{}, e4{}; // directions of P1-P4, P2-P3, P1-P2, P4-P3
    // The upright box around the texture cell, in whole texture pixels. The fractions from
    // ChordDistances are scaled by its width and height.
    double texLeft = 0;
    double texTop = 0;
    double texWidth = 0;
    double texHeight = 0;
};

// A vanishing point on one of its own edges becomes the end of that edge nearer to it.
void SnapVanishingPoint(Vec& v, Vec a, Vec b, Vec nearA, Vec nearB)
{
    // nearA and nearB are the corners that face a and b across the cell, and the distances are
    // measured to them. A tie takes b.
    v = FloatDistance(v, nearA) < FloatDistance(v, nearB) ? a : b;
}

// Needs cell.p filled in. It has to run again for each cell before ChordDistances uses the
// directions and vanishing points.
void SetUpCell(Cell& cell)
{
    const Vec* p = cell.p;
    cell.e1 = p[3] - p[0];
    cell.e2 = p[2] - p[1];
    cell.e3 = p[1] - p[0];
    cell.e4 = p[2] - p[3];
    cell.hasV12 = Intersect(p[0], cell.e1, p[1], cell.e2, cell.v12);
    if (cell.hasV12) {
        // When P1 and P2 coincide, for example, the two lines cross in that very corner, at
        // distance 0 from P1-P4, and v12 becomes P1 exactly. The tolerance of 0.001 catches
        // crossings that rounding has moved slightly off the edge.
        if (DistanceToSegment(cell.v12, p[0], p[3]) <= 0.001)
            SnapVanishingPoint(cell.v12, p[0], p[3], p[1], p[2]);
        else if (DistanceToSegment(cell.v12, p[1], p[2]) <= 0.001)
            SnapVanishingPoint(cell.v12, p[1], p[2], p[0], p[3]);
    }
    cell.hasV34 = Intersect(p[0], cell.e3, p[3], cell.e4, cell.v34);
    if (cell.hasV34) {
        // The ends are passed in reverse here, which matters only on a tie: P1 is then taken.
        if (DistanceToSegment(cell.v34, p[0], p[1]) <= 0.001)
            SnapVanishingPoint(cell.v34, p[1], p[0], p[2], p[3]);
        else if (DistanceToSegment(cell.v34, p[3], p[2]) <= 0.001)
            SnapVanishingPoint(cell.v34, p[3], p[2], p[0], p[1]);
    }
}

// The distances of the two points half a pixel either side of the centre along a
// line through it, measured from the chord's start (from its end near the start).
// False for a degenerate chord.
bool ChordDistances(Vec centre, Vec direction, Vec edgeA, Vec dirA, Vec edgeB, Vec dirB, double& d1,
                    double& d2)
{
    const double length = Length(direction);
    // A pixel centre right on the vanishing point gives a direction of length 0. Written as a
    // negation, the test refuses NaN too.
    if (!(length > 0) || !std::isfinite(length))
        return false;
    // Length 1, so that the steps of 0.5 below are half a pixel.
    const Vec unit = direction * (1.0 / length);
    Vec a{};
    Vec b{};
    if (!Intersect(centre, unit, edgeA, dirA, a) || !Intersect(centre, unit, edgeB, dirB, b))
        return false;
    const double chord = Length(a - b);
    if (!(chord > 0))
        return false;
    // A plain distance has no sign, so near the start it cannot tell inside from outside. Measured
    // from the far end it can: on a chord of 10, a point 0.3 before a is 10.3 from b and gives
    // -0.3, while one 0.3 inside gives 0.3.
    const auto distance = [&](Vec q) {
        const double fromA = Length(q - a);
        return fromA < 1 ? chord - Length(q - b) : fromA;
    };
    // Fractions of the chord: with a chord of 10 and the centre 2.5 from a, they are 0.2 and 0.3.
    // When direction points from b to a, d1 is the larger one, so callers must not rely on their
    // order.
    d1 = distance(centre - unit * 0.5) / chord;
    d2 = distance(centre + unit * 0.5) / chord;
    return true;
}

// Byte address of plane k of the pixel (x, y), or null outside the rectangle.
const uint8_t* PixelAt(const TImageRect* rect, int32_t x, int32_t y)
{
    if (!rect || !rect->Data || y < rect->Bounds.top || y >= rect->Bounds.bottom || x < rect->Bounds.left ||
        x >= rect->Bounds.right)
        return nullptr;
    // Row and column count from the corner of the bounds, not from 0, and the products are formed
    // in 64 bits so that large images do not overflow.
    return rect->Data + int64_t(y - rect->Bounds.top) * rect->RowStep +
           int64_t(x - rect->Bounds.left) * rect->ColumnStep;
}

int32_t PlaneCount(const TImageRect* rect)
{
    // Both ends of the channel range count: channels 0 to 2 are 3 planes.
    return rect ? rect->LastChannel - rect->FirstChannel + 1 : 0;
}

int64_t FloorMod(int64_t a, int64_t m)
{
    // The % operator keeps the sign of a: -1 % 5 is -1, which becomes 4 here. m must be positive.
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

// floor(a / m), with the non-negative remainder in r: one division.
int64_t FloorDivMod(int64_t a, int64_t m, int64_t& r)
{
    // Division cuts towards zero, so a negative remainder needs one step down: -7 by 5 gives -1
    // and -2 first, then -2 and 3.
    int64_t q = a / m;
    r = a - q * m;
    if (r < 0) {
        r += m;
        --q;
    }
    return q;
}

// The texture and its repeat tile as the sampler reads them.
struct Texture
{
    // Not owned. FilterTile sets it when a texture is to be drawn and its data is there.
    const TImageRect* rect = nullptr;
    int32_t colorPlanes = 0; // planes read per pixel (1, 3 or 4)
    bool alpha = false;
    bool indexed = false;
    bool grey = false;
    // One table of 256 values for each of three output channels, looked up as
    // palette[channel][index].
    const uint8_t (*palette)[256] = nullptr;
    int32_t documentChannels = 3;
    // The corner and size of the repeat tile in texture pixels. Both sizes must be above 0 before
    // Wrap is called, since it divides by them.
    int64_t left = 0, top = 0, width = 0, height = 0;
    // True moves each row of tiles sideways against the one above it; false moves each column of
    // tiles vertically against its neighbour.
    bool brick = false;
    int64_t shiftMod = 0; // the shift reduced into the extent it moves along

    // The tile-relative column and row of a texture point, in pixels (scale 1) or in
    // thousandths (scale 1000).
    void Wrap(int64_t column, int64_t row, int64_t& outColumn, int64_t& outRow, int64_t scale) const
    {
        const int64_t w = width * scale;
        const int64_t h = height * scale;
        // shift mod the extent, so that k x s stays far inside 64 bits for every k
        // a finite coordinate gives.
        const int64_t s = shiftMod * scale;
        column -= left * scale;
        row -= top * scale;
        // k is the number of the tile row. With a tile of 10 x 4 at the origin and a shift of 5,
        // the point (2,5) lies in tile row 1 at row 1; its column is 2 - 5 = -3, which wraps to 7.
        if (brick) {
            const int64_t k = FloorDivMod(row, h, outRow);
            // Reducing k by w changes the product by a multiple of w, so the wrapped column stays
            // the same.
            const int64_t moved = k == 0 ? column : column - FloorMod(k, w) * s;
            // A column already inside the tile needs no further division.
            outColumn = moved >= 0 && moved < w ? moved : FloorMod(moved, w);
        } else {
            const int64_t k = FloorDivMod(column, w, outColumn);
            const int64_t moved = k == 0 ? row : row - FloorMod(k, h) * s;
            outRow = moved >= 0 && moved < h ? moved : FloorMod(moved, h);
        }
    }

    // The colour (document channels) and alpha of the tile pixel (column, row).
    void Read(int64_t column, int64_t row, int32_t out[5]) const
    {
        // The repeat tile may reach beyond the texture's own pixels; such positions read the
        // nearest edge pixel.
        const Bounds b = Clamp(column, row);
        const uint8_t* p = rect->Data + int64_t(b.y - rect->Bounds.top) * rect->RowStep +
                           int64_t(b.x - rect->Bounds.left) * rect->ColumnStep;
        const int32_t step = rect->PlaneStep;
        // The order of the cases matters: a one-channel document takes the first plane, whatever
        // the mode of the texture.
        if (documentChannels == 1) {
            out[0] = p[0];
        } else if (indexed && documentChannels == 3) {
            for (int k = 0; k < 3; ++k)
                out[k] = palette[k][p[0]];
        } else if (grey) {
            for (int k = 0; k < documentChannels; ++k)
                out[k] = p[0];
        } else {
            // When k runs past the colour planes, the last of them is read again, so that the
            // alpha plane is not taken for a colour.
            for (int k = 0; k < documentChannels; ++k)
                out[k] = p[int64_t(std::min(k, colorPlanes - 1)) * step];
        }
        // The alpha plane directly follows the colour planes. Its result has slot 4 whatever the
        // number of channels, and 255 stands for no alpha.
        out[4] = alpha ? p[int64_t(colorPlanes) * step] : 255;
    }

private:
    struct Bounds
    {
        int32_t x;
        int32_t y;
    };
    Bounds Clamp(int64_t column, int64_t row) const
    {
        // The right and bottom bounds are exclusive, hence the - 1. The bounds must not be empty,
        // or the limits of the clamp would cross; FilterTile tests this before it draws with a
        // texture.
        return Bounds{int32_t(std::clamp<int64_t>(left + column, rect->Bounds.left, rect->Bounds.right - 1)),
                      int32_t(std::clamp<int64_t>(top + row, rect->Bounds.top, rect->Bounds.bottom - 1))};
    }
};

// Sums the texture over the tile-relative rectangle [l, r) x [t, b) (pixels) into sum,
// with the rectangle's area as its weight.
void AveragePiece(const Texture& texture, double l, double t, double r, double b, int32_t channels,
                  double sum[5])
{
    double mean[5] = {};
    // Pieces up to 10 x 10 pixels are averaged exactly, each pixel weighted by the part of it that
    // is covered. Larger ones are sampled on a coarse grid, which bounds the work for one output
    // pixel.
    if (r - l <= 10 && b - t <= 10) {
        double weight = 0;
        const int64_t row0 = int64_t(std::floor(t));
        // The small amount taken off keeps a rounding error from adding a row: b = 3.00005 still
        // ends at row 3.
        const int64_t row1 = int64_t(std::ceil(b - 1e-4));
        const int64_t col0 = int64_t(std::floor(l));
        const int64_t col1 = int64_t(std::ceil(r - 1e-4));
        for (int64_t row = row0; row < row1; ++row) {
            // The covered height of this row: from t = 1.25 to b = 3, row 1 counts 0.75 and row 2
            // counts 1.
            const double wy = std::min<double>(b, double(row + 1)) - std::max<double>(t, double(row));
            if (wy <= 1e-4)
                continue;
            for (int64_t col = col0; col < col1; ++col) {
                const double wx = std::min<double>(r, double(col + 1)) - std::max<double>(l, double(col));
                if (wx <= 1e-4)
                    continue;
                int32_t pixel[5];
                texture.Read(col, row, pixel);
                for (int k = 0; k < channels; ++k)
                    mean[k] += pixel[k] * wx * wy;
                mean[4] += pixel[4] * wx * wy;
                weight += wx * wy;
            }
        }
        // Nothing was covered, so the piece adds nothing, and the division below cannot meet a
        // zero.
        if (weight <= 0)
            return;
        for (int k = 0; k < 5; ++k)
            mean[k] /= weight;
    } else {
        const int64_t top = int64_t(std::floor(t));
        const int64_t leftEdge = int64_t(std::floor(l));
        const int64_t bottom = CDrapescopeFilter::CeilSide(b - 1e-4);
        const int64_t right = CDrapescopeFilter::CeilSide(r - 1e-4);
        // At least one row and one column, so that count is not 0 after the loops.
        const int64_t h = std::max<int64_t>(bottom - top, 1);
        const int64_t w = std::max<int64_t>(right - leftEdge, 1);
        // A step of a tenth of the side: 35 rows give a step of 3 and 12 samples. No side takes
        // more than 19.
        const int64_t sv = std::max<int64_t>(1, h / 10);
        const int64_t sh = std::max<int64_t>(1, w / 10);
        int64_t total[5] = {};
        int64_t count = 0;
        for (int64_t dy = 0; dy < h; dy += sv)
            for (int64_t dx = 0; dx < w; dx += sh) {
                int32_t pixel[5];
                texture.Read(leftEdge + dx, top + dy, pixel);
                for (int k = 0; k < 5; ++k)
                    total[k] += pixel[k];
                ++count;
            }
        // Adding 0.5 and cutting rounds the mean to a whole number, which works because the values
        // are not negative.
        for (int k = 0; k < 5; ++k)
            mean[k] = std::trunc(double(total[k]) / double(count) + 0.5);
    }
    // Each piece enters with its area, so FilterTile can add up to four of them and divide by the
    // area of the whole footprint.
    const double area = (r - l) * (b - t);
    for (int k = 0; k < channels; ++k)
        sum[k] += mean[k] * area;
    sum[4] += mean[4] * area;
}

} // namespace

void CDrapescopeFilter::SetParameters(const void* params)
{
    // Null keeps the present parameters. Otherwise params must point to a complete
    // DrapescopeFilterParams. The copy takes over its pointers and not what they point to, so the
    // panel, texture, mask and shadows must stay alive while FilterTile runs.
    if (params)
        std::memcpy(static_cast<void*>(&m_params), params, sizeof m_params);
}

void* CDrapescopeFilter::GetParameters()
{
    // This is the filter's own record, not a copy: writing through the pointer changes the next
    // FilterTile.
    return &m_params;
}

int16_t CDrapescopeFilter::End()
{
    return 0;
}

bool CDrapescopeFilter::CanFilterInBands()
{
    return false;
}

int32_t CDrapescopeFilter::FloorSide(double value)
{
    // Negative values go towards zero: -1.5 gives floor(-0.50001) = -1, while 1.5 gives 1. The
    // clamp keeps the conversion within int32_t.
    const double v = value < 0 ? std::floor(value + 0.99999) : std::floor(value);
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

int32_t CDrapescopeFilter::CeilSide(double value)
{
    // Negative values go away from zero: -1.5 gives ceil(-2.49999) = -2, while 1.5 gives 2.
    const double v = value < 0 ? std::ceil(value - 0.99999) : std::ceil(value);
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

void CDrapescopeFilter::BuildShadingTable(int16_t contrast, int16_t brightness, int16_t light,
                                          int16_t table[256])
{
    // The slope around the middle value 128. Contrast 0 gives 1 and changes nothing, 32 gives
    // 2.32, and -32 gives its inverse, about 0.43.
    const double factor = std::pow(2 + std::abs(contrast) * 0.01, contrast * 0.03125);
    // Brightness is a percentage of the full range: 20 adds 51.
    const double add = std::round(brightness * 255 / 100.0);
    const double lightShare = light / 100.0;
    for (int i = 0; i < 256; ++i) {
        // Contrast comes first, then brightness, each cut to 0..255 before the next step. With
        // contrast 0, brightness 20 and light 50, entry 100 goes from 100 to 151 and then to 201.
        double t = std::trunc(std::clamp(128 - (128 - double(i)) * factor, 0.0, 255.0));
        t = std::trunc(std::clamp(t + add, 0.0, 255.0));
        // The light share is added to the limited value, so an entry can reach 255 + 255 = 510 and
        // does not fit a byte.
        t = std::clamp(t + std::round(i * lightShare), 0.0, 510.0);
        table[i] = int16_t(t);
    }
}

int16_t CDrapescopeFilter::FilterTile(const TImageRect* source, const TImageRect* destination,
                                      const VRect* sourceArea, const VRect* destinationArea)
{
    const DrapescopeFilterParams& p = m_params;
    const CDrapescopePanel* panel = p.panel;
    if (!panel || !source || !destination || !sourceArea || !destinationArea)
        return 0;
    // Modes 1 and 4 have one and four channels, every other mode is drawn with three. Both images
    // must have at least that many planes.
    const int32_t channels = p.documentMode == 1 ? 1 : p.documentMode == 4 ? 4 : 3;
    if (PlaneCount(source) < channels || PlaneCount(destination) < channels)
        return 0;
    const CFGridSelection& modelGrid = panel->GetModelGrid();
    const CFGridSelection& textureGrid = panel->GetTextureGrid();
    int32_t rows = 0, cols = 0, textureRows = 0, textureCols = 0;
    modelGrid.GetSize(rows, cols);
    textureGrid.GetSize(textureRows, textureCols);
    // A cell needs two nodes in each direction, so a smaller grid has nothing to draw.
    if (rows < 2 || cols < 2 || textureRows < 2 || textureCols < 2)
        return 0;

    int16_t table[256];
    // The table depends on the panel alone, so one serves all pixels of this call.
    BuildShadingTable(panel->GetContrast(), panel->GetBrightness(), panel->GetLight(), table);

    double angle = panel->GetAngle() + p.angleOffset;
    if (!std::isfinite(angle))
        angle = 0;
    // Angles from 360 up are brought below it: 390 becomes 30.
    if (angle >= 360)
        angle = std::fmod(angle, 360.0);
    const double sinA = std::sin(angle * kPi / 180);
    const double cosA = std::cos(angle * kPi / 180);

    const double textureScale = std::isfinite(p.textureScale) ? p.textureScale : 0;
    // A model scale that is not finite becomes 0. Every cell's box is then empty, and the image
    // stays unchanged.
    const double modelScale = std::isfinite(p.modelScale) ? p.modelScale : 0;
    // The texture grid's origin in texture pixels.
    double minH = std::numeric_limits<double>::max(), minV = minH;
    for (int32_t r = 0; r < textureRows; ++r)
        for (int32_t c = 0; c < textureCols; ++c) {
            PointF node{};
            textureGrid.GetNode(r, c, node);
            minH = std::min(minH, double(node.h));
            minV = std::min(minV, double(node.v));
        }
    // The rotation turns about this corner, so it is subtracted from each texture point before the
    // turn and added again afterwards.
    const double originLeft = FloorSide(minH * textureScale);
    const double originTop = FloorSide(minV * textureScale);

    // The texture, when one is drawn: its planes must be there and its tile not empty.
    Texture texture;
    const bool sampled = p.displayMode == 2 && p.fillMode != 2;
    // Stays false when the texture is absent, its tile is empty or planes are lacking. The pixels
    // then keep the destination's colour and get only the shading.
    bool haveTexture = false;
    if (sampled && p.texture && p.texture->Data) {
        texture.rect = p.texture;
        texture.indexed = p.textureMode == 2;
        texture.grey = p.textureMode == 1;
        texture.colorPlanes = p.textureMode == 3 ? 3 : p.textureMode == 4 ? 4 : 1;
        texture.alpha = p.alphaPlane != -1;
        texture.palette = p.palette;
        texture.documentChannels = channels;
        texture.left = p.repeat.left;
        texture.top = p.repeat.top;
        texture.width = int64_t(p.repeat.right) - p.repeat.left;
        texture.height = int64_t(p.repeat.bottom) - p.repeat.top;
        texture.brick = p.repeat.brick != 0;
        // The shift runs along the width in the brick layout and along the height otherwise.
        const int64_t extent = texture.brick ? texture.width : texture.height;
        const int64_t denominator = std::abs(int64_t(p.repeat.denominator));
        // The shift is a fraction of that extent: 1/3 of 300 is 100, 4/3 is 400 and wraps to 100,
        // and -1/3 wraps to 200. With denominator 0 the numerator is itself the shift in pixels.
        if (extent > 0)
            texture.shiftMod = FloorMod(denominator != 0 ? int64_t(p.repeat.numerator) * extent / denominator
                                                         : FloorMod(p.repeat.numerator, extent),
                                        extent);
        const VRect& b = p.texture->Bounds;
        haveTexture = texture.width > 0 && texture.height > 0 && b.right > b.left && b.bottom > b.top &&
                      PlaneCount(p.texture) >= texture.colorPlanes + (texture.alpha ? 1 : 0);
    }
    // At least 1, because coordinates are divided by it.
    const int32_t checker = std::max<int32_t>(1, p.checkerSize);

    // The areas count rows and columns from each record's data origin, the pixel at the
    // top-left of its bounds, while the panel's cells are in the coordinates of the
    // destination's bounds (a tile of the walk holds the document's tile there). Output
    // pixels are those of the destination area that the destination holds, in those
    // coordinates; the source pixel of each is the one at the same place of its area.
    const VRect& bounds = destination->Bounds;
    // The larger of low and high serves as upper limit, since clamp needs ordered limits even when
    // the bounds are inverted.
    const auto within = [](int64_t value, int32_t low, int32_t high) {
        return int32_t(std::clamp<int64_t>(value, low, std::max(low, high)));
    };
    // With bounds from 100 to 300 and an area from 0 to 250, the clipped rows are 100 to 300,
    // because 350 is cut back to the bound.
    const VRect clip{within(int64_t(bounds.top) + destinationArea->top, bounds.top, bounds.bottom),
                     within(int64_t(bounds.left) + destinationArea->left, bounds.left, bounds.right),
                     within(int64_t(bounds.top) + destinationArea->bottom, bounds.top, bounds.bottom),
                     within(int64_t(bounds.left) + destinationArea->right, bounds.left, bounds.right)};
    if (clip.bottom <= clip.top || clip.right <= clip.left)
        return 0;
    // Added to a destination row it gives the source row. With the source area starting at row 5
    // and the destination's at row 100, it is -95, and row 100 reads row 5.
    const int64_t offsetV =
        (int64_t(source->Bounds.top) + sourceArea->top) - (int64_t(bounds.top) + destinationArea->top);
    const int64_t offsetH =
        (int64_t(source->Bounds.left) + sourceArea->left) - (int64_t(bounds.left) + destinationArea->left);
    const int32_t sourceStep = source->PlaneStep;
    const int32_t destinationStep = destination->PlaneStep;

    Cell cell;
    // Nodes are the corners of cells, so n rows of nodes make n - 1 rows of cells. Where cells
    // overlap, the later one is drawn over the earlier.
    for (int32_t r = 0; r + 1 < rows; ++r)
        for (int32_t c = 0; c + 1 < cols; ++c) {
            PointF corner[4];
            modelGrid.GetNode(r, c, corner[0]);
            modelGrid.GetNode(r, c + 1, corner[1]);
            modelGrid.GetNode(r + 1, c + 1, corner[2]);
            modelGrid.GetNode(r + 1, c, corner[3]);
            double top = corner[0].v, bottom = top, left = corner[0].h, right = left;
            for (int k = 0; k < 4; ++k) {
                cell.p[k] = Vec{corner[k].h * modelScale, corner[k].v * modelScale};
                top = std::min<double>(top, corner[k].v);
                bottom = std::max<double>(bottom, corner[k].v);
                left = std::min<double>(left, corner[k].h);
                right = std::max<double>(right, corner[k].h);
            }
            // The cell's bounding box cut to the clip area, so that the pixel loops stay inside
            // it. A box left empty by this skips the cell.
            const int32_t boxTop = std::max(FloorSide(top * modelScale), clip.top);
            const int32_t boxLeft = std::max(FloorSide(left * modelScale), clip.left);
            const int32_t boxBottom = std::min(CeilSide(bottom * modelScale), clip.bottom);
            const int32_t boxRight = std::min(CeilSide(right * modelScale), clip.right);
            // A cell also needs its counterpart in the texture grid: a model of 5 x 5 nodes with a
            // texture grid of 4 x 4 draws 3 x 3 cells.
            if (boxBottom <= boxTop || boxRight <= boxLeft || r + 1 >= textureRows || c + 1 >= textureCols)
                continue;
            PointF texCorner[4];
            textureGrid.GetNode(r, c, texCorner[0]);
            textureGrid.GetNode(r, c + 1, texCorner[1]);
            textureGrid.GetNode(r + 1, c + 1, texCorner[2]);
            textureGrid.GetNode(r + 1, c, texCorner[3]);
            double tTop = texCorner[0].v, tBottom = tTop, tLeft = texCorner[0].h, tRight = tLeft;
            for (const PointF& t : texCorner) {
                tTop = std::min<double>(tTop, t.v);
                tBottom = std::max<double>(tBottom, t.v);
                tLeft = std::min<double>(tLeft, t.h);
                tRight = std::max<double>(tRight, t.h);
            }
            // Just the bounding box of the texture cell is kept, so a slanted texture cell is read
            // as an upright rectangle.
            cell.texLeft = FloorSide(tLeft * textureScale);
            cell.texTop = FloorSide(tTop * textureScale);
            cell.texWidth = double(CeilSide(tRight * textureScale)) - cell.texLeft;
            cell.texHeight = double(CeilSide(tBottom * textureScale)) - cell.texTop;
            SetUpCell(cell);

            for (int32_t y = boxTop; y < boxBottom; ++y)
                for (int32_t x = boxLeft; x < boxRight; ++x) {
                    const int64_t sx = x + offsetH;
                    const int64_t sy = y + offsetV;
                    // Tested before the casts to 32 bits below, which would otherwise change the
                    // value.
                    if (sx < INT32_MIN || sx > INT32_MAX || sy < INT32_MIN || sy > INT32_MAX)
                        continue;
                    // Without a mask each pixel has full weight. With one, a pixel outside the
                    // mask's bounds counts as 0 and is not drawn.
                    int32_t m = 255;
                    if (p.mask) {
                        const uint8_t* mp = PixelAt(p.mask, int32_t(sx), int32_t(sy));
                        m = mp ? *mp : 0;
                    }
                    if (m == 0)
                        continue;
                    const Vec centre{x + 0.5, y + 0.5};
                    if (!InsideQuad(cell.p, centre))
                        continue;
                    const uint8_t* sp = PixelAt(source, int32_t(sx), int32_t(sy));
                    uint8_t* dp = const_cast<uint8_t*>(PixelAt(destination, x, y));
                    if (!sp || !dp)
                        continue;
                    double h1 = 0, h2 = 0, v1 = 0, v2 = 0;
                    // The line through the pixel follows the cell's perspective: it runs through
                    // the vanishing point if there is one, otherwise along the edge P1-P2.
                    const Vec across = cell.hasV34 ? centre - cell.v34 : cell.e3;
                    const Vec down = cell.hasV12 ? centre - cell.v12 : cell.e1;
                    // h1 and h2 run from the edge P1-P4 to P2-P3, v1 and v2 from P1-P2 to P4-P3. A
                    // pixel for which either chord is degenerate is left as it is.
                    if (!ChordDistances(centre, across, cell.p[0], cell.e1, cell.p[1], cell.e2, h1, h2) ||
                        !ChordDistances(centre, down, cell.p[0], cell.e3, cell.p[3], cell.e4, v1, v2))
                        continue;
                    // From fractions to texture pixels: 0.25 of a texture cell 80 wide is 20.
                    h1 *= cell.texWidth;
                    h2 *= cell.texWidth;
                    v1 *= cell.texHeight;
                    v2 *= cell.texHeight;
                    // The smaller value is the pixel's near side, whichever way its line ran, and
                    // is taken relative to the turning point.
                    const double u = std::min(h1, h2) + cell.texLeft - originLeft;
                    const double v = std::min(v1, v2) + cell.texTop - originTop;
                    // A turn by the angle: at 90 degrees, u = 10 and v = 0 land on originLeft and
                    // originTop + 10.
                    const double X = u * cosA - v * sinA + originLeft;
                    const double Y = v * cosA + u * sinA + originTop;
                    // The negated tests also skip NaN. The limit leaves room for the coordinates
                    // in thousandths, about 1e15, in 64 bits.
                    if (!(std::fabs(X) < kMaxCoordinate) || !(std::fabs(Y) < kMaxCoordinate))
                        continue;

                    // Starts as the destination's colour with full alpha, which is what remains
                    // when no case below applies.
                    int32_t color[5] = {sp[0], 0, 0, 0, 255};
                    for (int k = 0; k < channels; ++k)
                        color[k] = dp[int64_t(k) * destinationStep];
                    if (p.displayMode == 1) {
                        // Cutting towards zero gives 0 on both sides of the origin, which would
                        // make one double-width square. The - 1 keeps the alternation: with
                        // squares of 8, the values -12, -4, 4 and 12 give -1, 0, -1 and 0.
                        const int64_t kx = X > 0 ? int64_t(X / checker) - 1 : int64_t(X / checker);
                        const int64_t ky = Y > 0 ? int64_t(Y / checker) - 1 : int64_t(Y / checker);
                        const uint8_t* chosen = ((kx ^ ky) & 1) == 0 ? p.checkerA : p.checkerB;
                        for (int k = 0; k < channels; ++k)
                            color[k] = chosen[k];
                    } else if (p.displayMode == 2 && p.fillMode == 2) {
                        for (int k = 0; k < channels; ++k)
                            color[k] = p.fillColor[k];
                    } else if (haveTexture && !p.smooth) {
                        int64_t col = 0, row = 0;
                        // Without smoothing a single texture pixel stands for the whole output
                        // pixel; the fractions are cut off.
                        texture.Wrap(int64_t(X), int64_t(Y), col, row, 1);
                        texture.Read(col, row, color);
                    } else if (haveTexture) {
                        // The size of the pixel's footprint in the texture, from its two
                        // half-pixel points on each chord.
                        const double u2 = std::max(h1, h2) - std::min(h1, h2);
                        const double v2d = std::max(v1, v2) - std::min(v1, v2);
                        // The footprint's opposite corner, turned in the same way. The middle of
                        // the two corners is its turned centre, around which an upright rectangle
                        // is averaged.
                        const double X1 = (u + u2) * cosA - (v + v2d) * sinA + originLeft;
                        const double Y1 = (v + v2d) * cosA + (u + u2) * sinA + originTop;
                        const double midX = (X + X1) / 2;
                        const double midY = (Y + Y1) / 2;
                        // Limited to one tile, so the footprint crosses at most one border in each
                        // direction and four pieces are enough.
                        const double width = std::min(u2, double(texture.width));
                        const double height = std::min(v2d, double(texture.height));
                        // A footprint without an area would end in a division by 0, so it is read
                        // as a single pixel.
                        if (!(width > 0) || !(height > 0)) {
                            int64_t col = 0, row = 0;
                            texture.Wrap(int64_t(X), int64_t(Y), col, row, 1);
                            texture.Read(col, row, color);
                        } else {
                            // The footprint's corner carried into the tile, in thousandths.
                            int64_t col = 0, row = 0;
                            // Thousandths keep the fraction through the integer wrap: in an
                            // unshifted tile 10 wide, 12.3456 becomes 12346, then 2346, and l is
                            // 2.346.
                            texture.Wrap(std::llround((midX - width / 2) * 1000),
                                         std::llround((midY - height / 2) * 1000), col, row, 1000);
                            const double l = col / 1000.0;
                            const double t = row / 1000.0;
                            const double W = double(texture.width);
                            const double H = double(texture.height);
                            double sum[5] = {};
                            const double rr = l + width;
                            const double bb = t + height;
                            // The part inside the tile comes first, then what sticks out on the
                            // right, at the bottom and in the corner, each read from the tile's
                            // opposite side. With l = 8, a width of 5 and a tile 10 wide, the
                            // columns 8 to 10 and 0 to 3 are read.
                            AveragePiece(texture, l, t, std::min(rr, W), std::min(bb, H), channels, sum);
                            if (rr > W)
                                AveragePiece(texture, 0, t, rr - W, std::min(bb, H), channels, sum);
                            if (bb > H)
                                AveragePiece(texture, l, 0, std::min(rr, W), bb - H, channels, sum);
                            if (rr > W && bb > H)
                                AveragePiece(texture, 0, 0, rr - W, bb - H, channels, sum);
                            const double area = width * height;
                            for (int k = 0; k < channels; ++k)
                                color[k] = int32_t(std::clamp(std::trunc(sum[k] / area + 0.5), 0.0, 255.0));
                            color[4] = int32_t(std::clamp(std::trunc(sum[4] / area + 0.5), 0.0, 255.0));
                        }
                    }

                    // Shading.
                    int32_t s = 255;
                    if (p.shadowsIndex == -1) {
                        // The shade is the source pixel's own brightness, with weights that add up
                        // to 1. With four channels, the shortfall of the brightness and that of
                        // the fourth channel are averaged: 200 and 155 give 255 - (55 + 100) x 0.5
                        // = 177.5, cut to 177.
                        if (channels == 1)
                            s = sp[0];
                        else if (channels == 3)
                            s = int32_t(0.3 * sp[0] + 0.59 * sp[sourceStep] + 0.11 * sp[2 * sourceStep]);
                        else
                            s = int32_t(255 - ((255 - (0.3 * sp[0] + 0.59 * sp[sourceStep] +
                                                       0.11 * sp[2 * sourceStep])) +
                                               (255 - sp[3 * sourceStep])) *
                                                  0.5);
                    } else if (p.shadowsIndex >= 0) {
                        const uint8_t* shadow = PixelAt(p.shadows, int32_t(sx), int32_t(sy));
                        s = shadow ? *shadow : 255;
                    }
                    const int32_t t = table[std::clamp(s, 0, 255)];
                    // The texture's alpha scales the mask weight: 255 with alpha 128 gives 32640
                    // >> 8 = 127. Checker and plain fill use the mask weight alone.
                    const int32_t w = haveTexture && texture.alpha && sampled ? (m * color[4]) >> 8 : m;
                    for (int k = 0; k < channels; ++k) {
                        const int32_t shaded = Shade(t, color[k]);
                        // blendBase chooses what shows through at a partial weight: the
                        // destination as drawn so far, or the source pixel.
                        const int32_t base =
                            p.blendBase ? dp[int64_t(k) * destinationStep] : sp[int64_t(k) * sourceStep];
                        // Moves from base towards shaded by w / 255: base 100, shaded 200 and w 51
                        // give 120. A weight of 0 writes the base itself.
                        dp[int64_t(k) * destinationStep] =
                            uint8_t(std::clamp(base + (shaded - base) * w / 255, 0, 255));
                    }
                }
        }
    return 0;
}
