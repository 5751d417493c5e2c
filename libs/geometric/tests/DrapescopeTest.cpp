/*
 * Exercises panels that carry a texture grid, a model grid and display settings, and the list that
 * holds and stores them. The first tests set values on a panel and read them back through bounds,
 * scales, copying and undo. The later ones flatten a list into one block and read it again, or
 * build records of older versions by hand and check what they become. Record versions 1, 2, 6, 8,
 * 9, 10 and 11 appear, and a reader must consume exactly one record's length, because the next
 * panel begins right behind it. The controller passed to the panels and lists has to outlive them.
 */
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CGridSelection.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/CSerializer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Builds records field by field, big-endian.
struct Writer
{
    // Fields are appended in call order, so the order of the calls is the layout of the record.
    Bytes bytes;
    void U8(uint8_t v) { bytes.push_back(v); }
    void S16(int16_t v) { Put(&v, 2); }
    void S32(int32_t v) { Put(&v, 4); }
    void F64(double v) { Put(&v, 8); }
    void Raw(const void* data, size_t n)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), p, p + n);
    }
    void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    // A 64-byte field with a length-prefixed name.
    void PrefixedName(const std::string& text)
    {
        // The full 64 bytes are added whatever the text length. One byte holds the length, so the
        // text may have at most 63.
        Bytes field(64, 0);
        field[0] = static_cast<unsigned char>(text.size());
        std::memcpy(field.data() + 1, text.data(), text.size());
        Raw(field.data(), field.size());
    }
    // rows × cols nodes in a 33 × 33 array, 16-bit little-endian (v, h).
    void FixedGrid(int16_t rows, int16_t cols, int16_t step)
    {
        S16(rows);
        S16(cols);
        // The array always has its full size of 33 · 33 · 4 = 4356 bytes, and rows are 33 nodes
        // apart however few are used: node (1, 2) starts at (33 + 2) · 4 = 140.
        Bytes nodes(33 * 33 * 4, 0);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                unsigned char* n = nodes.data() + (33 * i + j) * 4;
                const auto v = static_cast<uint16_t>(i * step);
                const auto h = static_cast<uint16_t>(j * step);
                // Low byte first, unlike the two counts before the array, which go through the
                // big-endian S16.
                n[0] = static_cast<unsigned char>(v);
                n[1] = static_cast<unsigned char>(v >> 8);
                n[2] = static_cast<unsigned char>(h);
                n[3] = static_cast<unsigned char>(h >> 8);
            }
        Raw(nodes.data(), nodes.size());
    }
    // The size selects the type the pointer is read as, so it must match the value: 2 for int16, 4
    // for int32 and 8 for double.
    void Put(const void* value, int size)
    {
        unsigned char buffer[8];
        // A separate pointer for the serializer, so that buffer still names the first byte when
        // the result is appended.
        unsigned char* cursor = buffer;
        CSerializer s(&cursor);
        if (size == 2)
            s.WriteInt16(*static_cast<const int16_t*>(value));
        else if (size == 4)
            s.WriteInt32(*static_cast<const int32_t*>(value));
        else
            s.WriteDouble(*static_cast<const double*>(value));
        Raw(buffer, static_cast<size_t>(size));
    }
};

class Drapescope : public ::testing::Test
{
protected:
    // A fixture member is destroyed after the locals of the test body, so the panels made there
    // can use it until their end.
    CNewDataController m_controller;
};

TEST_F(Drapescope, PanelDefaultsNamesAndColours)
{
    CDrapescopePanel panel(&m_controller, 300);
    char buffer[80] = {};
    panel.GetShadowsName(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "ShadowsImage");
    EXPECT_EQ(panel.GetMaskIndex(), -1);
    EXPECT_TRUE(panel.IsVisible());
    const std::string longName(70, 'n');
    panel.SetName(longName.c_str());
    // The filling of 'x' shows that a refused GetName writes nothing, not even a shortened name.
    std::memset(buffer, 'x', sizeof buffer);
    panel.GetName(buffer, 63);
    EXPECT_EQ(buffer[0], 'x') << "63 bytes and a zero do not fit in 63";
    panel.GetName(buffer, 64);
    // The 70 letters were cut to 63, the most that fits a 64-byte field with its closing zero.
    EXPECT_EQ(std::string(buffer), std::string(63, 'n'));
    uint8_t color[4] = {};
    int16_t space = -1;
    EXPECT_EQ(panel.GetColor(color, space), 0);
    EXPECT_EQ(color[3], 0xFF);
    // Percent and brightness are two scales for one setting: 75 on the first reads as 50 on the
    // second.
    panel.SetBrightnessPercent(75);
    EXPECT_EQ(panel.GetBrightness(), 50);
    EXPECT_EQ(panel.GetBrightnessPercent(), 75);
    // Fill mode 1 needs an image, so clearing the path must also set the mode back to 0.
    panel.SetFillMode(1);
    panel.SetTexturePath("/tmp/design.tif");
    EXPECT_TRUE(panel.HasTexturePath());
    EXPECT_EQ(panel.ClearTexturePath(), 0);
    EXPECT_EQ(panel.GetFillMode(), 0) << "an image fill without an image";
}

TEST_F(Drapescope, RectanglesTextureScaleAndRates)
{
    // The order is top, left, bottom, right, which makes a model 100 high and 200 wide. The
    // texture grid gets the same size but starts at 0, 0.
    CDrapescopePanel panel(&m_controller, 100, nullptr, VRect{10, 20, 110, 220});
    VRect bounds{};
    panel.GetModelBounds(bounds);
    EXPECT_EQ(bounds.left, 20);
    EXPECT_EQ(bounds.bottom, 110);
    panel.GetTextureGrid().GetBounds(bounds);
    EXPECT_EQ(bounds.right, 200);
    EXPECT_EQ(bounds.bottom, 100);
    EXPECT_DOUBLE_EQ(panel.GetTextureScale(100), 1.0);
    EXPECT_DOUBLE_EQ(panel.GetTextureScale(50), 2.0) << "the model at half the resolution is twice as large";

    // Doubles the texture to 400 while the model stays at 200 wide, so the scale falls to 200 /
    // 400 = 0.5.
    panel.ScaleTexture(2);
    panel.GetTextureGrid().GetBounds(bounds);
    EXPECT_EQ(bounds.right, 400);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_DOUBLE_EQ(panel.GetTextureScale(100), 0.5);
    panel.ApplyRate(100, 1);
    panel.GetTextureGrid().GetBounds(bounds);
    EXPECT_EQ(bounds.right, 200) << "rate 1: the texture as large as the model";
    // (200 + 32000) / 200 = 161 from the width; the same sum with the height of 100 would give
    // 321.
    EXPECT_NEAR(panel.GetMaxRate(100), (200 + 32000) / 200.0, 1e-9) << "the smaller of the two limits";

    panel.SetAngle(10);
    // The model grid is the rectangle times 2, 20 · 2 = 40 wide, while the texture grid keeps the
    // unscaled 20. The angle set just before goes back to 0.
    panel.SetRectScaled({0, 0, 10, 20}, 2);
    panel.GetModelBounds(bounds);
    EXPECT_EQ(bounds.right, 40);
    panel.GetTextureGrid().GetBounds(bounds);
    EXPECT_EQ(bounds.right, 20);
    EXPECT_EQ(panel.GetAngle(), 0);
    panel.SetTextureResolution(200, true);
    panel.GetTextureGrid().GetBounds(bounds);
    EXPECT_EQ(bounds.right, 40) << "the same centimetres at twice the resolution";

    // A stored texture grid wider than int32 spans scales about its corner.
    CFGridSelection wide(&m_controller);
    // The points are given as v, h. The width of 4e9 does not fit int32, so it must not be
    // computed in that type. Doubled from the left edge, the right one would be at -2e9 + 8e9 =
    // 6e9 and is held at INT32_MAX.
    wide.SetCorners({0, -2e9f}, {0, 2e9f}, {100, -2e9f}, {100, 2e9f});
    panel.AssignTextureGrid(wide);
    panel.ScaleTexture(2);
    panel.GetTextureGrid().GetBounds(bounds);
    EXPECT_EQ(bounds.left, -2000000000);
    EXPECT_EQ(bounds.right, INT32_MAX);
    EXPECT_EQ(bounds.bottom, 200);
    // One whose left edge lies at the int32 limit is moved to 0 after a new resolution.
    CDrapescopePanel far(&m_controller, 100, nullptr, VRect{0, 0, 100, 100});
    CFGridSelection edge(&m_controller);
    // The width is 2147483648 - 2146435072 = 1048576. Going from resolution 100 to 50 halves it to
    // 524288, and the height from 100 to 50.
    edge.SetCorners({0, -2147483648.0f}, {0, -2146435072.0f}, {100, -2147483648.0f}, {100, -2146435072.0f});
    far.AssignTextureGrid(edge);
    far.SetTextureResolution(50, true);
    far.GetTextureGrid().GetBounds(bounds);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.right, 524288);
    EXPECT_EQ(bounds.bottom, 50);
}

TEST_F(Drapescope, CopyKeepsIndicesAndResolutionAndClearsUndo)
{
    CDrapescopePanel source(&m_controller, 300);
    source.SetName("front");
    source.SetMaskIndex(4);
    source.SetShadowsIndex(5);
    source.SetContrast(12);
    // Differs from the source in resolution and indices, so the checks can tell values that were
    // copied from values that were kept.
    CDrapescopePanel copy(&m_controller, 150);
    copy.SetMaskIndex(1);
    // Saved before the copy, so that the copy has an undo state to clear.
    EXPECT_EQ(copy.SaveUndoState(), 0);
    EXPECT_TRUE(copy.CanUndo());
    copy.CopyFrom(source);
    char buffer[64] = {};
    copy.GetName(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "front");
    EXPECT_EQ(copy.GetContrast(), 12);
    EXPECT_EQ(copy.GetMaskIndex(), 1);
    // Still the initial -1 and not the source's 5: the index belongs to the panel and is not
    // copied.
    EXPECT_EQ(copy.GetShadowsIndex(), -1);
    EXPECT_EQ(copy.GetTextureResolution(), 150);
    EXPECT_FALSE(copy.CanUndo());
}

TEST_F(Drapescope, UndoAndRedo)
{
    CDrapescopePanel panel(&m_controller, 300);
    // 1 means that there is nothing to undo and differs from the negative status of a failure.
    EXPECT_EQ(panel.Undo(), 1) << "nothing to undo";
    EXPECT_EQ(panel.Redo(), 1);
    panel.SetContrast(1);
    // Stores contrast 1. Undo brings it back and keeps the present 2 for Redo.
    EXPECT_EQ(panel.SaveUndoState(), 0);
    panel.SetContrast(2);
    EXPECT_EQ(panel.Undo(), 0);
    EXPECT_EQ(panel.GetContrast(), 1);
    EXPECT_EQ(panel.Redo(), 0);
    EXPECT_EQ(panel.GetContrast(), 2);

    // A controller that can be told to run out of memory in the middle of a test.
    class Refusing : public CNewDataController
    {
    public:
        MemoryHandle NewHandle(int32_t size) override
        {
            return refuse ? nullptr : CNewDataController::NewHandle(size);
        }
        // Starts as false so that the panel can be built and its first state saved before requests
        // begin to fail.
        bool refuse = false;
    } refusing;
    CDrapescopePanel starved(&refusing, 300);
    EXPECT_EQ(starved.SaveUndoState(), 0);
    refusing.refuse = true;
    EXPECT_EQ(starved.SaveUndoState(), -108);
    // A state was saved earlier, yet Undo fails too: it needs a new handle as well.
    EXPECT_EQ(starved.Undo(), -108);
}

TEST_F(Drapescope, ListRoundTripAtVersion11)
{
    CDrapescopeData list(&m_controller, 800, 600, 300);
    EXPECT_EQ(list.GetMaxRate(), 1.0) << "no panels";
    // The list's own part: a 4-byte version, 1024 bytes and a 4-byte panel count, 1032 in all.
    EXPECT_EQ(list.GetFlatSize(), 1032);
    CDrapescopePanel* a = list.AddPanelWithRect({0, 0, 100, 200});
    a->SetName("front");
    a->SetTexturePath("/designs/rose.tif");
    a->SetScale(1.5);
    const uint8_t red[4] = {255, 0, 0, 0};
    a->SetColor(red, 2);
    CDrapescopePanel* b = list.AddPanel(nullptr);
    // Stored as an empty name, to show below that the reader puts the default in its place.
    b->SetShadowsName("");
    // Makes this model grid differ from a fresh one, so that the three rows found after reading
    // must have come from the block.
    b->GetModelGrid().InsertRows();
    ASSERT_EQ(list.GetCount(), 2);
    // The fixed fields come to 345 bytes, the same sum as the version 10 record written field by
    // field further down: 193 for the version and names, 152 for the rest without the path.
    EXPECT_EQ(b->GetFlatSize(), 345 + b->GetTextureGrid().GetFlatSize() + b->GetModelGrid().GetFlatSize())
        << "no texture path: k = 0";

    Bytes block(static_cast<size_t>(list.GetFlatSize()));
    int32_t written = 0;
    EXPECT_EQ(list.Flatten(block.data(), &written), 0);
    EXPECT_EQ(written, static_cast<int32_t>(block.size()));
    // The first panel follows directly on the 1032 bytes of the list, and a panel record starts
    // with its version.
    EXPECT_EQ(block[1032], 11);

    // Built with a different width and height from the source, and without panels.
    CDrapescopeData back(&m_controller, 1, 1, 300);
    int32_t read = 0;
    EXPECT_EQ(back.Unflatten(block.data(), static_cast<int32_t>(block.size()), &read), 0);
    EXPECT_EQ(read, written);
    ASSERT_EQ(back.GetCount(), 2);
    const CDrapescopePanel* a2 = back.GetPanel(0);
    char buffer[64] = {};
    a2->GetName(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "front");
    std::string path;
    a2->GetTexturePath(path);
    EXPECT_EQ(path, "/designs/rose.tif");
    EXPECT_EQ(a2->GetScale(), 1.5);
    uint8_t color[4] = {};
    int16_t space = 0;
    a2->GetColor(color, space);
    EXPECT_EQ(space, 2);
    EXPECT_EQ(color[0], 255);
    back.GetPanel(1)->GetShadowsName(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "ShadowsImage") << "an empty shadows name reads as the default";
    int32_t rows = 0;
    int32_t cols = 0;
    back.GetPanel(1)->GetModelGrid().GetSize(rows, cols);
    EXPECT_EQ(rows, 3);

    // A wrong version leaves the panels.
    Bytes wrong = block;
    // Turns the leading 00 01 00 00 into 00 02 00 00. The status is still 0, so the unchanged
    // panel count is what shows that nothing was read.
    wrong[1] = 2;
    EXPECT_EQ(back.Unflatten(wrong.data(), static_cast<int32_t>(wrong.size()), nullptr), 0);
    EXPECT_EQ(back.GetCount(), 2);

    // Through the list interface without a length nothing is read: the block's end is
    // unknown and panel records do not say their size.
    CList& asList = back;
    int32_t taken = 7;
    EXPECT_EQ(asList.Unflatten(block.data(), &taken), -50);
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(asList.Unflatten(block.data()), -50);
    EXPECT_EQ(back.GetCount(), 2);

    // Every truncation: a non-zero status, the panels read before stay, nothing read outside.
    for (int32_t length : {4, 1031, 1032 + 10, 1032 + 345, written - 1}) {
        // A copy of exactly this length, so that a memory checker notices a read past the cut.
        std::vector<unsigned char> cut(block.begin(), block.begin() + length);
        CDrapescopeData partial(&m_controller, 1, 1, 300);
        const int16_t status = partial.Unflatten(cut.data(), length, nullptr);
        EXPECT_NE(status, 0) << length;
        EXPECT_LE(partial.GetCount(), 1) << length;
    }

    Point32 s{};
    Point32 e{};
    list.SetRule({10, 20}, {10, 40});
    EXPECT_FALSE(list.GetRule(s, e)) << "the same first coordinate";
    list.SetRule({10, 20}, {30, 40});
    EXPECT_TRUE(list.GetRule(s, e));
    EXPECT_EQ(e.h, 40);
    // The first argument moves horizontally and the second vertically: the panel at 0, 0 gets left
    // 5 and top 7.
    list.OffsetPanels(5, 7);
    VRect bounds{};
    a->GetModelBounds(bounds);
    EXPECT_EQ(bounds.left, 5);
    EXPECT_EQ(bounds.top, 7);
    list.RemovePanel(a);
    EXPECT_EQ(list.GetCount(), 1);
    // Null is accepted and removes nothing.
    list.RemovePanel(nullptr);
}

TEST_F(Drapescope, OldRecordVersions)
{
    // Version 1: fixed 33 × 33 arrays and the path at offset 8 of a 264-byte block.
    Writer v1;
    v1.U8(1);
    v1.PrefixedName("old");
    v1.PrefixedName("mask");
    v1.PrefixedName("");
    // Old records store brightness as a percentage, so 75 must be read as 50.
    v1.S16(75);
    v1.U8(1);
    Bytes block(264, 0);
    const std::string path = "/old/texture.tif";
    // The path has its own length byte at offset 8 and its text from offset 9.
    block[8] = static_cast<unsigned char>(path.size());
    std::memcpy(block.data() + 9, path.data(), path.size());
    v1.Raw(block.data(), block.size());
    // The texture grid comes first, then the model grid. Different shapes and steps reveal a swap:
    // the model has 3 rows, and texture node (1, 2) is at v 10, h 20.
    v1.FixedGrid(2, 3, 10);
    v1.FixedGrid(3, 2, 20);
    CDrapescopePanel p1(&m_controller, 300);
    int32_t read = 0;
    EXPECT_EQ(p1.Unflatten(v1.bytes.data(), static_cast<int32_t>(v1.bytes.size()), &read), 0);
    EXPECT_EQ(read, static_cast<int32_t>(v1.bytes.size()));
    EXPECT_EQ(p1.GetBrightness(), 50);
    EXPECT_EQ(p1.GetFillMode(), 1);
    std::string texture;
    p1.GetTexturePath(texture);
    EXPECT_EQ(texture, path);
    char buffer[64] = {};
    p1.GetShadowsName(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "ShadowsImage");
    int32_t rows = 0;
    int32_t cols = 0;
    p1.GetModelGrid().GetSize(rows, cols);
    EXPECT_EQ(rows, 3);
    PointF node{};
    p1.GetTextureGrid().GetNode(1, 2, node);
    EXPECT_EQ(node.v, 10);
    EXPECT_EQ(node.h, 20);

    // Version 6: old brightness, integer grid records, a non-empty embedded block.
    CGridSelection integer(&m_controller);
    // One row and two columns of cells give 2 × 3 nodes, so node (1, 2) is the far corner at 40,
    // 60.
    integer.SetFromRect({0, 0, 40, 60}, 1, 2);
    Bytes grid(static_cast<size_t>(integer.GetFlatSize()));
    integer.Flatten(grid.data());
    Writer v6;
    v6.U8(6);
    v6.PrefixedName("six");
    v6.PrefixedName("");
    v6.PrefixedName("shade");
    v6.S16(75);
    v6.F64(12.5);
    v6.F64(150);
    // Length and bytes of the embedded block. The reader drops the content but must step over it
    // to find the fields behind.
    v6.S32(3);
    v6.Raw("abc", 3);
    v6.S16(1);
    v6.Raw("\x01\x02\x03\x04", 4);
    // The image fill mode, which is read back as 0.
    v6.S16(1);
    v6.Raw(grid.data(), grid.size());
    v6.Raw(grid.data(), grid.size());
    CDrapescopePanel p6(&m_controller, 300);
    // This status reports the dropped block and is no failure: the record is consumed to its last
    // byte and the fields behind the block are set.
    EXPECT_EQ(p6.Unflatten(v6.bytes.data(), static_cast<int32_t>(v6.bytes.size()), &read),
              CDrapescopePanel::kOldRecordBlock);
    EXPECT_EQ(read, static_cast<int32_t>(v6.bytes.size()));
    EXPECT_EQ(p6.GetBrightness(), 50);
    EXPECT_EQ(p6.GetBrightnessPercent(), 75);
    EXPECT_EQ(p6.GetAngle(), 12.5);
    EXPECT_EQ(p6.GetTextureResolution(), 150);
    EXPECT_EQ(p6.GetFillMode(), 0) << "an image fill of versions 4 to 6 becomes none";
    p6.GetModelGrid().GetNode(1, 2, node);
    EXPECT_EQ(node.h, 60);

    // Versions 9 and 10: float grids; version 9 keeps the path in the embedded block.
    CFGridSelection floating(&m_controller);
    const Rect32 rect{0, 0, 10, 10};
    floating.SetFromRect(&rect, 1, 1);
    Bytes fgrid(static_cast<size_t>(floating.GetFlatSize()));
    floating.Flatten(fgrid.data());
    for (uint8_t version : {uint8_t{9}, uint8_t{10}}) {
        Writer w;
        w.U8(version);
        w.PrefixedName("nine");
        w.PrefixedName("");
        w.PrefixedName("");
        w.S16(-20);
        w.F64(0);
        w.F64(300);
        // 7 counts the six letters of the path and the zero byte written after them.
        w.S32(7);
        w.Raw("/a.tif", 6);
        w.U8(0);
        w.S16(0);
        w.Raw("\0\0\0\0", 4);
        w.S16(2);
        w.S16(7);
        w.S16(8);
        // Both versions have 118 bytes here. Version 10 uses the first 8 for the scale, while
        // version 9 leaves them zero and the panel keeps a scale of 1.
        if (version == 10) {
            w.F64(2.5);
            w.Zeros(110);
        } else {
            w.Zeros(118);
        }
        w.Raw(fgrid.data(), fgrid.size());
        w.Raw(fgrid.data(), fgrid.size());
        CDrapescopePanel p(&m_controller, 300);
        EXPECT_EQ(p.Unflatten(w.bytes.data(), static_cast<int32_t>(w.bytes.size()), &read), 0)
            << int(version);
        EXPECT_EQ(p.GetBrightness(), -20) << "no conversion after version 6";
        EXPECT_EQ(p.GetLight(), 8);
        EXPECT_EQ(p.GetFillMode(), 2);
        EXPECT_EQ(p.GetScale(), version == 10 ? 2.5 : 1.0);
        p.GetTexturePath(texture);
        EXPECT_EQ(texture, "/a.tif");
        p.GetName(buffer, sizeof buffer);
        EXPECT_STREQ(buffer, "nine");
    }
}

// A name or path that starts with the UTF-16 mark FF FE is read as UTF-16LE up to a zero
// unit, which must be found inside the record's bytes also when they are an odd number.
TEST_F(Drapescope, TextsMarkedAsUtf16EndInsideTheirField)
{
    // The literal is split because A is a hexadecimal digit and would otherwise become part of the
    // escape before it.
    const std::string marked = "\xFF\xFE"
                               "A";
    // Version 11: zero-terminated name fields.
    CDrapescopePanel plain(&m_controller, 300);
    // A valid record of the current version serves as the base, and just its name field, bytes 1
    // to 64, is replaced.
    Bytes current(static_cast<size_t>(plain.GetFlatSize()));
    ASSERT_EQ(plain.Flatten(current.data()), 0);
    std::fill(current.begin() + 1, current.begin() + 65, 0);
    std::memcpy(current.data() + 1, marked.data(), marked.size());
    // Version 10: a length-prefixed name, and the texture path.
    CFGridSelection floating(&m_controller);
    const Rect32 rect{0, 0, 10, 10};
    floating.SetFromRect(&rect, 1, 1);
    Bytes grid(static_cast<size_t>(floating.GetFlatSize()));
    floating.Flatten(grid.data());
    Writer ten;
    ten.U8(10);
    ten.PrefixedName(marked);
    ten.PrefixedName("");
    ten.PrefixedName("");
    ten.S16(0);
    ten.F64(0);
    ten.F64(300);
    // The length is 3, so the last 16-bit unit has just one byte inside the path and its second
    // half must not be taken from beyond it.
    ten.S32(static_cast<int32_t>(marked.size()));
    ten.Raw(marked.data(), marked.size());
    ten.S16(0);
    ten.Zeros(4);
    ten.S16(0);
    ten.S16(0);
    ten.S16(0);
    ten.F64(1);
    ten.Zeros(110);
    ten.Raw(grid.data(), grid.size());
    ten.Raw(grid.data(), grid.size());

    for (const Bytes* record : {&current, &ten.bytes}) {
        // The record alone in its own block, so that a read past it is seen.
        const Bytes block = *record;
        CDrapescopePanel panel(&m_controller, 300);
        int32_t read = 0;
        ASSERT_EQ(panel.Unflatten(block.data(), static_cast<int32_t>(block.size()), &read), 0);
        EXPECT_EQ(read, static_cast<int32_t>(block.size()));
        char name[64] = {};
        panel.GetName(name, sizeof name);
        // The mark is kept, now in its three-byte UTF-8 form, followed by the letter.
        EXPECT_STREQ(name, "\xEF\xBB\xBF"
                           "A")
            << "read as UTF-16, kept as UTF-8";
    }
    CDrapescopePanel withPath(&m_controller, 300);
    ASSERT_EQ(withPath.Unflatten(ten.bytes.data(), static_cast<int32_t>(ten.bytes.size())), 0);
    std::string texture;
    withPath.GetTexturePath(texture);
    EXPECT_EQ(texture, "\xEF\xBB\xBF"
                       "A");
}

// A panel of an old record whose embedded block is dropped is read in full: the
// list keeps it and the panels behind it, and its status still tells of the block.
TEST_F(Drapescope, ListKeepsPanelsOfOldRecordsWithAnEmbeddedBlock)
{
    // Flatten gets no length, so the array must have the size from GetFlatSize beforehand.
    auto flat = [](const CDrapescopePanel& panel) {
        Bytes bytes(static_cast<size_t>(panel.GetFlatSize()));
        panel.Flatten(bytes.data());
        return bytes;
    };
    CDrapescopePanel front(&m_controller, 300);
    front.SetName("front");
    CDrapescopePanel back(&m_controller, 300);
    back.SetName("back");
    Writer list;
    list.S32(0x00010000);
    list.Zeros(1024);
    list.S32(3);
    const Bytes first = flat(front);
    list.Raw(first.data(), first.size());
    // The old record stands between two current ones, so "back" is found only if the reader knows
    // exactly where the old one ends.
    list.U8(2);
    list.PrefixedName("old");
    list.PrefixedName("");
    list.PrefixedName("");
    list.S16(50);
    list.S32(3);
    list.Raw("abc", 3);
    list.FixedGrid(2, 2, 10);
    list.FixedGrid(2, 2, 10);
    const Bytes last = flat(back);
    list.Raw(last.data(), last.size());

    CDrapescopeData data(&m_controller, 1, 1, 300);
    int32_t read = 0;
    // The status of the middle panel is passed on, although reading continued and the whole block
    // was used.
    EXPECT_EQ(data.Unflatten(list.bytes.data(), static_cast<int32_t>(list.bytes.size()), &read),
              CDrapescopePanel::kOldRecordBlock);
    EXPECT_EQ(read, static_cast<int32_t>(list.bytes.size()));
    ASSERT_EQ(data.GetCount(), 3);
    const char* const names[] = {"front", "old", "back"};
    for (int32_t i = 0; i < 3; ++i) {
        char buffer[64] = {};
        data.GetPanel(i)->GetName(buffer, sizeof buffer);
        EXPECT_STREQ(buffer, names[i]) << i;
    }
}

TEST_F(Drapescope, BrokenRecordsAreRefused)
{
    struct Row
    {
        const char* what;
        Bytes bytes;
    };
    Writer longName;
    longName.U8(10);
    Bytes field(64, 0);
    // A 64-byte field has 63 bytes behind its length byte, so 64 would reach into the next field.
    field[0] = 64;
    longName.Raw(field.data(), field.size());
    longName.Zeros(200);
    Writer bigGrid;
    bigGrid.U8(2);
    bigGrid.PrefixedName("");
    bigGrid.PrefixedName("");
    bigGrid.PrefixedName("");
    bigGrid.S16(50);
    bigGrid.S32(0);
    bigGrid.FixedGrid(2, 2, 1);
    bigGrid.bytes[1 + 192 + 2 + 4 + 1] = 34; // columns 34
    Writer hugePath;
    hugePath.U8(11);
    hugePath.Zeros(192);
    hugePath.S16(0);
    hugePath.F64(0);
    hugePath.F64(300);
    // The largest int32: added to the present offset in 32 bits it would overflow, so it has to be
    // compared with the bytes left.
    hugePath.S32(0x7FFFFFFF);
    Writer hugeBlock;
    hugeBlock.U8(8);
    hugeBlock.Zeros(192);
    hugeBlock.S16(0);
    hugeBlock.F64(0);
    hugeBlock.F64(300);
    // A negative length would move the reader backwards and has to be refused like one that is too
    // large.
    hugeBlock.S32(-1);
    const Row rows[] = {
        {"name length 64", longName.bytes},
        {"fixed grid of 34 columns", bigGrid.bytes},
        {"texture path past the end", hugePath.bytes},
        {"embedded block past the end", hugeBlock.bytes},
        {"a lone version byte", {11}},
    };
    for (const Row& row : rows) {
        // A new panel for each row, so that no state from a record read before can influence the
        // result.
        CDrapescopePanel panel(&m_controller, 300);
        EXPECT_EQ(panel.Unflatten(row.bytes.data(), static_cast<int32_t>(row.bytes.size())), -108)
            << row.what;
    }
    CDrapescopePanel panel(&m_controller, 300);
    // 12 is above the current version 11. The status is 0, unlike the -108 for a damaged record of
    // a known version.
    const unsigned char future[] = {12, 1, 2, 3};
    EXPECT_EQ(panel.Unflatten(future, 4), 0) << "an unknown version reads nothing";
}

} // namespace
