// The colour-engine transform functions: a C shell over CmxTransform.

#include "platform/colorengine/chromuxCMM.h"

#include "platform/base/Utf.h"
#include "platform/colorengine/CmxTransform.h"
#include "platform/colorengine/EngineLog.h"

#include <memory>
#include <string>

using tvrk::colorengine::CmxTransform;
using tvrk::colorengine::EngineLog;

// What the opaque C handle points to. It owns the transform, so deleting the record releases both.
struct cmxTransformRec
{
    std::unique_ptr<CmxTransform> m_transform;
};

namespace {

constexpr const char* kLibrary = "chromuxCMM";

// Runs make inside the try, so whatever it throws, including while a configuration file is read,
// becomes a null handle and a logged reason. Both create functions go through here.
template <class Make> cmxTransform Create(Make make)
{
    try {
        // Cleared before the attempt, so that a success does not leave the reason of an earlier
        // failure behind.
        EngineLog::Clear();
        auto rec = std::make_unique<cmxTransformRec>();
        rec->m_transform = make();
        // Ownership passes to the caller only once make has returned. If it throws, the unique_ptr
        // frees the record.
        return rec.release();
    } catch (const std::exception& e) {
        EngineLog::Fail(kLibrary, e.what());
    } catch (...) { // told to the engine's log below
        EngineLog::Fail(kLibrary, "cannot create the transform");
    }
    return nullptr;
}

// A null path becomes an empty string, because the conversion must not be given a null pointer.
std::string Utf8(const char16_t* text)
{
    return text ? tvrk::base::Utf::Utf16ToUtf8(text) : std::string();
}

} // namespace

extern "C" {

CHROMUXCMM_API cmxTransform cmxCreateTransform(const char* configurationPath, const char* variablesPath)
{
    // Load is called within the lambda, not before Create, so that its exceptions are caught
    // there. Null paths count as empty ones.
    return Create([&] {
        return CmxTransform::FromConfiguration(tvrk::colorengine::CmxConfiguration::Load(
            configurationPath ? configurationPath : "", variablesPath ? variablesPath : ""));
    });
}

CHROMUXCMM_API cmxTransform cmxCreateTransformW(const char16_t* sourceProfilePath,
                                                const char16_t* destinationProfilePath)
{
    return Create(
        [&] { return CmxTransform::FromProfiles(Utf8(sourceProfilePath), Utf8(destinationProfilePath)); });
}

CHROMUXCMM_API int cmxGetInBPC(cmxTransform t)
{
    return t ? t->m_transform->InBits() : 0;
}

CHROMUXCMM_API int cmxGetInChannels(cmxTransform t)
{
    return t ? t->m_transform->InChannels() : 0;
}

CHROMUXCMM_API int cmxGetOutBPC(cmxTransform t)
{
    return t ? t->m_transform->OutBits() : 0;
}

CHROMUXCMM_API int cmxGetOutChannels(cmxTransform t)
{
    return t ? t->m_transform->OutChannels() : 0;
}

CHROMUXCMM_API int cmxConvertColors(cmxTransform t, const void* input, void* output, int32_t width,
                                    int32_t height, int32_t inStride, int32_t outStride)
{
    // Negative sizes are refused here as well, before the transform sees them. Strides are left to
    // Convert, whose false becomes the same code.
    if (!t || !input || !output || width <= 0 || height <= 0)
        return kCmxErr;
    try {
        return t->m_transform->Convert(input, output, width, height, inStride, outStride) ? kCmxNoErr
                                                                                          : kCmxErr;
    } catch (...) { // no exception leaves the C face: its code is the answer
        return kCmxException;
    }
}

CHROMUXCMM_API void cmxCloseTransform(cmxTransform* t)
{
    if (!t)
        return;
    // Deleting a null handle does nothing. Nulling the caller's variable makes a second close
    // through it harmless, but copies of the handle are left dangling.
    delete *t;
    *t = nullptr;
}

CHROMUXCMM_API const char* cmxGetLastError(void)
{
    return EngineLog::Last();
}

} // extern "C"
