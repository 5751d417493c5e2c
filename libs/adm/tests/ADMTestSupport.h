// Shared fixture of the dialog-manager tests: the resource loader set up as a
// plug-in shell sets it up (the four custom handlers, then the standard ones),
// dialog resources given as text through the memory file system, and the
// toolkit's assertions collected instead of shown.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/debug.h>
#include <wx/string.h>

namespace admtest {

// Registers the handlers once per process.
void RegisterResourceHandlers();
// Places the text in the memory file system as "<name>.xrc" and loads
// "memory:<name>.xrc" into the process-wide loader (once per name).
bool LoadResourceText(const std::string& name, const std::string& xrc);

// Collects the toolkit's assertion reports of the running test.
class AssertionFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The conditions reported since the last call (or the start), emptied.
    std::vector<wxString> TakeAssertions();

private:
    wxAssertHandler_t m_previous = nullptr;
};

} // namespace admtest
