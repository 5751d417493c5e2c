#pragma once
// The current progress receiver while it lives, recording every report.

#include "framework/cms/CStProgress.h"

#include <utility>
#include <vector>

namespace tvrk::porttest {

class ProgressCounter : public CStProgress
{
public:
    ProgressCounter() : CStProgress(false) { PushProgress(this); }
    ~ProgressCounter() override { PopProgress(); }
    void SetProgress(double done, double total) override { reports.push_back({done, total}); }
    std::vector<std::pair<double, double>> reports;
};

} // namespace tvrk::porttest
