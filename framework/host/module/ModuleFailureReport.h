#pragma once
// What a module tells while the host calls it reaches the person running the host: each
// failure's reason once, as a line of standard error. A module has its own copy of the
// utilities library, whose log writes nothing until one is set and whose listener the
// host cannot reach, so the module's entry installs this for the length of a call.
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NErrorHandler.h"

#include <mutex>
#include <optional>
#include <string>

class ModuleFailureReport : public NErrorHandler
{
public:
    ModuleFailureReport();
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
    // Last: installed once the rest is made, removed before it goes; none in a nested call.
    std::optional<tvrk::BoundaryListener> m_listener;
};
