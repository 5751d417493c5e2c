// stork_make_examples FOLDER: writes the engraving examples (motif.psd, motif-sep.psd,
// motif-pub.psd)
// into FOLDER.
#include "plugins/storkgrt/tests/host/StorkExamples.h"

#include <cstdio>
#include <exception>
#include <string>

// The exit status is 2 for a wrong argument count, 1 when a writer throws a std::exception, and 0
// when all three calls return.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: stork_make_examples FOLDER\n");
        return 2;
    }
    // One try covers the three writers, so the first that throws keeps the later ones from
    // running.
    try {
        tvrk::stork::examples::WriteGreyMotif(std::string(argv[1]) + "/motif.psd");
        tvrk::stork::examples::WriteBitmapMotif(std::string(argv[1]) + "/motif-sep.psd");
        tvrk::stork::examples::WriteRgbMotif(std::string(argv[1]) + "/motif-pub.psd");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stork_make_examples: %s\n", e.what());
        return 1;
    }
    return 0;
}
