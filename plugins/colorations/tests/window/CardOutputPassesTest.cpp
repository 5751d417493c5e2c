// The card output without its dialog, on the bundled design (examples/colorations) and
// its card template: the design's colorations placed on the card are made as host
// documents through the plug-in's host side, the pictures' pixels and the envelopes'
// layer written in "Coloration" history steps; cards for a selection run after run under
// later names; a declined replace ends without an alert; a failure closes the half-made
// card and is shown once, after the run has ended when no pass showed it.
#include "plugins/colorations/tests/window/DesignOutputFixture.h"

#include "framework/extensions/NColorationMarked.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NPath.h"
#include "platform/host/doc/Document.h"
#include "plugins/colorations/ColorationsCardDocuments.h"
#include "plugins/colorations/ColorationsPreview.h"
#include "plugins/colorations/cards/CCard.h"
#include "plugins/colorations/cards/CardFillers.h"
#include "plugins/colorations/core/CPILayerCard.h"
#include "plugins/colorations/dialogs/CardChainPasses.h"
#include "plugins/colorations/dialogs/CardOutput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kTemplate[] = TVRK_SOURCE_DIR "/examples/colorations/cards.crd";

class CardOutputPasses : public colorationstest::DesignOutput
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DesignOutput::SetUp());
        ASSERT_NO_FATAL_FAILURE(MakeCard());
        // Every write and history step is recorded, then done by the host unless refused.
        auto write = m_cardHost.writePixels;
        m_cardHost.writePixels = [this, write](const CardPixelWrite& pixels) {
            m_writes.push_back(pixels);
            const int32_t refused = m_refuse ? m_refuse(pixels) : 0;
            return refused != 0 ? refused : write(pixels);
        };
        auto history = m_cardHost.historyStep;
        m_cardHost.historyStep = [this, history](const std::string& name,
                                                 const std::function<int32_t()>& step) {
            m_steps.push_back(name);
            return history(name, step);
        };
    }
    void TearDown() override
    {
        if (m_layer)
            m_layer->ListenToMessage(card_messages::kSetCard, nullptr);
        m_chain.reset();
        m_layer.reset();
        m_card.reset();
        m_marked.clear();
        DesignOutput::TearDown();
    }

    // The bundled template over the whole design, its places filled with the design's
    // colorations, as the card dialog makes it.
    void MakeCard()
    {
        ColorationsRunState& run = m_plugin->Run();
        m_card = std::make_unique<CCardColorations>(&m_controller, &run.current, nullptr);
        m_card->SetPlaceholders(true);
        m_card->SetCardResolution(m_resolution);
        for (size_t c = 0; c < run.current.GetColorationCount(); ++c) {
            m_marked.push_back(std::make_unique<NColorationMarked>(run.current.GetColorationAt(c)));
            m_markedTable.push_back(m_marked.back().get());
        }
        CardTemplateSources sources;
        sources.sourceTable = &run.preview->rowSourceTable;
        sources.chain = run.preview->colorationChain.get();
        sources.stageIndex = run.preview->rowColorationIndex;
        sources.elements = m_markedTable.data();
        sources.renderer = run.preview->layout.get();
        sources.colorationStage = run.preview->colorationFiller.get();
        sources.area = VRect{0, 0, int32_t(run.document.height), int32_t(run.document.width)};
        ASSERT_EQ(m_card->LoadTemplate(NPath(kTemplate), sources), 0);
        ASSERT_FALSE(m_card->GetFilterItems().empty());
        m_layer = std::make_unique<CPILayerCard>(ShellChannelPortsSuite(), &m_controller);
        m_layer->ListenToMessage(card_messages::kSetCard, static_cast<CardCalls*>(m_card.get()));
        m_defaults = CardPassSelection(0);
        m_chain = std::make_unique<CPILayerFilterCTNR>(ShellChannelPortsSuite(), &m_controller, &m_defaults);
        m_chain->AddStage(m_layer.get());
        m_chain->SetStageActive(true, m_layer.get());
        m_width = int32_t(std::lround(m_card->GetWidth(1.0) * m_resolution / 72.0));
        m_height = int32_t(std::lround(m_card->GetHeight(1.0) * m_resolution / 72.0));
    }

    // The output as the dialog drives it, with the user's side recorded: each card's
    // place takes the next coloration of the selection.
    CardOutput Output()
    {
        CardOutputViewCalls view;
        view.progress = [this](int32_t stringID, bool) { m_progress.push_back(stringID); };
        view.confirmReplace = [this] {
            m_events.push_back("question");
            return m_replace;
        };
        view.showError = [this](int32_t stringID, int32_t code) {
            m_events.push_back("error " + std::to_string(stringID) + " " + std::to_string(code));
        };
        view.showMessage = [this](int32_t stringID) {
            m_events.push_back("message " + std::to_string(stringID));
        };
        view.placeNext = [this](size_t next) {
            for (const auto& item : m_card->GetFilterItems())
                item->SetItemDataIndex(next < m_selected.size() ? m_selected[next] : -1);
            return next + 1;
        };
        view.defaultName = [this] { return "card" + std::to_string(++m_named); };
        view.colorMode = [this] {
            // The card layer follows the profile of the colorations placed, as the dialog
            // keeps it (the design is RGB).
            int32_t space = 0, first = -1, second = 255;
            std::string profile;
            bool mixed = false;
            GetCardProfile(*m_card, &m_plugin->Run().current, space, profile, first, second, mixed);
            m_layer->SetMode(int16_t(space));
            m_layer->SetProfileName(profile.c_str());
            return CardColorMode{space, 3, profile};
        };
        view.ended = [this] { m_events.push_back("ended"); };
        CardOutput output(*m_card, *m_chain, m_defaults, m_cardHost, std::move(view));
        output.sourceIndex = m_sourceIndex;
        output.resolution = m_resolution;
        return output;
    }
    CardOutputRun Run(const std::string& name, const std::vector<int32_t>& selection = {})
    {
        m_selected = selection;
        CardOutputRun run;
        run.cardName = name;
        run.width = m_width;
        run.height = m_height;
        run.useSelectedColorations = selection.size() > 1;
        run.selected = selection;
        run.nextToPlace = selection.empty() ? 0 : 1;
        return run;
    }

    bool SourceIsTarget() { return m_host.Host().TargetDocument() == m_host.Host().FindDocument(m_source); }

    std::vector<std::unique_ptr<NColorationMarked>> m_marked;
    std::vector<NColorationMarked*> m_markedTable;
    std::unique_ptr<CCardColorations> m_card;
    std::unique_ptr<CPILayerCard> m_layer;
    std::unique_ptr<CPILayerFilterCTNR> m_chain;
    ChannelSelection m_defaults{};
    int32_t m_width = 0, m_height = 0;
    std::vector<int32_t> m_selected;
    int m_named = 0;
    bool m_replace = true;
    std::vector<CardPixelWrite> m_writes;
    std::vector<std::string> m_steps;
    std::vector<int32_t> m_progress;
    std::vector<std::string> m_events;
    std::function<int32_t(const CardPixelWrite&)> m_refuse;
};

TEST_F(CardOutputPasses, ACardOfTheDesignIsADocumentOfTheCardsSizeWithTheEnvelopesLayer)
{
    const size_t before = m_host.Host().DocumentCount();
    CardOutputRun run = Run("Muestra");
    std::vector<std::string> names;
    EXPECT_EQ(Output().Make(run, &names), 0);
    EXPECT_EQ(names, std::vector<std::string>{"Muestra"});
    ASSERT_EQ(m_host.Host().DocumentCount(), before + 1);
    tvrk::host::HostDocument* card = Find("Muestra");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->doc->Width(), m_width);
    EXPECT_EQ(card->doc->Height(), m_height);
    EXPECT_EQ(card->doc->Layers().size(), 2u) << "the background and the envelopes' layer";
    ASSERT_EQ(m_writes.size(), 2u);
    EXPECT_FALSE(m_writes[0].layer);
    EXPECT_TRUE(m_writes[1].layer);
    EXPECT_EQ(m_steps, (std::vector<std::string>{"Coloration", "Coloration"}));
    EXPECT_EQ(m_events, std::vector<std::string>{"ended"}) << "no alert";
    EXPECT_EQ(m_progress.front(), kCardDrawingText);
    // The card's corner, outside every element, is paper on the background.
    const tvrk::host::DocLayer& background = card->doc->Layers().front();
    ASSERT_EQ(background.colorPlanes.size(), 3u);
    for (const auto& plane : background.colorPlanes)
        EXPECT_EQ(plane.Get(m_width - 1, m_height - 1), 255u);
}

TEST_F(CardOutputPasses, ASelectionMakesACardPerColorationAndADeclinedReplaceKeepsThem)
{
    CardOutputRun run = Run("design_first", {0, 1});
    std::vector<std::string> names;
    EXPECT_EQ(Output().Make(run, &names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"design_first", "card1"}));
    EXPECT_NE(Find("design_first"), nullptr);
    EXPECT_NE(Find("card1"), nullptr);
    EXPECT_EQ(m_writes.size(), 4u);

    // Again: the first card's document is open and the question is declined.
    m_replace = false;
    m_writes.clear();
    const size_t before = m_host.Host().DocumentCount();
    CardOutputRun again = Run("design_first", {0, 1});
    EXPECT_EQ(Output().Make(again), kCardReplaceDeclined);
    EXPECT_TRUE(m_writes.empty()) << "nothing was made";
    EXPECT_EQ(m_host.Host().DocumentCount(), before);
    EXPECT_EQ(m_events, (std::vector<std::string>{"ended", "question", "ended"})) << "no alert";
}

TEST_F(CardOutputPasses, AFailureClosesTheHalfMadeCardIsShownOnceAndLeavesTheSourceTheTarget)
{
    struct Case
    {
        const char* what;
        bool layer;   // which write is refused
        int32_t text; // the alert's string
    };
    const Case cases[] = {
        {"the pictures' pixels", false, kCardOutputFailedText},
        {"the envelopes' layer", true, kCardLayerFailedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_events.clear();
        m_refuse = [&](const CardPixelWrite& write) { return write.layer == c.layer ? -36 : 0; };
        const size_t before = m_host.Host().DocumentCount();
        CardOutputRun run = Run("Fallida");
        EXPECT_EQ(Output().Make(run), -1) << "shown by the pass";
        EXPECT_EQ(m_host.Host().DocumentCount(), before) << "the half-made card is closed";
        EXPECT_EQ(m_events, (std::vector<std::string>{"error " + std::to_string(c.text) + " -36", "ended"}));
        EXPECT_TRUE(SourceIsTarget());
    }
    // The second card of a selection fails: only its document is closed, the first stays.
    m_events.clear();
    m_refuse = [&](const CardPixelWrite&) { return m_writes.size() > 2 ? -36 : 0; };
    m_writes.clear();
    const size_t before = m_host.Host().DocumentCount();
    CardOutputRun both = Run("Primera", {0, 1});
    EXPECT_EQ(Output().Make(both), -1);
    EXPECT_EQ(m_host.Host().DocumentCount(), before + 1);
    EXPECT_NE(Find("Primera"), nullptr) << "the finished card stays open";

    // The source cannot be made the target: nothing is made, and the alert comes once the
    // run has ended.
    m_refuse = nullptr;
    m_events.clear();
    m_cardHost.selectDocument = [](int32_t) { return int32_t(-1728); };
    CardOutputRun run = Run("Nada");
    EXPECT_EQ(Output().Make(run), -1728);
    EXPECT_EQ(Find("Nada"), nullptr);
    EXPECT_EQ(m_events, (std::vector<std::string>{"ended", "error 16001 -1728"}));
}

} // namespace
