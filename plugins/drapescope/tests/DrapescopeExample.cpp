/*
 * Builds the example documents the drapescope tests run on, each carrying a model of two
 * colour-filled panels. ExampleModelText makes that model and turns it into text through
 * ModelText; MakeExampleDocument stores the text whole in an 'XVM ' resource, while
 * MakeOlderExampleDocument reads it back into a model and stores each panel as its own 'TvPn'
 * record. A document is finished before it is moved into the host, which gives back its id. A
 * model step that fails throws std::runtime_error.
 */
#include "plugins/drapescope/tests/DrapescopeExample.h"

#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NXML.h"
#include "platform/host/doc/Document.h"
#include "platform/host/doc/ImageResourceBlock.h"
#include "plugins/drapescope/DrapescopeModel.h"

#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace drapescope::test {

std::string ExampleModelText(int32_t width, int32_t height, double resolution)
{
    CNewDataController controller;
    CDrapescopeData model(&controller, width, height, resolution);
    const struct
    {
        const char* name;
        // The order is top, left, bottom, right. At 320 x 240 Front spans rows 30 to 120 and
        // columns 40 to 160, and Sleeve rows 120 to 210 and columns 160 to 280, so the two meet at
        // one corner.
        VRect rect;
        uint8_t color[4];
        int32_t group;
    } panels[] = {
        {"Front", {height / 8, width / 8, height / 2, width / 2}, {200, 30, 30, 255}, 0},
        {"Sleeve", {height / 2, width / 2, height * 7 / 8, width * 7 / 8}, {30, 30, 200, 255}, 2},
    };
    for (const auto& p : panels) {
        CDrapescopePanel* panel = model.AddPanelWithRect(p.rect);
        if (!panel)
            throw std::runtime_error("no panel");
        panel->SetName(p.name);
        panel->SetFillMode(2);
        panel->SetColor(p.color, 0);
        panel->SetGroupID(p.group);
        panel->SetTextureResolution(resolution, false);
        panel->SetShadowsName("ShadowsNone");
        panel->SetShadowsIndex(-2);
    }
    return ModelText(model);
}

std::string ModelText(const CDrapescopeData& model)
{
    NXML xml;
    if (WriteModelXML(model, xml) != 0)
        throw std::runtime_error("model not written");
    std::ostringstream text;
    xml.SaveStream(text, uint32_t(-1));
    return text.str();
}

int32_t MakeExampleDocument(tvrk::host::Host& host, int16_t mode, const std::string& title, bool transparency,
                            std::vector<uint8_t> profile, int32_t scale)
{
    using tvrk::host::Document;
    constexpr int32_t kModelWidth = 320, kModelHeight = 240;
    constexpr double kModelResolution = 150.0;
    // Only the document grows with scale: at 2 it is 640 x 480 at 300 ppi while the model stays
    // 320 x 240 at 150.
    const int32_t kWidth = kModelWidth * scale, kHeight = kModelHeight * scale;
    auto doc = std::make_unique<Document>(mode, kWidth, kHeight, 8, kModelResolution * scale);
    doc->SetTitle(title);
    if (transparency) {
        // One layer over the left half, nothing behind it.
        doc->AddLayer("Layer 1", {0, 0, kHeight, kWidth / 2});
    } else {
        doc->MakeBackgroundLayer();
        auto& channels = doc->MutableChannels();
        const size_t colours = mode == Document::kGrayscale ? 1 : mode == Document::kCMYK ? 4 : 3;
        std::vector<uint8_t> row(kWidth);
        for (int32_t y = 0; y < kHeight; ++y)
            for (size_t c = 0; c < colours && c < channels.size(); ++c) {
                // The ramp stays inside a byte: a row 320 wide runs from 60 to 209 (60 + 319 * 150
                // / 320), and the fourth CMYK channel adds 30, for at most 239.
                for (int32_t x = 0; x < kWidth; ++x)
                    row[size_t(x)] = uint8_t(60 + (x * 150) / kWidth + c * 10);
                channels[c].plane.WriteRow(y, 0, kWidth, row.data());
            }
    }
    if (!profile.empty())
        doc->SetIccProfile(std::move(profile));
    const std::string text = ExampleModelText(kModelWidth, kModelHeight, kModelResolution);
    doc->Resources().Add(FourCC("XVM "), std::vector<uint8_t>(text.begin(), text.end()));
    return host.AddDocument(std::move(doc));
}

int32_t MakeOlderExampleDocument(tvrk::host::Host& host, const std::string& title)
{
    using tvrk::host::Document;
    auto doc = std::make_unique<Document>(Document::kGrayscale, 320, 240, 8, 150.0);
    doc->SetTitle(title);
    doc->MakeBackgroundLayer();
    CNewDataController controller;
    CDrapescopeData model(&controller, 320, 240, 150.0);
    NXML xml;
    std::istringstream text(ExampleModelText(320, 240, 150.0));
    // LoadStream reports success as true and ReadModelXML as 0, so the two tests look opposite;
    // the model is read only if the text loaded.
    if (!xml.LoadStream(text) || ReadModelXML(model, xml) != 0)
        throw std::runtime_error("model not read");
    for (int32_t i = 0; i < model.GetCount(); ++i) {
        const CDrapescopePanel* panel = model.GetPanel(i);
        // Flatten writes into memory the caller provides, so the record is sized from GetFlatSize
        // first.
        std::vector<uint8_t> record(size_t(panel->GetFlatSize()));
        if (panel->Flatten(record.data()) != 0)
            throw std::runtime_error("panel not flattened");
        doc->Resources().Add(FourCC("TvPn"), std::move(record));
    }
    return host.AddDocument(std::move(doc));
}

} // namespace drapescope::test
