#pragma once
// What a module tells while the host calls it reaches the person running the host: each
// failure's reason once, handed to the host's failure report suite (which tells it where
// the host tells its own and keeps it for the command's report), or as a line of standard
// error when the host offers none. A module has its own copy of the utilities library,
// whose log writes nothing until one is set and whose listener the host cannot reach, so
// the module's entry installs this for the length of a call.
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NErrorHandler.h"
#include "platform/psapi/FailureReportSuite.h"
#include "platform/psapi/PSSuites.h"

#include <mutex>
#include <optional>
#include <string>

class ModuleFailureReport : public NErrorHandler
{
public:
    // basic: the host's basic suite of the call (null: standard error only).
    explicit ModuleFailureReport(const SPBasicSuite* basic);
    ~ModuleFailureReport() override;
    ModuleFailureReport(const ModuleFailureReport&) = delete;
    ModuleFailureReport& operator=(const ModuleFailureReport&) = delete;

    void OnException() override;
    void OnException(const NException& e) override;
    void OnException(const std::exception& e) override;

private:
    void Hear(const std::string& text);
    void Tell(const std::string& reason);

    std::mutex m_lock;
    std::string m_lastHeard;
    NErrorHandler* m_previous = nullptr;
    const SPBasicSuite* m_basic = nullptr;
    const TvrkFailureReportSuite1* m_suite = nullptr;
    // Last: installed once the rest is made, removed before it goes; none in a nested call.
    std::optional<tvrk::BoundaryListener> m_listener;
};
