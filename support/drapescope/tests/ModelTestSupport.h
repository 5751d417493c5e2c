#pragma once
// Model texts for the tests: panels over grids given point by point, a model
// handle freed at the end of a test, and the saved text of a model.
#include "libs/utilities/NXML.h"
#include "support/drapescope/jovDrapescope.h"

#include <sstream>

#include <string>
#include <utility>
#include <vector>

namespace drapescope_test {

// A parsed document (empty when the text does not parse).
inline NXML Parse(const std::string& text)
{
    NXML document;
    std::istringstream stream(text);
    try {
        document.LoadStream(stream);
    } catch (...) {
    }
    return document;
}

// Points as (h, v) pairs, row by row.
using Points = std::vector<std::pair<double, double>>;

inline std::string GridText(const char* tag, int rows, int cols, const Points& points,
                            const char* units = "pixels")
{
    std::string text = std::string("<") + tag + "><Grid Rows=\"" + std::to_string(rows) + "\" Columns=\"" +
                       std::to_string(cols) + "\" Units=\"" + units + "\">";
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            text += ';';
        char pair[64];
        snprintf(pair, sizeof pair, "%g,%g", points[i].first, points[i].second);
        text += pair;
    }
    return text + "</Grid></" + tag + ">";
}

// A rows × cols grid of points on a regular lattice from (left, top).
inline Points Lattice(int rows, int cols, double left, double top, double stepH, double stepV)
{
    Points points;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            points.emplace_back(left + c * stepH, top + r * stepV);
    return points;
}

inline std::string PanelText(const std::string& name, int rows, int cols, const Points& model,
                             const Points& texture, const std::string& textureAttributes = "")
{
    return "<Panel Name=\"" + name + "\"><Texture" + textureAttributes + "/>" +
           GridText("ModelGrid", rows, cols, model) + GridText("TextureGrid", rows, cols, texture) +
           "</Panel>";
}

inline std::string ModelText(const std::string& panels, const std::string& attributes = "")
{
    return "<DrapescopeModel" + attributes + ">" + panels + "</DrapescopeModel>";
}

// A model freed at the end of a test.
struct Model
{
    NDrapescopeData* m;
    explicit Model(NDrapescopeData* model) : m(model) {}
    explicit Model(const std::string& text)
        : m(jovDS_LoadModelFromStream(text.data(), static_cast<unsigned>(text.size()), nullptr, nullptr))
    {
    }
    ~Model() { jovDS_DeleteModel(&m); }
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
};

// The saved text without its byte-order mark.
inline std::string Saved(NDrapescopeData* model, unsigned options = 0)
{
    unsigned size = 0;
    if (jovDS_SaveModelToStream(model, nullptr, &size, options) != 0 || size < 4)
        return "<failed>";
    std::vector<char> text(size);
    if (jovDS_SaveModelToStream(model, text.data(), &size, options) != 0)
        return "<failed>";
    return std::string(text.data() + 3);
}

} // namespace drapescope_test

namespace drapescope_test {

// The bundled example (examples/drapescope/panels.xvm): a 512 × 512 photograph at
// 150 pixels per inch with two panels, "Front" (2 × 2 cells) and "Sleeve" (one
// cell, drawn over the front's right half), each draped with its own texture.
inline std::string ExampleModelText()
{
    const std::string front =
        PanelText("Front", 3, 3, Lattice(3, 3, 64, 64, 96, 96), Lattice(3, 3, 0, 0, 150, 150),
                  " Path=\"front.tif\" Resolution=\"150\" Angle=\"0\"");
    const std::string sleeve =
        PanelText("Sleeve", 2, 2, {{200, 100}, {448, 120}, {210, 400}, {440, 380}},
                  Lattice(2, 2, 0, 0, 300, 300), " Path=\"sleeve.tif\" Resolution=\"150\" Angle=\"30\"");
    return ModelText(front + sleeve, " SizeX=\"512\" SizeY=\"512\" Resolution=\"150\"");
}

} // namespace drapescope_test
