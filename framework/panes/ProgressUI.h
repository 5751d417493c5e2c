#pragma once
// A progress window seen from a long command: at the same time the progress
// receiver and the abort tester that engine code reaches through the current ones
// (framework/cms CStProgress and CStTestAbort).

#include "framework/cms/CStProgress.h"
#include "framework/cms/CStTestAbort.h"

class ProgressUI : public CStProgress, public CStTestAbort
{
public:
    ProgressUI() : CStProgress(false) {}
    ~ProgressUI() override = default;

    virtual void Reset() = 0;
    virtual void Stop() = 0;
    virtual void SetMessageText(const char* text) = 0;
    virtual void SetDetailText(const char* text) = 0;
    virtual void UpdateProgress(double done, double total) = 0;
    virtual void Refresh() = 0;
};
