#pragma once
// The bundled design (examples/colorations/design.psd) open as the host's target and read
// into the run as the command reads it, with the run's preview chains and the plug-in's
// host side of making card documents, for the tests that drive the card output and the
// sheet's run without their dialogs.

#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"

#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/doc/Document.h"
#include "plugins/colorations/ColorationsCardDocuments.h"
#include "plugins/colorations/ColorationsPreview.h"
#include "plugins/colorations/dialogs/CardOutput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace colorationstest {

class DesignOutput : public InProcess
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InProcess::SetUp());
        m_source = m_host.Host().OpenDocument(TVRK_SOURCE_DIR "/examples/colorations/design.psd");
        ASSERT_GT(m_source, 0);
        m_host.Host().SetTargetDocument(m_source);
        ColorationsRunState& run = m_plugin->Run();
        ASSERT_EQ(PSReadDocumentInfo(run.document), 0);
        ASSERT_EQ(PSGetChannelList(run.document.channelCount, run.channels), 0);
        run.selection = {};
        run.selection.mode = tvrk::host::Document::kRGB;
        run.selection.mask[kChannelListComposite] = 7;
        ASSERT_EQ(m_plugin->ReadDocumentColorations(), 0);
        ASSERT_GE(run.current.GetColorationCount(), 2u) << "the design's colorations";
        // The pictures render through the run's coloration chain inside the card layer's
        // transfer, whose buffers come from the pixel service, as in the plug-in.
        if (!CPSLayerProcs::GetRegistered())
            m_layerProcs = std::make_unique<CPSLayerProcs>(&m_controller);
        m_plugin->BuildPreview();
        ASSERT_TRUE(run.preview);
        m_plugin->RefreshRowSources();
        m_resolution = run.document.resolution > 0 ? run.document.resolution : 72.0;
        BindCardDialogHost(m_cardHost, &run.current, "", "", 8, m_resolution);
        std::string title;
        ASSERT_EQ(m_cardHost.sourceDocument(title, m_sourceIndex), 0);
    }
    void TearDown() override
    {
        m_plugin->Run().preview.reset();
        m_plugin->Run().current.ClearColorations();
        m_layerProcs.reset();
        InProcess::TearDown();
    }

    tvrk::host::HostDocument* Find(const std::string& title)
    {
        for (size_t i = 0; i < m_host.Host().DocumentCount(); ++i)
            if (m_host.Host().DocumentAt(i)->doc->Title() == title)
                return m_host.Host().DocumentAt(i);
        return nullptr;
    }

    CNewDataController m_controller;
    std::unique_ptr<CPSLayerProcs> m_layerProcs;
    int32_t m_source = 0;      // the design's document id
    int32_t m_sourceIndex = 0; // and its 1-based index
    double m_resolution = 72.0;
    CardDialogHost m_cardHost;
};

} // namespace colorationstest
