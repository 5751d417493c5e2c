#pragma once
// The shell of a file-format module: the exported PluginMain, which installs the
// module's toolkit objects for the call, and the selector dispatcher, which acquires
// the host suites, keeps the module's globals in the host's data handle, loads the
// module's XML dialog resource and calls the module's handler of the selector.
//
// The module provides GetFormatPluginTable. Errors travel as exceptions inside a call:
// an unsigned, a 32-bit or a 16-bit code sets the result to its low 16 bits, anything
// else 21069.
//
// The toolkit: one application object, XML-resource loader and translations object per
// module, made on the first call that finds the host's toolkit running with a display
// and installed for every call after (ShellToolkitScope), so that thousands of calls in
// one process build nothing twice. Without a display no window is made: dialogs are not
// available and alerts go to the standard error.

#include "framework/formatshell/FormatServices.h"

#include <cstdint>
#include <string>

struct SPPlugin;

struct FormatPluginTable
{
    // The module's dialog resource ("XRC" 16000) is registered under this name.
    const char* dialogResourceName;
    int32_t globalsSize;
    // Run once, when the globals are made.
    void (*initGlobals)(FormatShellGlobals*);
    // By selector (1 to 17); null handlers do nothing.
    void (*handlers[18])(FormatShellGlobals*);
};

// The handlers of a module's table by name: the four prepare selectors ask for no
// memory and OptionsStart checks the host procs unless a module sets its own; the
// others do nothing unless set.
struct FormatHandlers
{
    using Handler = void (*)(FormatShellGlobals*);
    Handler readPrepare = AskNoFormatMemory;
    Handler readStart = nullptr;
    Handler readContinue = nullptr;
    Handler readFinish = nullptr;
    Handler optionsPrepare = AskNoFormatMemory;
    Handler optionsStart = CheckFormatOptions;
    Handler estimatePrepare = AskNoFormatMemory;
    Handler estimateStart = nullptr;
    Handler writePrepare = AskNoFormatMemory;
    Handler writeStart = nullptr;
    Handler writeFinish = nullptr;
};

constexpr FormatPluginTable MakeFormatPluginTable(const char* dialogResourceName, int32_t globalsSize,
                                                  void (*initGlobals)(FormatShellGlobals*),
                                                  const FormatHandlers& h)
{
    return {dialogResourceName,
            globalsSize,
            initGlobals,
            {nullptr, h.readPrepare, h.readStart, h.readContinue, h.readFinish, h.optionsPrepare,
             h.optionsStart, nullptr, nullptr, h.estimatePrepare, h.estimateStart, nullptr, nullptr,
             h.writePrepare, h.writeStart, nullptr, h.writeFinish, nullptr}};
}

// Defined by the module.
const FormatPluginTable& GetFormatPluginTable();

void DispatchFormatSelector(int16_t selector, FormatRecord* record, intptr_t* data, int16_t* result);

// Whether dialogs can be shown in this call.
bool FormatDialogsAvailable();
// The module's reference in the current call.
SPPlugin* FormatPluginRef();
// The information alert of the dialog manager, or a line on the standard error when no
// dialog can be shown.
void ShowFormatAlert(const std::string& text);
// Message number from the module's strings (entry 1), empty when it has none.
std::string FormatMessageText(int32_t number);
// The folder of a module's catalogues: the module path with "pkg" after its last '.'
// and the platform's separator, then "locale".
std::string FormatCatalogFolder(const std::string& modulePath);
