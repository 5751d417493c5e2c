// main() for Qt test executables: one QApplication around all tests, on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// Qt keeps allocations for the life of the process.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0); // no display needed unless the caller chose one
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
