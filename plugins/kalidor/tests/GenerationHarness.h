#pragma once
// The combinations command's generation in process, without the rest of the run: a host
// with the real helpers loaded and one document open, this program as the calling
// plug-in, and what the run reads of the document and builds of its main chain (reader,
// analysis, combination, production curve and coloration stages) gathered into the
// generation's input.

#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerKalidor.h"
#include "framework/host/stages/CPILayerPreKalidor.h"
#include "framework/host/stages/CPILayerReader.h"
#include "framework/host/stages/CPILayerSepCurve.h"
#include "framework/host/stages/CPILayerSepNColoration.h"
#include "framework/separation/CSeparation.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/Host.h"
#include "plugins/kalidor/results/KalidorResultDocuments.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kalidortest {

class GenerationHarness
{
public:
    // Loads the helpers, makes the document (the function answers its id) and reads it
    // as the run does; the first failing code, else 0.
    int32_t Start(const std::function<int32_t(tvrk::host::Host&)>& makeDocument);
    void Stop();
    ~GenerationHarness() { Stop(); }

    // The input of a generation of the given mode ('MSep', 'MHyb', 'MCol').
    KalidorGenerationInput Input(uint32_t mode);

    // Renders the whole document through the main chain in a view of its own, with the
    // combination and coloration stages on or off, and calls check with the chain's
    // output port; the first failing code, else 0.
    int32_t Render(bool combination, bool coloration, const std::function<void(const CPILayerPort&)>& check);
    // One 8-bit sample of a port's channel list at a position in it (0 when unreadable).
    static uint8_t Sample(const CPILayerPort& port, int32_t list, int32_t position, int32_t x, int32_t y);
    // A whole 8-bit channel of a port over rows [0, height) and columns [0, width), row
    // after row (empty when unreadable).
    static std::vector<uint8_t> Plane(const CPILayerPort& port, int32_t list, int32_t position, int32_t width,
                                      int32_t height);

    tvrk::host::Host& Host() { return *m_host; }
    CSeparation& Separation() { return *m_separation; }
    CPILayerFilterCTNR& Chain() { return *m_chain; }
    const std::string& Title() const { return m_title; }

private:
    std::unique_ptr<tvrk::host::Host> m_host;
    CNewDataController m_controller;
    std::unique_ptr<CSeparation> m_separation;
    std::unique_ptr<CPILayerReader> m_reader;
    std::unique_ptr<CPILayerPreKalidor> m_pre;
    std::unique_ptr<CPILayerKalidor> m_kalidor;
    std::unique_ptr<CPILayerSepCurve> m_curve;
    std::unique_ptr<CPILayerSepNColoration> m_coloration;
    std::unique_ptr<CPILayerFilterCTNR> m_chain;
    KalidorGenerationInput m_input;
    std::string m_title;
};

} // namespace kalidortest
