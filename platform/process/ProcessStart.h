#pragma once

#include <string>
#include <vector>

namespace process {

// Starts outside programs. A program is always started with an argument list,
// never through a shell, so no argument can change what is run.
class ProcessStart
{
public:
    // The absolute path of an executable file named `name` in the folders of
    // `searchPath` (a PATH value, folders separated by ':'; an empty part means
    // the current folder), or an empty text when there is none. A name that
    // holds a '/' is not searched: it is returned when it names an executable file.
    static std::string FindExecutable(const std::string& name, const std::string& searchPath);

    // The same over the process's PATH (SearchPath()).
    static std::string FindExecutable(const std::string& name);

    // The process's PATH, or "/usr/local/bin:/usr/bin:/bin" when it is unset.
    static std::string SearchPath();

    // The absolute folders of a PATH value, in their order. Empty and relative
    // entries are dropped: they name the working folder, where anyone who can write
    // there could plant a program under the name looked for.
    static std::string AbsoluteSearchPath(const std::string& searchPath);

    // Starts `program` (a path) with `arguments` (argv[1..]) detached from this
    // process: it is not waited for and leaves no child behind. The program leads a
    // session of its own and inherits nothing of this process but its environment
    // and working folder: its standard input, output and error are /dev/null, no
    // other descriptor is open, no signal is blocked and every signal has its default
    // disposition. True when the program could be handed to the system (exec
    // succeeded); whether it then succeeds is not known.
    static bool StartDetached(const std::string& program, const std::vector<std::string>& arguments);
};

} // namespace process
