#pragma once
// What the file-browser and URL launchers share: the desktop's opener started with
// one argument, looked up only in absolute folders of a search path.

#include <string>

namespace process::detail {

enum class OpenerStart {
    Started,
    NotFound,
    Failed,
};

// Starts xdg-open, found in the absolute folders of searchPath, with argument as its
// one argument.
OpenerStart StartOpener(const std::string& argument, const std::string& searchPath);

// A launcher's own result (an enum with Started, NotFound and Failed) for a start.
template <typename Result> Result ResultOf(OpenerStart start)
{
    switch (start) {
    case OpenerStart::Started:
        return Result::Started;
    case OpenerStart::NotFound:
        return Result::NotFound;
    case OpenerStart::Failed:
        break;
    }
    return Result::Failed;
}

// path made absolute against the working folder ("" and "." give the folder itself);
// path unchanged when it is absolute or the working folder cannot be read.
std::string AbsolutePath(const std::string& path);

} // namespace process::detail
