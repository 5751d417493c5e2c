#pragma once
// Finds the separation engine's provider library (ChromuxProvider.h) in a folder and
// hands out its table. Only the folder of the library that carries this code is
// searched by default (never the environment, the current folder or a search path), so
// the engine that separates is the one installed beside the face.

#include "platform/colorengine/ChromuxProvider.h"

#include <string>

namespace tvrk::colorengine {

class ProviderLoader
{
public:
    // The provider in `folder`; null with the reason when it is missing, cannot be
    // loaded, lacks the entry or hands out a table of another version or size. A loaded
    // library stays loaded for the life of the process.
    static const ChromuxProvider* Load(const std::string& folder, std::string& reason);
    // The provider beside the library that carries this code, looked for once per
    // process; later calls give the same answer and reason.
    static const ChromuxProvider* Installed(std::string& reason);
    // The folder of the library (or program) that carries this code; empty when unknown.
    static std::string OwnFolder();
};

} // namespace tvrk::colorengine
