// The separation engine face: a thin C shell over a SeparationEngine, which the
// recipe engine's provider library (found beside this library) supplies.

#include "platform/colorengine/Chromux.h"

#include "platform/colorengine/EngineLog.h"
#include "platform/colorengine/ProviderLoader.h"
#include "platform/colorengine/ProviderSeparation.h"

#include <memory>
#include <string>

using tvrk::colorengine::EngineLog;

// The object behind the opaque handle. MakeEngine hands one out only once m_engine is set, so the
// calls below test the handle for null but use m_engine without a test.
struct jovChromuxRec
{
    std::unique_ptr<tvrk::colorengine::SeparationEngine> m_engine;
    std::string m_baseConfig;
    std::string m_extraParams;
    int m_flags = 0;
};

namespace {

constexpr const char* kLibrary = "Chromux";

// Builds the record inside a unique_ptr, so an early return or an exception destroys whatever
// exists by then. Failures are logged and answered with null, and exceptions stop here because the
// callers are C functions.
jovChromux MakeEngine(const char* baseConfig, const char* extraParams)
{
    try {
        EngineLog::Clear();
        if (!baseConfig || !*baseConfig) {
            EngineLog::Fail(kLibrary, "the base configuration is empty");
            return nullptr;
        }
        // Filled in by whichever of the two provider calls fails, then passed on to the log.
        std::string reason;
        const ChromuxProvider* provider = tvrk::colorengine::ProviderLoader::Installed(reason);
        if (provider == nullptr) {
            EngineLog::Fail(kLibrary, reason);
            return nullptr;
        }
        auto engine = std::make_unique<jovChromuxRec>();
        engine->m_baseConfig = baseConfig;
        engine->m_extraParams = extraParams ? extraParams : "";
        // extraParams goes on as given, null included, since the provider's create entry takes
        // null to mean none.
        engine->m_engine =
            tvrk::colorengine::ProviderSeparation::Create(*provider, baseConfig, extraParams, reason);
        if (!engine->m_engine) {
            EngineLog::Fail(kLibrary,
                            "cannot use the base configuration \"" + engine->m_baseConfig + "\": " + reason);
            return nullptr;
        }
        // Ownership leaves the unique_ptr here; from now on jov_EndChromux has to free the record.
        return engine.release();
    } catch (const std::exception& e) {
        EngineLog::Fail(kLibrary, std::string("cannot start the engine: ") + e.what());
    } catch (...) { // told to the engine's log below
        EngineLog::Fail(kLibrary, "cannot start the engine");
    }
    return nullptr;
}

} // namespace

extern "C" {

CHROMUX_API jovChromux jov_InitChromux(void)
{
    // Without arguments there is no configuration to separate by.
    return MakeEngine(nullptr, nullptr);
}

CHROMUX_API jovChromux jov_InitChromuxWithConfig(const char* baseConfig, const char* extraParams)
{
    return MakeEngine(baseConfig, extraParams);
}

CHROMUX_API int jov_SetFlags(jovChromux engine, int flags)
{
    if (!engine)
        return kJovChromuxErr;
    engine->m_flags = flags;
    return kJovChromuxNoErr;
}

CHROMUX_API int16_t jov_GetChannels(jovChromux engine)
{
    return engine ? static_cast<int16_t>(engine->m_engine->Channels()) : 0;
}

CHROMUX_API int jov_RGB2Multichannel(jovChromux engine, const uint16_t* input, uint16_t* output,
                                     int32_t count)
{
    // The count test has to come before the cast to size_t, which would turn -1 into a huge pixel
    // count.
    if (!engine || !input || !output || count <= 0)
        return kJovChromuxErr;
    try {
        engine->m_engine->Separate(input, output, static_cast<size_t>(count));
        return kJovChromuxNoErr;
    } catch (...) { // no exception leaves the C face: its code is the answer
        return kJovChromuxException;
    }
}

// Deleting the record also destroys the separation engine it owns, so the handle must not be in
// use on another thread.
CHROMUX_API void jov_EndChromux(jovChromux engine)
{
    delete engine;
}

CHROMUX_API const char* jov_GetLastError(void)
{
    return EngineLog::Last();
}

} // extern "C"
