// main() for wxWidgets test executables: starts the toolkit once around all
// tests. Listing the tests (ctest's discovery) needs no display, so the toolkit
// is not started for it.
#include <cstdio>
#include <gtest/gtest.h>
#include <wx/wx.h>

// GTK and fontconfig keep allocations for the life of the process.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start wxWidgets (is there a display?)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    const int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
