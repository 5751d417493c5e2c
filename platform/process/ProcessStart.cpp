#include "platform/process/ProcessStart.h"

#include "platform/process/DesktopOpener.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace process {

namespace {

// Where the started program's status pipe sits between fork and exec.
constexpr int kStatusFd = 3;

bool IsExecutableFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string ProcessStart::FindExecutable(const std::string& name, const std::string& searchPath)
{
    if (name.empty())
        return {};
    if (name.find('/') != std::string::npos)
        return IsExecutableFile(name) ? detail::AbsolutePath(name) : std::string();

    std::string::size_type begin = 0;
    for (;;) {
        const std::string::size_type end = searchPath.find(':', begin);
        const std::string folder =
            searchPath.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        // An empty part names the current folder.
        const std::string candidate = folder.empty() ? "./" + name : folder + '/' + name;
        if (IsExecutableFile(candidate))
            return detail::AbsolutePath(candidate);
        if (end == std::string::npos)
            return {};
        begin = end + 1;
    }
}

std::string ProcessStart::FindExecutable(const std::string& name)
{
    return FindExecutable(name, SearchPath());
}

std::string ProcessStart::SearchPath()
{
    const char* path = std::getenv("PATH");
    return path ? std::string(path) : std::string("/usr/local/bin:/usr/bin:/bin");
}

std::string ProcessStart::AbsoluteSearchPath(const std::string& searchPath)
{
    std::string kept;
    std::string::size_type begin = 0;
    while (begin <= searchPath.size()) {
        std::string::size_type end = searchPath.find(':', begin);
        if (end == std::string::npos)
            end = searchPath.size();
        if (end > begin && searchPath[begin] == '/') {
            if (!kept.empty())
                kept += ':';
            kept.append(searchPath, begin, end - begin);
        }
        begin = end + 1;
    }
    return kept;
}

bool ProcessStart::StartDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    if (program.empty())
        return false;
    // Everything the children need is made before the fork: between fork and exec
    // a child of a threaded process may only make async-signal-safe calls.
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    // The program inherits nothing of ours: its standard streams are /dev/null, every
    // other descriptor is closed, no signal is blocked and every disposition is the
    // default. The null device is opened above the standard numbers, so that it can
    // be copied onto each of them.
    const int nullDevice = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nullDevice < 0)
        return false;
    const int null =
        nullDevice > kStatusFd ? nullDevice : ::fcntl(nullDevice, F_DUPFD_CLOEXEC, kStatusFd + 1);
    if (null != nullDevice)
        ::close(nullDevice);
    if (null < 0)
        return false;
    sigset_t noSignals;
    sigemptyset(&noSignals);
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    struct rlimit files = {};
    const rlim_t lastFd = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                              ? files.rlim_cur
                              : rlim_t(1) << 20;

    int status_pipe[2];
    if (::pipe2(status_pipe, O_CLOEXEC) != 0) {
        ::close(null);
        return false;
    }

    // Two forks: the middle child ends at once and is reaped here, so the program
    // becomes a child of init and never lingers as our zombie.
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(status_pipe[0]);
        ::close(status_pipe[1]);
        ::close(null);
        return false;
    }
    if (middle == 0) {
        ::close(status_pipe[0]);
        const pid_t grandchild = ::fork();
        if (grandchild < 0) {
            const int err = errno;
            (void)!::write(status_pipe[1], &err, sizeof err);
            ::_exit(1);
        }
        if (grandchild == 0) {
            ::setsid();
            const auto fail = [&](int statusFd) {
                const int err = errno; // reported through the pipe, which exec would have closed
                (void)!::write(statusFd, &err, sizeof err);
                ::_exit(127);
            };
            // The status pipe moves to a known number (still close-on-exec) so that
            // everything above it can be closed in one call.
            if (status_pipe[1] != kStatusFd && ::dup3(status_pipe[1], kStatusFd, O_CLOEXEC) < 0)
                fail(status_pipe[1]);
            for (int fd = 0; fd < 3; ++fd)
                if (::dup2(null, fd) < 0)
                    fail(kStatusFd);
            if (::close_range(kStatusFd + 1, ~0U, 0) != 0)
                for (rlim_t fd = kStatusFd + 1; fd < lastFd; ++fd)
                    ::close(int(fd));
            for (int sig = 1; sig < NSIG; ++sig)
                ::sigaction(sig, &defaultAction,
                            nullptr); // fails harmlessly for KILL, STOP and reserved ones
            if (::sigprocmask(SIG_SETMASK, &noSignals, nullptr) != 0)
                fail(kStatusFd);
            ::execv(argv[0], argv.data());
            fail(kStatusFd);
        }
        ::_exit(0);
    }

    ::close(status_pipe[1]);
    ::close(null);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe reaches end of file when exec succeeded (close-on-exec) or an error code arrives.
    int err = 0;
    ssize_t got;
    do
        got = ::read(status_pipe[0], &err, sizeof err);
    while (got < 0 && errno == EINTR);
    ::close(status_pipe[0]);
    return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace process
