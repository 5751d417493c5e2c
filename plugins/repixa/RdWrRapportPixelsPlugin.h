#pragma once
// Repixa's plug-in object: one run of a repeat-pixels request. Until its commands are
// built every request reads only its command and answers 'Unkn'.

#include "plugins/helperframe/HelperFrame.h"

class RdWrRapportPixelsPlugin
{
public:
    RdWrRapportPixelsPlugin();
    virtual ~RdWrRapportPixelsPlugin();
    RdWrRapportPixelsPlugin(const RdWrRapportPixelsPlugin&) = delete;
    RdWrRapportPixelsPlugin& operator=(const RdWrRapportPixelsPlugin&) = delete;

    virtual void Run();

private:
    helper::HelperFrame m_frame;
    int64_t m_hostVersion = 0;
};
