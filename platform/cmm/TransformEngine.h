// What a transform does: either a direct conversion between colour spaces without
// profiles, or a chain of profiles linked by LittleCMS. LittleCMS transforms are
// made lazily for each pair of pixel layouts asked for and kept; an engine is
// immutable in its results and may be shared by several transform handles and threads.
#pragma once

#include "platform/cmm/PixelFormat.h"
#include "platform/cmm/ProfileData.h"

#include <memory>
#include <mutex>
#include <vector>

namespace jovcmm {

class TransformEngine
{
public:
    static std::shared_ptr<const TransformEngine> MakeDirect();
    // Null when LittleCMS cannot link the chain or an end has no pixel format.
    static std::shared_ptr<const TransformEngine>
    MakeProfile(std::vector<std::shared_ptr<const ProfileData>> chain, const std::vector<int>& intents,
                int flags);
    ~TransformEngine();
    TransformEngine(const TransformEngine&) = delete;
    TransformEngine& operator=(const TransformEngine&) = delete;

    // count pixels from one format to the other; a status. Source and destination
    // may be the same buffer. hostStored selects the host's stored form of format 40.
    int Convert(const void* source, int sourceFormat, void* destination, int destinationFormat, int count,
                const void* gamutColor, bool hostStored) const;

    // A direct conversion of the encodings alone, as jovCMM_ConvertPS and
    // jovCMM_ConvertLab2Lab use it.
    static int ConvertDirect(const void* source, int sourceFormat, void* destination, int destinationFormat,
                             int count, bool hostStored);

private:
    TransformEngine() = default;
    void* Link(uint32_t inType, uint32_t outType, bool gamut) const;

    struct Built
    {
        uint32_t inType;
        uint32_t outType;
        bool gamut;
        void* transform; // cmsHTRANSFORM
    };

    bool m_direct = true;
    Space m_in;
    Space m_out;
    std::vector<std::shared_ptr<const ProfileData>> m_chain; // keeps the profiles alive
    std::vector<void*> m_lcmsProfiles;                       // the chain as LittleCMS links it
    std::vector<unsigned> m_lcmsIntents;
    std::vector<int> m_bpc;
    std::vector<double> m_adaptation;
    unsigned m_lcmsFlags = 0;
    bool m_gamutCheck = false;
    void* m_gamutContext = nullptr; // cmsContext carrying the alarm codes

    mutable std::mutex m_mutex;
    mutable std::vector<Built> m_built;
    mutable std::mutex m_gamutMutex;
};

} // namespace jovcmm
