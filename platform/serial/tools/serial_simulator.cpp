// serial_simulator [--delay MS] --reply TEXT... [--linger MS] [-- COMMAND ARGS...]
// An instrument on a pseudo-terminal for trying a serial driver without hardware. Each
// reply is sent, with CR LF, after MS milliseconds of silence (1000 unless given).
// Without a command it prints the device path on the first line of its output, plays
// the replies, keeps the line open for --linger milliseconds (2000) and exits 0. With a
// command it runs it (directly, no shell) with TVRK_SERIAL_PORTS=COM1=<device> added to
// its environment, plays the replies and exits with the command's status.

#include "platform/serial/SerialSimulator.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: serial_simulator [--delay ms] --reply text... [--linger ms] [-- command args...]\n");
    return 2;
}

bool ReadMilliseconds(const char* text, int32_t& value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < 0 || parsed > 600000)
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int32_t delay = 1000;
    int32_t linger = 2000;
    std::vector<std::string> replies;
    int command = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--") {
            command = i + 1;
            break;
        }
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        bool known = true;
        if (option == "--reply")
            replies.push_back(std::string(value) + "\r\n");
        else if (option == "--delay")
            known = ReadMilliseconds(value, delay);
        else if (option == "--linger")
            known = ReadMilliseconds(value, linger);
        else
            known = false;
        if (!known)
            return Usage();
    }
    if (replies.empty() || (command != 0 && command >= argc))
        return Usage();

    tvrk::serial::SerialSimulator instrument;
    if (!instrument.IsOpen()) {
        std::perror("serial_simulator: no pseudo-terminal");
        return 1;
    }
    if (command == 0) {
        std::printf("%s\n", instrument.SlavePath().c_str());
        std::fflush(stdout);
        for (const std::string& reply : replies)
            instrument.Send(reply, delay);
        instrument.WaitIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(linger));
        return 0;
    }

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, "TVRK_SERIAL_PORTS=", 18) != 0)
            environment.emplace_back(*entry);
    environment.push_back("TVRK_SERIAL_PORTS=COM1=" + instrument.SlavePath());
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    if (const int error =
            ::posix_spawnp(&child, argv[command], nullptr, nullptr, argv + command, envp.data());
        error != 0) {
        std::fprintf(stderr, "serial_simulator: cannot run %s: %s\n", argv[command], std::strerror(error));
        return 127;
    }
    for (const std::string& reply : replies)
        instrument.Send(reply, delay);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
