/*
 * Builds documents with known, repeatable content, and wraps the scratch folders and shell
 * commands that tests need around them. The pixel planes get their samples from one arithmetic
 * pattern, told apart by seed, so a plane that is swapped, shifted or lost shows up in a
 * comparison. The rich document is assembled in order: channels, background, layers, the group
 * around them, then extra channels and metadata, with the composite computed last from the
 * finished layers. The scratch folder lives as long as its object, and commands report failure
 * through a flag instead of an exception.
 */
#include "platform/host/tests/TestDocuments.h"

#include <lcms2.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace tvrk::host::test {

// The sample depends on position and seed alone. At x 1, y 0, seed 1, k is 7 + 31 = 38: stored as
// 38 at 8 bits, as 37126 mod 32769 = 4357 at 16, and as 38/999 at 32.
void FillPattern(TiledPlane& p, int depth, int seed)
{
    for (int32_t y = 0; y < p.Height(); ++y)
        for (int32_t x = 0; x < p.Width(); ++x) {
            const uint32_t k = uint32_t(x * 7 + y * 13 + seed * 31);
            if (depth == 16) {
                // The modulus is 32769 because the host's 16-bit scale runs from 0 to 32768
                // inclusive.
                p.Set(x, y, (k * 977u) % 32769u);
            } else if (depth == 32) {
                const float f = float(k % 1000) / 999.0f;
                uint32_t bits;
                // Set takes an integer, so the float goes in as its bit pattern; converting it by
                // value would leave just 0 or 1.
                std::memcpy(&bits, &f, 4);
                p.Set(x, y, bits);
            } else {
                p.Set(x, y, k % 256u);
            }
        }
}

std::vector<uint8_t> SrgbProfile()
{
    cmsHPROFILE h = cmsCreate_sRGBProfile();
    cmsUInt32Number n = 0;
    // The first call, without a buffer, only reports the size needed; the second fills the buffer
    // of that size.
    cmsSaveProfileToMem(h, nullptr, &n);
    std::vector<uint8_t> out(n);
    cmsSaveProfileToMem(h, out.data(), &n);
    cmsCloseProfile(h);
    return out;
}

Document WideFloatDocument()
{
    Document doc(Document::kGrayscale, 20000, 2, 32);
    FillPattern(doc.MutableChannels()[0].plane, 32, 1);
    doc.MakeBackgroundLayer();
    // Bounds are top, left, bottom, right: 2 rows of 20000 columns.
    DocLayer& l = doc.AddLayer("wide", {0, 0, 2, 20000});
    FillPattern(l.colorPlanes[0], 32, 2);
    FillPattern(l.transparency, 32, 3);
    return doc;
}

Document MakeRichDocument(int depth, int32_t width, int32_t height)
{
    Document doc(Document::kRGB, width, height, depth, 150.0);
    for (int c = 0; c < 3; ++c)
        FillPattern(doc.MutableChannels()[size_t(c)].plane, depth, c);
    doc.MakeBackgroundLayer();

    DocLayer& a = doc.AddLayer("Motif \xC4\x8C\xC3\xA1rka \xE2\x9C\x93", {3, 4, 23, 30});
    for (size_t c = 0; c < a.colorPlanes.size(); ++c)
        FillPattern(a.colorPlanes[c], depth, int(c) + 10);
    FillPattern(a.transparency, depth, 20);
    a.opacity = 200;
    a.mask.present = true;
    a.mask.bounds = {5, 6, 20, 25};
    a.mask.defaultColor = 255;
    a.mask.linked = false;
    // Width, then height, taken from the bounds above: 25 - 6 = 19 columns and 20 - 5 = 15 rows.
    // Change them together.
    a.mask.plane = TiledPlane(19, 15, doc.BytesPerSample(), 0);
    FillPattern(a.mask.plane, depth, 30);
    a.linkGroup = 1;

    DocLayer& b = doc.AddLayer("Locked", {0, 0, 12, 18});
    for (size_t c = 0; c < b.colorPlanes.size(); ++c)
        FillPattern(b.colorPlanes[c], depth, int(c) + 40);
    b.transparency.Fill(doc.MaxValue());
    b.protectAll = true;
    b.protectPosition = true;
    b.blendMode = {'m', 'u', 'l', ' '};
    b.visible = false;
    b.linkGroup = 1;
    // The id is kept because the grouping below changes the layer list, and the target is named by
    // id.
    const int32_t lockedId = b.id;

    // Wraps the layers at indices 1 and 2, leaving the background at 0 outside.
    const size_t start = doc.WrapInGroup("Group \xE2\x80\x94 one", 1, 2);
    doc.MutableLayers()[start].protectAll = true;
    doc.MutableLayers()[start].opacity = 230;
    doc.TargetLayerIds() = {lockedId};

    DocChannel& alpha = doc.AddChannel("Alpha mask", FourCC("MskA"), DocColor{0, {65535, 0, 0, 0}}, 50);
    FillPattern(alpha.plane, depth, 50);
    DocChannel& spot =
        doc.AddChannel("PANTONE 300 C", FourCC("Spot"), DocColor{2, {65535, 30000, 0, 65535}}, 100);
    FillPattern(spot.plane, depth, 60);
    spot.visible = true;

    std::vector<uint8_t> vrap(520);
    for (size_t i = 0; i < vrap.size(); ++i)
        vrap[i] = uint8_t(i * 3 + 1);
    doc.Resources().Add(FourCC("VRap"), vrap);
    std::vector<uint8_t> rapd(56, 0);
    rapd[3] = 16;
    doc.Resources().Add(FourCC("RapD"), rapd);
    // Two records of one type with different lengths, so that a lost, merged or reordered one is
    // noticed.
    doc.Resources().Add(FourCC("Colo"), std::vector<uint8_t>{1, 2, 3});
    doc.Resources().Add(FourCC("Colo"), std::vector<uint8_t>{4, 5, 6, 7, 8});
    doc.SetXmp("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
               "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
               "<rdf:Description xmlns:textile=\"http://ns.example/textile/\" textile:TileType=\"1\"/>"
               "</rdf:RDF></x:xmpmeta>");
    doc.SetIccProfile(SrgbProfile());
    doc.Guides() = {{10.5, false}, {20.0, true}};
    doc.Print().printerSettings = {'d', 'e', 'v', 1, 2, 3};
    doc.Print().centered = false;
    doc.Print().positionX = 12.5;
    doc.Print().scale = 80.0;

    DocPath path;
    path.name = "Outline";
    Subpath s1;
    s1.knots = {{{1, 1}, {2, 2}, {3, 3}, true}, {{10, 4}, {10, 5}, {10, 6}, false}};
    Subpath s2;
    // An open subpath of a single knot, beside the closed one of two.
    s2.closed = false;
    s2.knots = {{{20, 20}, {21, 21}, {22, 22}, true}};
    path.subpaths = {s1, s2};
    doc.Paths().push_back(path);
    doc.UpdateComposite();
    return doc;
}

TempDir::TempDir()
{
    std::string templ = (std::filesystem::temp_directory_path() / "tvrk_host_XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable buffer with a terminating
    // zero.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("cannot make a scratch folder");
    dir_ = buf.data();
}

TempDir::~TempDir()
{
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

// Names alone, without descending into subfolders, in whatever order the system lists them.
std::vector<std::string> TempDir::Entries() const
{
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        out.push_back(e.path().filename().string());
    return out;
}

std::string Run(const std::string& command, bool& ok)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        ok = false;
        return out;
    }
    std::array<char, 512> buf;
    size_t n;
    // The output is drained before pclose waits; a command blocked on a full pipe would never end.
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    ok = pclose(p) == 0;
    return out;
}

bool HaveImageMagick()
{
    // A shell that cannot find the program exits with a nonzero status, so a missing tool gives
    // false.
    bool ok = false;
    Run("identify -version >/dev/null 2>&1", ok);
    return ok;
}

} // namespace tvrk::host::test
