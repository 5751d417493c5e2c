/*
 * Forwards each progress call to the window, if there is one, and passes main texts and amounts on
 * to the host as well. The host suite is asked for on each use and may be absent. m_told remembers
 * that the host has something to end, which HideProgress, Stop and the destructor all do through
 * HostEnd.
 */
#include "framework/panes/HostProgressRelay.h"

#include "framework/host/docport/HostSuites.h"

#include <string>

namespace {

std::string FromPascal(const uint8_t* text)
{
    // The first byte is the length: 3, 'a', 'b', 'c' gives "abc". Null gives an empty string.
    return text ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string();
}

} // namespace

HostProgressRelay::HostProgressRelay(ProgressUI* window) : m_window(window) {}

HostProgressRelay::~HostProgressRelay()
{
    HostEnd();
}

void HostProgressRelay::HostStep(const char* text)
{
    if (const TvrkProgressSuite1* host = HostProgressSuite()) {
        host->SetStep(text);
        m_told = true;
    }
}

void HostProgressRelay::HostAmount(double done, double total)
{
    if (const TvrkProgressSuite1* host = HostProgressSuite()) {
        host->SetAmount(done, total);
        m_told = true;
    }
}

void HostProgressRelay::HostEnd()
{
    if (!m_told)
        return;
    // Cleared before End, so Stop followed by the destructor ends the display once. A later text
    // or amount sets it again.
    m_told = false;
    if (const TvrkProgressSuite1* host = HostProgressSuite())
        host->End();
}

void HostProgressRelay::SetProgressText(const uint8_t* text)
{
    if (m_window)
        m_window->SetProgressText(text);
    // The temporary string lives until HostStep returns, so the pointer is good for that call
    // only.
    HostStep(FromPascal(text).c_str());
}

void HostProgressRelay::SetProgressSubText(const uint8_t* text)
{
    if (m_window)
        m_window->SetProgressSubText(text);
}

void HostProgressRelay::ShowProgress()
{
    // The host hears nothing yet; its part begins with the first text or amount.
    if (m_window)
        m_window->ShowProgress();
}

void HostProgressRelay::HideProgress()
{
    if (m_window)
        m_window->HideProgress();
    HostEnd();
}

void HostProgressRelay::SetProgress(double done, double total)
{
    if (m_window)
        m_window->SetProgress(done, total);
    HostAmount(done, total);
}

void HostProgressRelay::Reset()
{
    // The host's display is not ended here, and m_told keeps its value.
    if (m_window)
        m_window->Reset();
}

void HostProgressRelay::Stop()
{
    if (m_window)
        m_window->Stop();
    HostEnd();
}

void HostProgressRelay::SetMessageText(const char* text)
{
    if (m_window)
        m_window->SetMessageText(text);
    HostStep(text);
}

void HostProgressRelay::SetDetailText(const char* text)
{
    if (m_window)
        m_window->SetDetailText(text);
}

void HostProgressRelay::UpdateProgress(double done, double total)
{
    if (m_window)
        m_window->UpdateProgress(done, total);
    HostAmount(done, total);
}

void HostProgressRelay::Refresh()
{
    if (m_window)
        m_window->Refresh();
}

bool HostProgressRelay::TestAbort()
{
    // Without a window the answer is false, so the command runs on.
    return m_window && m_window->TestAbort();
}
