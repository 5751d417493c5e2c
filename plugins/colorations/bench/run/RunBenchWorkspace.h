#pragma once
// The generated document of the colorations run's benchmarks (4096 x 4096 RGB, nine spot
// channels, 50 embedded colorations, a selection rectangle) and the run's own
// configuration, home and temporary folders, made once for the program and removed at its
// end; and the colorations text of the document.
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "plugins/colorations/core/SelectionRectangle.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace colorationsbench {

namespace fs = std::filesystem;

constexpr int32_t kSide = 4096;
constexpr int kSpots = 9;
constexpr int kColorations = 50;

inline std::string ColorationsText(const char* prefix)
{
    std::ostringstream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Rodovarerov>\n";
    for (int c = 0; c < kColorations; ++c) {
        text << "  <Coloration Name=\"" << prefix << ' ' << c << "\" Location=\"Embeded\">\n";
        for (int s = 0; s < kSpots; ++s)
            text << "    <ColorationItem ChannelName=\"Tinta " << s << "\" ChannelNo=\"" << 3 + s
                 << "\" Method=\"Multiply\"><Gradient MaxIndex=\"255\" Space=\"RGB\" UseProfile=\"N\">"
                 << (c * 37 + s * 11) % 256 << ',' << (c * 13 + s * 29) % 256 << ',' << (c * 7 + s * 53) % 256
                 << "@0.00;255,255,255@255.00</Gradient></ColorationItem>\n";
        text << "  </Coloration>\n";
    }
    text << "</Rodovarerov>\n";
    return text.str();
}

// The generated document and the run's own configuration, home and temporary folders,
// made once for the program and removed at its end.
class Workspace
{
public:
    Workspace()
    {
        dir = fs::temp_directory_path() / ("tvrk-colorations-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        for (const char* sub : {"config", "home", "tmp"})
            fs::create_directories(dir / sub);
        fs::create_directory_symlink(TVRK_BUILD_DIR, dir / "build");
        std::ofstream(dir / "run.json")
            << "{\"format\": \"tvrk.descriptor\", \"version\": 1, \"keys\": []}\n";

        using tvrk::host::Document;
        tvrk::host::Host host;
        auto doc = std::make_unique<Document>(Document::kRGB, kSide, kSide, 8, 150.0);
        doc->SetTitle("design.psd");
        doc->MakeBackgroundLayer();
        for (int s = 0; s < kSpots; ++s)
            doc->AddChannel(
                "Tinta " + std::to_string(s), FourCC("Spot"),
                tvrk::host::DocColor{0, {uint16_t(s * 7000), uint16_t(60000 - s * 5000), 20000, 0}}, 100,
                255);
        std::vector<uint8_t> row(kSide);
        auto& channels = doc->MutableChannels();
        for (size_t c = 0; c < channels.size(); ++c)
            for (int32_t y = 0; y < kSide; ++y) {
                for (int32_t x = 0; x < kSide; ++x)
                    row[size_t(x)] = uint8_t((x * (c + 1) + y * 3) >> 4);
                channels[c].plane.WriteRow(y, 0, kSide, row.data());
            }
        const std::string text = ColorationsText("Colorido");
        doc->Resources().Add(FourCC("XCM "), std::vector<uint8_t>(text.begin(), text.end()));
        doc->Resources().Add(FourCC("cocf"), WriteSelectionRectangle(DefaultSelectionRectangle()));
        host.SaveDocument(host.AddDocument(std::move(doc)), (dir / "design.psd").string());
    }
    ~Workspace() { fs::remove_all(dir); }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // tvrk of the build without a display, with the workspace's folders; its exit status.
    int Tvrk(const std::string& args) const
    {
        const std::string line = "cd '" + dir.string() + "' && XDG_CONFIG_HOME='" +
                                 (dir / "config").string() + "' HOME='" + (dir / "home").string() +
                                 "' TMPDIR='" + (dir / "tmp").string() +
                                 "' ASAN_OPTIONS=detect_leaks=0 env -u DISPLAY build/bin/tvrk --plugins "
                                 "build/plugins " +
                                 args + " >/dev/null 2>stderr";
        const int raw = std::system(line.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // What the last run wrote to its standard error, for a failure's message.
    std::string Errors() const
    {
        std::ifstream in(dir / "stderr");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str().substr(0, 4000);
    }

    fs::path dir;
};

inline const Workspace& Shared()
{
    static const Workspace workspace;
    return workspace;
}

} // namespace colorationsbench
