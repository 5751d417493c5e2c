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

    // The same over the process's PATH.
    static std::string FindExecutable(const std::string& name);

    // Starts `program` (a path) with `arguments` (argv[1..]) detached from this
    // process: it is not waited for and leaves no child behind. True when the
    // program could be handed to the system; whether it then succeeds is not known.
    static bool StartDetached(const std::string& program, const std::vector<std::string>& arguments);
};

} // namespace process
