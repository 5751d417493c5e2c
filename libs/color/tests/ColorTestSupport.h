// Shared by the colour tests: private profile folders for the process, a check that
// every test gives back the colour-management handles it took, and an error handler
// that records what it is handed.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "libs/color/ColorCMM.h"
#include "libs/color/NInkLevels.h"
#include "libs/utilities/NErrorHandler.h"
#include "libs/utilities/NXML.h"

namespace colortest {

// $TVRK_ICC_PATH (returned here) and $XDG_DATA_HOME point into a temporary folder made
// before the first test touches the library.
const std::string& IccFolder();
const std::string& TempRoot();

// The ICC bytes of a profile the library opens by this name.
std::vector<unsigned char> ProfileBytes(const char* name);
// The bytes of an sRGB profile with its own description, so its own checksum: a
// profile that no folder holds and the library does not build in.
std::vector<unsigned char> CustomProfileBytes(const char* description);
void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes);

// XML from text (the test fails when it does not parse), and back.
NXML Parse(const std::string& text);
std::string Text(const NXML& xml);
// Information item 10 of a profile: its file path or built-in alias.
std::string PathOf(ProfileHandle profile);

// Ink levels of ("ID", "Level") entries, and the entries of a record back.
NInkLevels Levels(std::initializer_list<std::pair<const char*, const char*>> entries);
std::vector<std::pair<std::string, std::string>> Entries(const NInkLevels& levels);

// Records the messages of the exceptions handed to the error handler while it lives.
class CapturingHandler : public NErrorHandler
{
public:
    CapturingHandler();
    ~CapturingHandler() override;
    void OnException(const NException& e) override;
    std::vector<std::string> messages;

private:
    NErrorHandler* m_previous;
};

// Fails a test that ends with more or fewer live profiles or transforms than it
// started with. The library keeps references of its own (profile cache, built-ins),
// so they are warmed before counting; a test that opens further profiles warms them
// with Warm() before its work.
class CMMBalanced : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens and closes a profile by file or alias, then counts again.
    void Warm(const std::string& pathOrAlias);

private:
    bool m_counting = false;
    int m_profiles = 0;
    int m_transforms = 0;
};

} // namespace colortest
