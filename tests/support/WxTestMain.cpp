// main() for wxWidgets test executables: starts the toolkit once around all
// tests. Listing the tests (ctest's discovery) needs no display, so the toolkit
// is not started for it.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>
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
    // A display loaded by many test processes at once can refuse a connection for a
    // moment: a test that fails to start fails a whole CI run, so try again briefly.
    bool started = false;
    for (int attempt = 1; attempt <= 10 && !started; ++attempt) {
        int gtkArgc = argc;
        char** gtkArgv = argv;
        if (gtk_init_check(&gtkArgc, &gtkArgv)) {
            wxApp::SetInstance(new wxApp());
            started = wxEntryStart(argc, argv);
        }
        if (!started) {
            std::fprintf(stderr, "wxWidgets did not start (attempt %d of 10, DISPLAY=%s)\n", attempt,
                         std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(none)");
            usleep(300000);
        }
    }
    if (!started) {
        std::fprintf(stderr, "cannot start wxWidgets (is there a display?)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    const int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
