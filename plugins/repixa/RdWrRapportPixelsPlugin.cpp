#include "plugins/repixa/RdWrRapportPixelsPlugin.h"

RdWrRapportPixelsPlugin::RdWrRapportPixelsPlugin() = default;

RdWrRapportPixelsPlugin::~RdWrRapportPixelsPlugin() = default;

void RdWrRapportPixelsPlugin::Run()
{
    m_hostVersion = helper::ReadHostVersion(m_frame.Record());
    if (m_frame.OpenRequest())
        m_frame.SetResult(helper::kResultUnknown);
    m_frame.WriteAnswer();
}

TVRK_HELPER_ENTRY_POINTS(RdWrRapportPixelsPlugin)
