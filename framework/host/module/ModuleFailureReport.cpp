#include "framework/host/module/ModuleFailureReport.h"

#include "libs/utilities/NException.h"

#include <Poco/Exception.h>

#include <iostream>
#include <new>

namespace {

// The nesting of the calls that report: a module called again while it runs (a command
// that plays another of its own) reports through the outer call's report.
thread_local int t_depth = 0;

} // namespace

ModuleFailureReport::ModuleFailureReport(const SPBasicSuite* basic)
{
    if (t_depth++ != 0)
        return;
    const void* suite = nullptr;
    if (basic && basic->AcquireSuite &&
        basic->AcquireSuite(kTvrkFailureReportSuite, kTvrkFailureReportSuiteVersion, &suite) == 0 && suite) {
        m_basic = basic;
        m_suite = static_cast<const TvrkFailureReportSuite1*>(suite);
    }
    m_listener.emplace([this](const std::string& text) { Hear(text); });
    // A handler the module installed itself stays: it was asked to hear the failures.
    if (NErrorHandler::Get() == NErrorHandler::GetDefault())
        m_previous = NErrorHandler::Set(this);
}

ModuleFailureReport::~ModuleFailureReport()
{
    --t_depth;
    if (m_previous)
        NErrorHandler::Set(m_previous);
    m_listener.reset();
    if (m_suite && m_basic->ReleaseSuite)
        m_basic->ReleaseSuite(kTvrkFailureReportSuite, kTvrkFailureReportSuiteVersion);
}

void ModuleFailureReport::OnException()
{
    Tell("unknown exception");
}

void ModuleFailureReport::OnException(const NException& e)
{
    Tell(e.GetDisplayText());
}

void ModuleFailureReport::OnException(const std::exception& e)
{
    // The same text a boundary gives the failure.
    if (const auto* poco = dynamic_cast<const Poco::Exception*>(&e))
        Tell(poco->displayText());
    else if (dynamic_cast<const std::bad_alloc*>(&e))
        Tell("out of memory");
    else
        Tell(e.what());
}

void ModuleFailureReport::Hear(const std::string& text)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_lastHeard = text;
    if (!m_suite || !m_suite->Report || m_suite->Report(text.c_str()) != 0)
        std::cerr << "tvrk: " << text << std::endl;
}

// A failure caught at a boundary is heard with its place first and then handed to the
// handler: it was told. One handed to the handler directly is told here.
void ModuleFailureReport::Tell(const std::string& reason)
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        const bool heard =
            m_lastHeard.size() >= reason.size() &&
            m_lastHeard.compare(m_lastHeard.size() - reason.size(), reason.size(), reason) == 0;
        m_lastHeard.clear();
        if (heard)
            return;
    }
    tvrk::LogBoundaryReason(reason);
}
