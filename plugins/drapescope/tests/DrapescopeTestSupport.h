/*
 * Finds and reads test data files and fills models with known values. ReadText goes through
 * ReadBytes, and BuildTwoPanelModel lays out its four grids through FillGrid, so the expected
 * nodes can be worked out from a start and a step. The functions are inline so that several test
 * sources can include the header.
 */
#pragma once
// Models and grids the drapescope tests share.

#include "libs/geometric/CDrapescopeData.h"
#include "libs/utilities/CNewDataController.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace drapescope::test {

inline std::string DataPath(const std::string& name)
{
    return std::string(TVRK_TEST_DATA) + "/" + name;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, not an error, so a wrong path shows up
    // as empty data.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// A rows x cols grid whose node (r, c) is (top + r * dv, left + c * dh).
inline void FillGrid(CFGridSelection& grid, int32_t rows, int32_t cols, float top, float left, float dv,
                     float dh)
{
    // The grid is sized first, so that each node set below has its place.
    grid.SetSize(rows, cols);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
            grid.SetNode(r, c, PointF{top + r * dv, left + c * dh});
}

// Two panels that use every value the model form carries.
inline void BuildTwoPanelModel(CDrapescopeData& model)
{
    model.SetRate(1.25, false);
    model.SetRule(Point32{10, 20}, Point32{110, 220});
    CDrapescopePanel* front = model.AddPanel(nullptr);
    front->SetName("Front");
    front->SetMaskName("Mask 1");
    front->SetMaskIndex(4);
    front->SetShadowsName("Shadows");
    front->SetShadowsIndex(5);
    front->SetFillMode(1);
    front->SetBrightness(-10);
    front->SetContrast(20);
    front->SetLight(30);
    front->SetScale(1.0);
    front->SetTexturePath("/textures/denim.tif");
    front->SetAngle(15.5);
    front->SetTextureResolution(150, false);
    const uint8_t rgb[4] = {10, 20, 30, 255};
    front->SetColor(rgb, 0);
    // The last node, (1, 2), lies at top 100 + 200 = 300 and left 50 + 2 * 150 = 350.
    FillGrid(front->GetModelGrid(), 2, 3, 100, 50, 200, 150);
    FillGrid(front->GetTextureGrid(), 2, 3, 0, 0, 100.5f, 80.25f);

    CDrapescopePanel* back = model.AddPanel(nullptr);
    // C3 A9 is é in UTF-8, so the name has more bytes than characters.
    back->SetName("Back \xC3\xA9");
    back->SetShadowsName("");
    back->SetShadowsIndex(-2);
    back->SetGroupID(7);
    back->SetFillMode(2);
    back->SetScale(1.5);
    back->SetTextureResolution(150, false);
    const uint8_t cmyk[4] = {1, 2, 3, 4};
    back->SetColor(cmyk, 2);
    FillGrid(back->GetModelGrid(), 3, 2, 300, 400, 50, 60);
    FillGrid(back->GetTextureGrid(), 3, 2, 0, 0, 50, 60);
}

} // namespace drapescope::test
