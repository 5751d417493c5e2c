// Entry points that plug-in modules export (C linkage, default visibility).
#pragma once

#include "platform/psapi/PSRecords.h"
#include "platform/psapi/PSTypes.h"

#define TVRK_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// Automation plug-ins: caller and selector texts, the message record
// (SPMessageData first). Returns 0 or a four-character result code.
using AutoPluginMainProc = SPErr (*)(const char* caller, const char* selector, void* message);

// Filter, import and file-format plug-ins: the 16-bit selector, the kind's
// parameter block (FilterRecord for filters; AboutRecord for selector 0), the
// plug-in's data slot and its 16-bit result.
using PluginMainProc = void (*)(int16_t selector, void* parameterBlock, intptr_t* data, int16_t* result);

// Dialog procedure of the host-style modal dialogs: dialog, message and two
// message parameters; returns nonzero when the message was handled.
using GenericProcPtr = intptr_t (*)(void* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

constexpr const char* kAutoPluginMainName = "AutoPluginMain";
constexpr const char* kPluginMainName = "PluginMain";
constexpr const char* kGenericProcName = "GenericProc";
