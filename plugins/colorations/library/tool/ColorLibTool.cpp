// tvrk-colorlib: colour libraries without a window.
#include "plugins/colorations/library/VDBLibraryInfo.h"

#include <cstdio>
#include <string>

// Passes the arguments after the program name to RunColorLibCommand, prints its two texts and
// returns its status.
int main(int argc, char** argv)
{
    std::string out, err;
    const int status = RunColorLibCommand(argc - 1, argv + 1, out, err);
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    return status;
}
