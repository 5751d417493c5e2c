// tvrk: the suite's host on the command line.
#include "platform/host/tvrk/TvrkApp.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return tvrk::host::cli::RunTvrk(args, std::cout, std::cerr, true);
}
