// Started by the detached-start tests: writes down what it received and inherited
// into the file named by its first argument (through a temporary name, so that the
// file appears complete).
//   arg <each further argument in hex>
//   fd <number> <target>       for each open descriptor
//   session <1 when it leads its own session, else 0>
//   SigBlk/SigIgn lines of /proc/self/status
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::string record;
    // The descriptors first: nothing of our own is open yet but the listing's.
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(fds)) {
            if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == ::dirfd(fds))
                continue;
            char target[4096];
            const std::string link = std::string("/proc/self/fd/") + entry->d_name;
            const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
            record +=
                std::string("fd ") + entry->d_name + ' ' + std::string(target, n > 0 ? size_t(n) : 0) + '\n';
        }
        ::closedir(fds);
    }
    for (int i = 2; i < argc; ++i) {
        record += "arg ";
        for (const char* p = argv[i]; *p; ++p) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(*p));
            record += hex;
        }
        record += '\n';
    }
    record += std::string("session ") + (::getsid(0) == ::getpid() ? "1" : "0") + '\n';
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigIgn:", 0) == 0)
            record += line + '\n';

    const std::string path = argv[1];
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary);
        out << record;
        if (!out.flush())
            return 1;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0 ? 0 : 1;
}
