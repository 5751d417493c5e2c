#pragma once
// A stage or chain busy for the length of a scope, cleared on every path out of it.

#include "framework/host/stages/CPILayerFilter.h"

class StageBusyScope
{
public:
    explicit StageBusyScope(CPILayerFilter& stage) : m_stage(stage) { m_stage.SetBusy(true); }
    ~StageBusyScope() { m_stage.SetBusy(false); }
    StageBusyScope(const StageBusyScope&) = delete;
    StageBusyScope& operator=(const StageBusyScope&) = delete;

private:
    CPILayerFilter& m_stage;
};
