/*
 * Renders text to an image through libvips and manages the application fonts it may use. A font
 * file passes a regular-file check and joins the fontconfig configuration, then a list guarded by
 * a mutex; rendering takes the newest entry of that list, so fonts must be added before the text
 * that needs them. Apart from this, a private copy of the font that fontconfig matches for Arial
 * is kept in the user's cache folder, made on first request and reused afterwards.
 */
#include "platform/vips/JovVImage.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/UserFolders.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <vector>

// Carries no font state: jovText ignores the handle it is given, and the added fonts live in the
// process-wide list instead.
struct JovFontMap
{
    int unused = 0;
};

namespace {

// The font files added to the configuration, newest last: libvips renders through its own
// font map, so each rendering hands it the file as well.
std::mutex g_fontsMutex;
// Built on first use. Callers hold g_fontsMutex while they touch the list, because the static
// guards only its construction, not its contents.
std::vector<std::string>& AddedFonts()
{
    static std::vector<std::string> fonts;
    return fonts;
}

bool IsRegularFile(const char* path)
{
    struct stat info
    {
    };
    // stat follows symbolic links, so a link to a regular file passes, while a folder, a device or
    // a missing path does not.
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// The per-user cache folder of the suite, made 0700 when missing; empty when it is not a
// folder of this user's own.
std::string CacheFolder()
{
    const std::string base = tvrk::base::UserFolderPath(tvrk::base::UserFolder::kCache);
    if (base.empty())
        return {};
    // The result is not checked, since the folder usually exists; if it could not be made, the
    // mkdir below it fails as well.
    mkdir(base.c_str(), 0700);
    const std::string folder = base + "/tvrk";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info
    {
    };
    // lstat looks at the entry itself, so a symbolic link is refused even when it leads to a
    // folder. This matters after EEXIST, when the name may belong to a file, a link or another
    // user's folder.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return {};
    return folder;
}

std::string ResolvedArial()
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Arial"));
    if (pattern == nullptr)
        return {};
    // Both substitution steps must run before FcFontMatch, which expects a pattern completed by
    // the configuration's rules and defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The match is the nearest font available, so without Arial installed the path can be that of
    // a substitute.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string path;
    FcChar8* file = nullptr;
    // The file string belongs to the match pattern and is copied into path before the pattern is
    // destroyed.
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr)
        path = reinterpret_cast<const char*>(file);
    if (match != nullptr)
        FcPatternDestroy(match);
    return path;
}

// Copies from to target through an atomic save: false when any step fails (nothing is
// left under either name but a complete copy, readable by this user alone).
bool CopyInto(const std::string& from, const std::string& target)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    bool ok = true;
    try {
        tvrk::base::AtomicFile::WriteWith(target, [in](const std::string& scratch) {
            // Without O_CREAT the open relies on the scratch file already existing when the
            // callback runs.
            const int out = open(scratch.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (out < 0) {
                // errno is saved first because building the message string may change it.
                const int error = errno;
                throw std::system_error(error, std::generic_category(), "cannot open " + scratch);
            }
            fchmod(out, 0600);
            bool copied = true;
            char buffer[65536];
            while (copied) {
                const ssize_t got = read(in, buffer, sizeof buffer);
                if (got == 0)
                    break;
                // A read error (-1) and a short write both end the loop as failures; only a read
                // of 0 ends it as a complete copy.
                copied = got > 0 && write(out, buffer, size_t(got)) == got;
            }
            // close comes first in the expression so that the descriptor is released after a
            // failed copy too, and its own error counts as a failure.
            copied = close(out) == 0 && copied;
            if (!copied)
                throw std::system_error(EIO, std::generic_category(), "cannot copy into " + scratch);
        });
    } catch (...) {
        ok = false;
    }
    close(in);
    return ok;
}

} // namespace

extern "C" JovFontMap* jov_text_newfmap(void)
{
    // An allocation failure gives null, as no exception may cross the C interface.
    return new (std::nothrow) JovFontMap;
}

extern "C" void jov_text_deletefmap(JovFontMap** map)
{
    if (map == nullptr)
        return;
    // Deleting null does nothing, and the caller's pointer is reset afterwards, so a second call
    // with the same variable is harmless.
    delete *map;
    *map = nullptr;
}

extern "C" void* jov_text_fcConfigGetCurrent(void)
{
    return FcConfigGetCurrent();
}

extern "C" int jov_text_addfontfile(void* configuration, const char* path)
{
    if (configuration == nullptr || path == nullptr || !IsRegularFile(path))
        return -1;
    if (!FcConfigAppFontAddFile(static_cast<FcConfig*>(configuration),
                                reinterpret_cast<const FcChar8*>(path)))
        return -1;
    const std::lock_guard<std::mutex> lock(g_fontsMutex);
    // Recorded only once fontconfig has accepted the file. A file added twice is listed twice, and
    // the last one added is the one jovText uses.
    AddedFonts().push_back(path);
    return 0;
}

extern "C" void jov_text_fcConfigFontClear(void* configuration)
{
    if (configuration != nullptr)
        FcConfigAppFontClear(static_cast<FcConfig*>(configuration));
    // The list is emptied even for a null configuration, so later renderings are given no font
    // file.
    const std::lock_guard<std::mutex> lock(g_fontsMutex);
    AddedFonts().clear();
}

extern "C" int jov_text_fontfile(char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return -50;
    const std::string folder = CacheFolder();
    if (folder.empty())
        return -1;
    const std::string target = folder + "/Corvana.ttf";
    // The terminating null needs a place too: a path of 20 characters requires a size of at least
    // 21.
    if (target.size() >= size)
        return -50;
    struct stat info
    {
    };
    // An existing copy is reused without comparing it with the current match. lstat makes a
    // symbolic link under this name fail the regular-file test below.
    if (lstat(target.c_str(), &info) != 0) {
        const std::string source = ResolvedArial();
        if (source.empty())
            return -1;
        if (!CopyInto(source, target))
            return -36;
    } else if (!S_ISREG(info.st_mode) || info.st_uid != getuid()) {
        return -1;
    }
    std::memcpy(buffer, target.c_str(), target.size() + 1);
    return 0;
}

int jovText(JovVImage& result, const char* text, const char* font, int width, int align, int xres, int yres,
            JovFontMap*)
{
    if (text == nullptr || font == nullptr || xres < 1 || xres > 10000 || yres < 1 || yres > 10000)
        return -50;
    try {
        // Only xres sets the rendering resolution; yres reaches just the resolution recorded in
        // the image.
        vips::VOption* options = vips::VImage::option()->set("font", font)->set("dpi", xres);
        if (width > 0)
            options->set("width", width);
        options->set("align", align == 1 ? VIPS_ALIGN_CENTRE : align == 2 ? VIPS_ALIGN_HIGH : VIPS_ALIGN_LOW);
        {
            // Held while the newest entry is read, since another thread may add to the list or
            // clear it.
            const std::lock_guard<std::mutex> lock(g_fontsMutex);
            if (!AddedFonts().empty())
                options->set("fontfile", AddedFonts().back().c_str());
        }
        vips::VImage image = vips::VImage::text(text, options);
        // libvips records pixels per millimetre, so 300 pixels per inch becomes 300 / 25.4, about
        // 11.81. The copy gives a new image with its own resolution fields.
        image = image.copy(vips::VImage::option()->set("xres", xres / 25.4)->set("yres", yres / 25.4));
        // Assigned last, so a failed rendering leaves the caller's image as it was.
        result = JovVImage(image);
        return 0;
    } catch (const vips::VError&) {
        vips_error_clear();
        return -1;
    }
}
