/*
 * Keeps the geometry, texture and tone values of one panel and turns them into a flat record and
 * back. The model grid gives the panel's place on the photograph, the texture grid its extent in
 * texture pixels, and scales and rates are worked out from the bounds of the two. SetDefaults
 * creates both grids and the undo history, so the constructors run it before they touch any of
 * these. Flatten writes the newest record version; Unflatten reads that and the older ones. Undo
 * and redo rest on the same pair: a saved state is a flattened record, and going back to it is an
 * Unflatten.
 */
#include "libs/geometric/CDrapescopePanel.h"

#include "libs/geometric/CGridSelection.h"
#include "libs/geometric/GridAlgorithms.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/CSerializer.h"
#include "libs/utilities/UndoSnapshot.h"
#include "platform/base/ByteReader.h"
#include "platform/base/FileFormatError.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kNameField = 64;
// One less than the field, so a name written into a zeroed field always keeps a terminating zero.
constexpr int32_t kMaxName = 63;
constexpr int32_t kFixedGridSide = 33;
constexpr const char* kDefaultShadows = "ShadowsImage";

// A name or path of bytes, the byte-order mark detected. A text marked FF FE is read
// as UTF-16LE up to a zero unit: the bytes are padded to a whole unit and get a zero
// unit, so that the text ends inside them, also when they are an odd number.
NString Marked(std::string bytes)
{
    bytes.append(bytes.size() % 2 == 1 ? 3 : 2, '\0');
    return NString(bytes.c_str());
}

// A name set from text: at most its first 63 bytes.
NString Cut(const char* text)
{
    // A null text counts as empty.
    const std::string bytes = text ? std::string(text) : std::string();
    return Marked(bytes.substr(0, kMaxName));
}

// The bytes a name or path is stored with: its mark, then its text.
std::string Stored(const NString& text)
{
    return text.GetBytesWithBOM();
}

double Centimetres(double pixels, double resolution)
{
    return ConvertUnitValue(pixels, resolution, 0, kLengthPixels, kLengthCentimetres);
}

// A failed check of a record: nothing more is read.
[[noreturn]] void Refuse(const char* what)
{
    // Unflatten catches this and answers -108, so the reading helpers need no status of their own.
    throw tvrk::base::FileFormatError("panel record", what, -1, "out of range");
}

} // namespace

CDrapescopePanel::CDrapescopePanel(CMemoryController* controller, double resolution, CDrapescopeData* owner)
    : m_controller(controller), m_owner(owner)
{
    // Has to come first: SetRect writes into the grids that SetDefaults creates.
    SetDefaults(resolution);
    SetRect({0, 0, 100, 100});
}

CDrapescopePanel::CDrapescopePanel(CMemoryController* controller, double resolution, CDrapescopeData* owner,
                                   const VRect& rect)
    : m_controller(controller), m_owner(owner)
{
    SetDefaults(resolution);
    SetRect(rect);
}

CDrapescopePanel::CDrapescopePanel(CMemoryController* controller, double resolution, CDrapescopeData* owner,
                                   const CFGridSelection& modelGrid)
    : m_controller(controller), m_owner(owner)
{
    SetDefaults(resolution);
    SetModelGrid(modelGrid);
}

CDrapescopePanel::CDrapescopePanel(const CDrapescopePanel& source, CDrapescopeData* owner)
    : m_controller(source.m_controller), m_owner(owner)
{
    // CopyFrom assigns into existing grids and clears an existing undo history, so both must be
    // there first. It also leaves the texture resolution alone, which is why the source's value is
    // passed here.
    SetDefaults(source.m_textureResolution);
    VRect bounds{};
    source.GetModelBounds(bounds);
    SetRect(bounds);
    CopyFrom(source);
    // CopyFrom has just set the source's owner; the copy belongs to the one given here.
    m_owner = owner;
}

CDrapescopePanel::~CDrapescopePanel() = default;

// Replaces the grid and undo objects, so references from GetModelGrid or GetTextureGrid do not
// outlive a call. Owner, visibility, aux path and flag are left as they are. The new grids are not
// given corners here; the caller does that.
void CDrapescopePanel::SetDefaults(double resolution)
{
    m_name.Clear();
    m_maskName.Clear();
    m_maskIndex = -1;
    m_shadowsName = NString(kDefaultShadows);
    m_shadowsIndex = -1;
    m_brightness = m_contrast = m_light = 0;
    m_scale = 1.0;
    m_texturePath = NPath();
    m_colorSpace = 0;
    std::memset(m_color, 0xFF, sizeof m_color);
    m_fillMode = 0;
    m_state = 0;
    m_groupID = 0;
    m_modelGrid = std::make_unique<CFGridSelection>(m_controller);
    m_textureGrid = std::make_unique<CFGridSelection>(m_controller);
    m_angle = 0;
    m_textureResolution = resolution;
    m_undo = std::make_unique<CStreamUndo>(m_controller, 20);
}

void CDrapescopePanel::CopyFrom(const CDrapescopePanel& source)
{
    // A self-copy must stop here, or it would still empty the undo history at the end.
    if (&source == this)
        return;
    m_owner = source.m_owner;
    m_name = source.m_name;
    m_maskName = source.m_maskName;
    m_shadowsName = source.m_shadowsName;
    m_brightness = source.m_brightness;
    m_contrast = source.m_contrast;
    m_light = source.m_light;
    m_scale = source.m_scale;
    m_angle = source.m_angle;
    // The grids are assigned by content and the grid objects stay, so references to this panel's
    // grids remain valid.
    m_modelGrid->AssignSelection(*source.m_modelGrid);
    m_textureGrid->AssignSelection(*source.m_textureGrid);
    m_texturePath = source.m_texturePath;
    m_colorSpace = source.m_colorSpace;
    std::memcpy(m_color, source.m_color, sizeof m_color);
    m_fillMode = source.m_fillMode;
    m_state = source.m_state;
    m_groupID = source.m_groupID;
    m_auxPath = source.m_auxPath;
    m_flag = source.m_flag;
    m_visible = source.m_visible;
    // The saved records describe the panel before the copy; an undo would bring that content back.
    ClearUndo();
}

void CDrapescopePanel::SetRect(const VRect& rect)
{
    SetRectScaled(rect, 1.0);
}

// Only the model grid is scaled; the texture grid starts at 0, 0 with the unscaled size. With top
// 10, left 20, bottom 110, right 220 and f 0.5, the model runs from (5, 10) to (55, 110) and the
// texture from (0, 0) to (100, 200), vertical first.
void CDrapescopePanel::SetRectScaled(const VRect& r, double f)
{
    const auto p = [f](double v, double h) {
        return PointF{static_cast<float>(v * f), static_cast<float>(h * f)};
    };
    m_modelGrid->SetCorners(p(r.top, r.left), p(r.top, r.right), p(r.bottom, r.left), p(r.bottom, r.right));
    const auto w = static_cast<float>(r.right - r.left);
    const auto h = static_cast<float>(r.bottom - r.top);
    m_textureGrid->SetCorners({0, 0}, {0, w}, {h, 0}, {h, w});
    // SetRect passes 1.0 and so keeps the angle.
    if (f != 1.0)
        m_angle = 0;
}

void CDrapescopePanel::SetModelGrid(const CFGridSelection& grid)
{
    m_modelGrid->AssignSelection(grid);
    // Works on the grid just assigned, so the order matters. AssignModelGrid is the way to change
    // the model and keep the texture grid.
    m_modelGrid->BuildUnfolded(*m_textureGrid);
}

void CDrapescopePanel::AssignModelGrid(const CFGridSelection& grid)
{
    m_modelGrid->AssignSelection(grid);
}

void CDrapescopePanel::AssignTextureGrid(const CFGridSelection& grid)
{
    m_textureGrid->AssignSelection(grid);
}

void CDrapescopePanel::GetModelBounds(VRect& bounds) const
{
    m_modelGrid->GetBounds(bounds);
}

void CDrapescopePanel::OffsetModel(float dh, float dv)
{
    m_modelGrid->Offset(dh, dv);
}

// Each grid is measured at its own resolution: the model at the one given, the texture at the
// panel's. With equal resolutions, a 200 × 100 model and a 100 × 100 texture give (2 + 1) / 2 =
// 1.5.
double CDrapescopePanel::GetTextureScale(double resolution) const
{
    VRect model{};
    VRect texture{};
    m_modelGrid->GetBounds(model);
    m_textureGrid->GetBounds(texture);
    const double tw = Centimetres(static_cast<double>(texture.right) - texture.left, m_textureResolution);
    const double th = Centimetres(static_cast<double>(texture.bottom) - texture.top, m_textureResolution);
    // A texture without width or height has no ratio; 0 stands for that, and GetMaxRate tests for
    // it.
    if (tw == 0 || th == 0)
        return 0;
    const double mw = Centimetres(static_cast<double>(model.right) - model.left, resolution);
    const double mh = Centimetres(static_cast<double>(model.bottom) - model.top, resolution);
    return (mw / tw + mh / th) / 2;
}

void CDrapescopePanel::ScaleTexture(double factor)
{
    VRect b{};
    m_textureGrid->GetBounds(b);
    // Taken in double: a stored grid's bounds may span more than int32 holds.
    const float height = static_cast<float>(static_cast<double>(b.bottom) - b.top);
    const float width = static_cast<float>(static_cast<double>(b.right) - b.left);
    const PointF origin{static_cast<float>(b.top), static_cast<float>(b.left)};
    const PointF size{height, width};
    // StretchTexture wants the increase, not the factor. A height of 200 with factor 1.5 grows by
    // 100, and (200 + 100) / 200 gives 1.5 again.
    const PointF growth{static_cast<float>((factor - 1) * height), static_cast<float>((factor - 1) * width)};
    StretchTexture(origin, size, growth);
}

// Origin and size are measured once by the caller and stay fixed for the whole loop. Taking the
// bounds again between nodes would scale later nodes against a grid that is already partly moved.
void CDrapescopePanel::StretchTexture(PointF origin, PointF size, PointF growth)
{
    int32_t rows = 0;
    int32_t cols = 0;
    m_textureGrid->GetSize(rows, cols);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
            m_textureGrid->ScaleNode(r, c, origin, size, growth);
}

// The scale is measured before the texture changes. Afterwards GetTextureScale gives about 1 /
// rate, so a second call with the same rate changes next to nothing. With scale 2 and rate 0.5 the
// factor is 1 and the texture stays as it is.
void CDrapescopePanel::ApplyRate(double resolution, double rate)
{
    ScaleTexture(GetTextureScale(resolution) * rate);
}

// The highest rate at which ApplyRate lets neither side grow by more than 32000 pixels. For a 1000
// × 2000 texture at scale 2 the side factors are 33 and 17; the smaller one divided by 2 gives
// 8.5. ApplyRate then scales by 17, and the height becomes 34000.
double CDrapescopePanel::GetMaxRate(double resolution) const
{
    VRect b{};
    m_textureGrid->GetBounds(b);
    const double w = static_cast<double>(b.right) - b.left;
    const double h = static_cast<double>(b.bottom) - b.top;
    const double scale = GetTextureScale(resolution);
    // Also keeps the divisions below from dividing by zero.
    if (w <= 0 || h <= 0 || scale == 0)
        return 0;
    return std::min((w + 32000) / w, (h + 32000) / h) / scale;
}

// With rescale the texture keeps its physical size and gets a new pixel size: at twice the
// resolution a side of 300 pixels becomes 600. Without it the pixels stay and the physical size
// changes, and GetTextureScale with it.
void CDrapescopePanel::SetTextureResolution(double resolution, bool rescale)
{
    if (resolution != m_textureResolution && rescale) {
        VRect b{};
        m_textureGrid->GetBounds(b);
        const double w = static_cast<double>(b.right) - b.left;
        const double h = static_cast<double>(b.bottom) - b.top;
        const double newW = ConvertUnitValue(Centimetres(w, m_textureResolution), resolution, 0,
                                             kLengthCentimetres, kLengthPixels);
        const double newH = ConvertUnitValue(Centimetres(h, m_textureResolution), resolution, 0,
                                             kLengthCentimetres, kLengthPixels);
        const PointF origin{static_cast<float>(b.top), static_cast<float>(b.left)};
        const PointF size{static_cast<float>(h), static_cast<float>(w)};
        const PointF growth{static_cast<float>(newH - h), static_cast<float>(newW - w)};
        StretchTexture(origin, size, growth);
        m_textureGrid->GetBounds(b);
        // Moves a grid that begins left of or above zero back to zero; a left of -5 gives an
        // offset of 5. The bounds are taken again because the stretch has changed the grid.
        m_textureGrid->Offset(b.left < 0 ? -static_cast<float>(b.left) : 0.0f,
                              b.top < 0 ? -static_cast<float>(b.top) : 0.0f);
    }
    // Set last, since the conversion above still needs the old resolution.
    m_textureResolution = resolution;
}

void CDrapescopePanel::SetName(const char* text)
{
    m_name = Cut(text);
}

void CDrapescopePanel::SetMaskName(const char* text)
{
    m_maskName = Cut(text);
}

void CDrapescopePanel::SetShadowsName(const char* text)
{
    m_shadowsName = Cut(text);
}

namespace {
void CopyOut(const NString& text, char* buffer, int32_t size)
{
    const std::string bytes = Stored(text);
    // The strict comparison leaves room for the zero: 10 bytes need a size of at least 11. The
    // 64-bit comparison also makes a zero or negative size copy nothing. The caller is not told
    // when the text does not fit.
    if (static_cast<int64_t>(bytes.size()) < size) {
        std::memcpy(buffer, bytes.data(), bytes.size());
        buffer[bytes.size()] = 0;
    }
}
} // namespace

void CDrapescopePanel::GetName(char* buffer, int32_t size) const
{
    CopyOut(m_name, buffer, size);
}

void CDrapescopePanel::GetMaskName(char* buffer, int32_t size) const
{
    CopyOut(m_maskName, buffer, size);
}

void CDrapescopePanel::GetShadowsName(char* buffer, int32_t size) const
{
    CopyOut(m_shadowsName, buffer, size);
}

void CDrapescopePanel::SetTexturePath(const char* bytes)
{
    m_texturePath = NPath(bytes ? bytes : "");
}

void CDrapescopePanel::SetAuxPath(const char* bytes)
{
    m_auxPath = NPath(bytes ? bytes : "");
}

int16_t CDrapescopePanel::GetTexturePath(std::string& bytes) const
{
    bytes = Stored(m_texturePath);
    return 0;
}

int16_t CDrapescopePanel::ClearTexturePath()
{
    m_texturePath = NPath();
    if (m_fillMode == 1)
        m_fillMode = 0;
    return 0;
}

int16_t CDrapescopePanel::GetColor(uint8_t color[4], int16_t& space) const
{
    std::memcpy(color, m_color, 4);
    space = m_colorSpace;
    return m_colorSpace;
}

void CDrapescopePanel::SetColor(const uint8_t color[4], int16_t space)
{
    std::memcpy(m_color, color, 4);
    m_colorSpace = space;
}

// Must agree byte for byte with Flatten, since undo snapshots are sized by it. The 345 fixed bytes
// are 1 for the version, 192 for the names, 18 for brightness, angle and resolution, 4 for the
// path length, 20 from colour space to scale, and 110 reserved.
int32_t CDrapescopePanel::GetFlatSize() const
{
    const std::string path = Stored(m_texturePath);
    // A path is stored with its terminating zero, so 20 bytes count as 21; an empty path takes no
    // bytes at all.
    const int32_t k = path.empty() ? 0 : static_cast<int32_t>(path.size()) + 1;
    return 345 + k + m_textureGrid->GetFlatSize() + m_modelGrid->GetFlatSize();
}

// The destination must hold GetFlatSize() bytes. Visibility, state, group, aux path, flag and the
// mask and shadows indices are not part of the record, so an undo leaves them alone.
int16_t CDrapescopePanel::Flatten(unsigned char* destination) const
{
    unsigned char* cursor = destination;
    // The serializer advances cursor itself, so after the last write it points to where the
    // texture grid begins.
    CSerializer s(&cursor);
    s.WriteUInt8(kVersion);
    for (const NString* name : {&m_name, &m_maskName, &m_shadowsName}) {
        char field[kNameField] = {};
        const std::string bytes = Stored(*name);
        std::memcpy(field, bytes.data(), std::min<size_t>(bytes.size(), kMaxName));
        s.WriteBytes(field, kNameField);
    }
    s.WriteInt16(m_brightness).WriteDouble(m_angle).WriteDouble(m_textureResolution);
    const std::string path = Stored(m_texturePath);
    const int32_t k = path.empty() ? 0 : static_cast<int32_t>(path.size()) + 1;
    s.WriteInt32(k);
    if (k > 0)
        s.WriteBytes(path.c_str(), k);
    s.WriteInt16(m_colorSpace).WriteBytes(m_color, 4).WriteInt16(m_fillMode).WriteInt16(m_contrast);
    s.WriteInt16(m_light).WriteDouble(m_scale);
    const unsigned char reserved[110] = {};
    s.WriteBytes(reserved, sizeof reserved);
    int16_t status = m_textureGrid->Flatten(cursor);
    if (status != 0)
        return status;
    // The grid writes at cursor without moving it, so the step to the model grid is made here.
    cursor += m_textureGrid->GetFlatSize();
    status = m_modelGrid->Flatten(cursor);
    return status;
}

namespace {

// A 64-byte name field: length-prefixed (versions 1 to 10) or zero-terminated.
NString ReadName(tvrk::base::ByteReader& reader, bool prefixed)
{
    const uint8_t* field = reader.Take(kNameField);
    size_t length = 0;
    const char* text = reinterpret_cast<const char*>(field);
    if (prefixed) {
        length = field[0];
        // The length byte takes the first of the 64 bytes, so 63 is the most text the field can
        // hold.
        if (length > kMaxName)
            Refuse("name length");
        ++text;
    } else {
        while (length < static_cast<size_t>(kMaxName) && field[length] != 0)
            ++length;
    }
    return Marked(std::string(text, length));
}

// A grid of an old record as 33 × 33 fixed nodes (16-bit, little-endian).
void ReadFixedGrid(tvrk::base::ByteReader& reader, CFGridSelection& grid)
{
    const int16_t rows = reader.S16();
    const int16_t cols = reader.S16();
    if (rows < 0 || cols < 0 || rows > kFixedGridSide || cols > kFixedGridSide)
        Refuse("fixed grid size");
    // The node table has its full 33 × 33 size whatever the counts say, 4356 bytes, so what
    // follows starts at a fixed distance.
    const uint8_t* nodes = reader.Take(kFixedGridSide * kFixedGridSide * 4);
    grid.SetSize(rows, cols);
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < cols; ++j) {
            // Rows are 33 nodes apart even when fewer columns are used: node (2, 5) starts at byte
            // (33 * 2 + 5) * 4 = 284.
            const uint8_t* n = nodes + (kFixedGridSide * i + j) * 4;
            // Vertical comes first, low byte before high: 2C 01 is 300. The cast brings back the
            // sign, so FF FF is -1.
            const auto v = static_cast<int16_t>(n[0] | (n[1] << 8));
            const auto h = static_cast<int16_t>(n[2] | (n[3] << 8));
            grid.SetNode(i, j, {static_cast<float>(v), static_cast<float>(h)});
        }
}

// A grid in the integer (versions 5 to 7) or float (8 to 11) selection form.
void ReadGridRecord(tvrk::base::ByteReader& reader, CFGridSelection& grid, bool floatGrid,
                    CMemoryController* controller)
{
    // Taking 0 bytes gives the current position without using up anything; the grid then reads
    // from there within the remaining length.
    const uint8_t* at = reader.Take(0);
    const auto length = static_cast<int32_t>(std::min<uint64_t>(reader.Remaining(), INT32_MAX));
    if (floatGrid) {
        if (grid.Unflatten(at, length) != 0)
            Refuse("float grid");
        // The grid does not report how much it read, so its flat size serves as the length. It has
        // to match the stored form, or the next grid would be read from the wrong place.
        reader.Skip(static_cast<uint64_t>(grid.GetFlatSize()));
        return;
    }
    CGridSelection integer(controller);
    if (integer.Unflatten(at, length) != 0)
        Refuse("integer grid");
    reader.Skip(static_cast<uint64_t>(integer.GetFlatSize()));
    grid.AssignFromGridSelection(integer);
}

// The embedded block of versions 2 to 8, skipped: true when it was not empty.
bool SkipEmbedded(tvrk::base::ByteReader& reader)
{
    const uint32_t n = reader.U32();
    reader.Skip(n);
    return n != 0;
}

} // namespace

int16_t CDrapescopePanel::Unflatten(const unsigned char* source, int32_t length)
{
    return Unflatten(source, length, nullptr);
}

// Names and brightness are read in full before the first member is set, so a record that ends
// there leaves the panel unchanged. A later failure leaves the fields set up to that point, with
// read still 0.
int16_t CDrapescopePanel::Unflatten(const unsigned char* source, int32_t length, int32_t* read)
{
    if (read)
        *read = 0;
    try {
        tvrk::base::ByteReader reader(source, static_cast<size_t>(std::max(length, 0)), 0, "panel record",
                                      "panel");
        // Reports the bytes used as length less what remains: 400 left of 1000 gives 600.
        const auto done = [&reader, length, read](int16_t status) {
            if (read)
                *read = static_cast<int32_t>(static_cast<uint64_t>(std::max(length, 0)) - reader.Remaining());
            return status;
        };
        const uint8_t version = reader.U8();
        // An unknown version leaves the panel as it was and counts as success, with only the
        // version byte used.
        if (version == 0 || version > kVersion)
            return done(0);
        const bool prefixed = version <= 10;
        const NString name = ReadName(reader, prefixed);
        const NString maskName = ReadName(reader, prefixed);
        const NString shadowsName = ReadName(reader, prefixed);
        bool oldBlock = false;
        int16_t brightness = reader.S16();
        // Versions up to 6 hold a percentage, mapped as in SetBrightnessPercent: 50 becomes 0, 75
        // becomes 50 and 0 becomes -100.
        if (version <= 6)
            brightness = static_cast<int16_t>(2 * (brightness - 50));
        m_name = name;
        m_maskName = maskName;
        m_shadowsName = shadowsName.IsEmpty() ? NString(kDefaultShadows) : shadowsName;
        m_brightness = brightness;
        if (version == 1) {
            const uint8_t flag = reader.U8();
            // Taken whether or not the flag is set, because the grids come after it in both cases.
            // Byte 8 holds the path length and the text starts at byte 9.
            const uint8_t* block = reader.Take(264);
            if (flag != 0) {
                const uint8_t n = block[8];
                if (9 + n > 264)
                    Refuse("texture path");
                m_texturePath = NPath(Marked(std::string(reinterpret_cast<const char*>(block + 9), n)));
                m_fillMode = 1;
            } else {
                m_texturePath = NPath();
                m_fillMode = 0;
            }
            ReadFixedGrid(reader, *m_textureGrid);
            ReadFixedGrid(reader, *m_modelGrid);
            return done(0);
        }
        // Clears what an earlier content left behind, since the record may bring no path of its
        // own.
        ClearTexturePath();
        // A field that the record's version lacks keeps the panel's present value, here and for
        // the resolution, colour, tones and scale below.
        if (version >= 3)
            m_angle = reader.F64();
        if (version >= 6)
            m_textureResolution = reader.F64();
        if (version <= 8) {
            oldBlock = SkipEmbedded(reader);
        } else {
            const uint32_t k = reader.U32();
            const uint8_t* path = reader.Take(k);
            // The stored length normally includes the terminating zero. strnlen drops it, and
            // stops at k when there is none.
            if (k != 0)
                m_texturePath = NPath(Marked(std::string(reinterpret_cast<const char*>(path),
                                                         strnlen(reinterpret_cast<const char*>(path), k))));
        }
        if (version <= 3) {
            m_fillMode = 0;
        } else {
            m_colorSpace = reader.S16();
            std::memcpy(m_color, reader.Take(4), 4);
            m_fillMode = reader.S16();
            // These versions gave no path above, only a skipped block, so an image fill would have
            // nothing to show.
            if (version <= 6 && m_fillMode == 1)
                m_fillMode = 0;
        }
        if (version >= 7) {
            m_contrast = reader.S16();
            m_light = reader.S16();
            // The tail has the same length either way: from version 10 the scale takes 8 of the
            // 118 bytes and 110 remain.
            if (version >= 10) {
                m_scale = reader.F64();
                reader.Skip(110);
            } else {
                reader.Skip(118);
            }
        }
        // Three grid forms: fixed nodes up to version 4, integer selections for 5 to 7, float
        // selections from 8. The texture grid comes first in each.
        if (version <= 4) {
            ReadFixedGrid(reader, *m_textureGrid);
            ReadFixedGrid(reader, *m_modelGrid);
        } else {
            ReadGridRecord(reader, *m_textureGrid, version >= 8, m_controller);
            ReadGridRecord(reader, *m_modelGrid, version >= 8, m_controller);
        }
        // Answered only after the whole record is read, so the panel is complete and read is valid
        // despite the non-zero status.
        return done(oldBlock ? kOldRecordBlock : int16_t{0});
    } catch (const tvrk::base::FileFormatError&) {
        // Only format errors become a status; other exceptions, such as a failed allocation, pass
        // on to the caller.
        return -108;
    }
}

MemoryHandle CDrapescopePanel::FlattenToHandle(int16_t& status) const
{
    return tvrk::undo::Snapshot(
        m_controller, GetFlatSize(), [&](uint8_t* bytes) { return Flatten(bytes); }, status);
}

// The records are of the version Flatten writes, so kOldRecordBlock cannot come back from here.
int16_t CDrapescopePanel::RestoreFrom(MemoryHandle state)
{
    return tvrk::undo::Restore(m_controller, state,
                               [&](uint8_t* bytes, int32_t size) { return Unflatten(bytes, size); });
}

// Call it before changing the panel, as it stores the present state. Without a handle nothing is
// pushed and the snapshot's status is returned.
int16_t CDrapescopePanel::SaveUndoState()
{
    int16_t status = 0;
    MemoryHandle handle = FlattenToHandle(status);
    if (!handle)
        return status;
    return m_undo->PushUndo(handle, true);
}

void CDrapescopePanel::DiscardUndoState()
{
    m_undo->DropUndo();
}

// Both directions share two callbacks: one flattens the present panel into a new handle, the other
// reads a saved record back into it.
int16_t CDrapescopePanel::Step(bool undo)
{
    return tvrk::undo::Step(
        *m_undo, undo, [&](int16_t& status) { return FlattenToHandle(status); },
        [&](MemoryHandle state) { return RestoreFrom(state); });
}

int16_t CDrapescopePanel::Undo()
{
    return Step(true);
}

int16_t CDrapescopePanel::Redo()
{
    return Step(false);
}

void CDrapescopePanel::ClearUndo()
{
    m_undo->ClearAll();
}

bool CDrapescopePanel::CanUndo() const
{
    return m_undo->CanUndo();
}

bool CDrapescopePanel::CanRedo() const
{
    return m_undo->CanRedo();
}
