#pragma once
// Opening and saving documents through a file-format module. Open: the file is opened
// read-only as the data fork and the module runs ReadPrepare, ReadStart, ReadContinue
// and ReadFinish; the document takes the image the module described, the pixels it
// handed over and the image-resource block it left. Save: the module runs the options,
// estimate and write sequences on a temporary file beside the target, which replaces
// the target only when every selector answered 0, so a failed or cancelled save leaves
// a good file as it was. A sequence stops at its first non-zero result (its finish
// selector still runs, so the module frees what its start took).
//
// With needTranspose the module's rows are document columns: the host turns bands of
// 64 of them at a time, so neither side walks a column pixel by pixel.

#include "platform/host/HostError.h"
#include "platform/host/doc/Document.h"
#include "platform/host/modules/PluginModule.h"

#include <memory>
#include <string>

namespace tvrk::host {

class Host;

// A module's non-zero result. A result of 1 (the module told the user, or the user
// cancelled its dialog) is reported as -128, a cancel.
class FormatModuleError : public HostError
{
public:
    FormatModuleError(SPErr code, const std::string& message) : HostError(code, message) {}
};

class FormatCall
{
public:
    // Throws FormatModuleError for a module's refusal, std::system_error when the file
    // cannot be opened.
    static std::unique_ptr<Document> Read(Host& host, PluginModule& module, const std::string& path);
    // The document is not changed; the caller notes the new path.
    static void Write(Host& host, PluginModule& module, const Document& doc, const std::string& path);
};

} // namespace tvrk::host
