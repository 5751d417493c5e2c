#pragma once
// The abort tester a strip reading installs while its dialog is open: it reports the
// user's cancel to the instrument's long scan.

#include "framework/cms/CStTestAbort.h"

#include <cstdint>

class UPSMeasureScanSpectrometerAbort : public CStTestAbort
{
public:
    UPSMeasureScanSpectrometerAbort() = default;
    ~UPSMeasureScanSpectrometerAbort() override = default;
    // The abort flag, left set once the user cancelled.
    bool TestAbort() override { return m_abort != 0; }

protected:
    int32_t m_abort = 0;
};
