#include "platform/process/ProcessStart.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace process {

namespace {

bool IsExecutableFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string Absolute(const std::string& path)
{
    if (!path.empty() && path.front() == '/')
        return path;
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd)
        return path;
    std::string result(cwd);
    std::free(cwd);
    if (result.empty() || result.back() != '/')
        result += '/';
    result += path;
    return result;
}

} // namespace

std::string ProcessStart::FindExecutable(const std::string& name, const std::string& searchPath)
{
    if (name.empty())
        return {};
    if (name.find('/') != std::string::npos)
        return IsExecutableFile(name) ? Absolute(name) : std::string();

    std::string::size_type begin = 0;
    for (;;) {
        const std::string::size_type end = searchPath.find(':', begin);
        const std::string folder =
            searchPath.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        // An empty part names the current folder.
        const std::string candidate = folder.empty() ? "./" + name : folder + '/' + name;
        if (IsExecutableFile(candidate))
            return Absolute(candidate);
        if (end == std::string::npos)
            return {};
        begin = end + 1;
    }
}

std::string ProcessStart::FindExecutable(const std::string& name)
{
    const char* path = std::getenv("PATH");
    return FindExecutable(name, path ? std::string(path) : std::string("/usr/local/bin:/usr/bin:/bin"));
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

    int status_pipe[2];
    if (::pipe2(status_pipe, O_CLOEXEC) != 0)
        return false;

    // Two forks: the middle child ends at once and is reaped here, so the program
    // becomes a child of init and never lingers as our zombie.
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(status_pipe[0]);
        ::close(status_pipe[1]);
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
            ::execv(argv[0], argv.data());
            const int err = errno; // reported through the pipe, which exec would have closed
            (void)!::write(status_pipe[1], &err, sizeof err);
            ::_exit(127);
        }
        ::_exit(0);
    }

    ::close(status_pipe[1]);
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
