// The conversion of a ramp's stops through the host's library colours: the host is asked
// for the named colour at every stop and answers with a colour of its own, or leaves the
// stop to the profile conversion.
#include <algorithm>
#include <cstring>
#include <vector>

#include "libs/color/ColorErrors.h"
#include "libs/color/HostCallback.h"
#include "libs/color/NGradient.h"
#include "libs/utilities/Boundary.h"

namespace {

// The host's number for the space of the colour in the request; a space without its own number is
// sent as 6.
int32_t RequestModeOf(int32_t space)
{
    switch (space) {
    case kSpaceRGB:
        return 3;
    case kSpaceCMYK:
        return 4;
    case kSpaceLab:
        return 5;
    default:
        return 6;
    }
}

} // namespace

// First converts the whole ramp through the target profile, then lets the host replace single
// stops. A negative host answer ends the call and is returned as the status, a positive one keeps
// the profile's result for that stop, and zero means the block holds a colour.
int NGradient::ConvertThroughHost(const NString& name, int32_t requestedFormat, const NString& profilePath,
                                  HostCallback callback, void* user, int32_t space, int32_t options)
{
    colorcmm::OwnedProfile source;
    try {
        if (callback == nullptr)
            return kColorErrNoHostCallback;
        const int32_t count = ChannelCountOfSpace(m_space);
        const int32_t format = FormatOfSpace(m_space, 32);
        // Each request carries the stop as floats, so a space without a channel count or a 32-bit
        // format cannot be put to the host.
        if (count <= 0 || format == 0)
            return kColorErrFormat;
        source.Reset(ResolvedProfile());
        if (!source)
            return kColorErrNoProfile;
        char path[4096] = {};
        if (int status =
                colorcmm::GetProfileInformation(source.Get(), colorcmm::kInfoPath, path, sizeof path))
            return status;

        // Everything from here works on copies: a failure leaves the gradient as it was.
        NGradient asked(*this);
        // Stop indices are divided by 255 below to give the position, which needs a ramp of 256
        // levels.
        if (asked.m_levels != 256)
            asked.SetLevels(256);
        // Option bit 0 has the host asked more densely: stops are set at the 127 odd levels from 1
        // to 253, each with the colour the ramp already shows there.
        if ((options & 1) != 0)
            for (uint32_t level = 1; level <= 253; level += 2)
                asked.SetColorAt(level, asked.GetColorAt(level), space);

        NProfile target(NPath(profilePath), 0, nullptr);
        // The profile conversion runs before any question, so stops the host leaves alone already
        // have their final colour.
        NGradient converted(asked);
        if (int status = converted.ConvertThroughProfiles(&target, 1, space, nullptr))
            return status;
        int intent = 0;
        int flags = 0;
        colorcmm::DefaultColorSettings(source.Get(), target.GetHandle(false), &intent, &flags);

        const std::string nameBytes = name.GetBytesWithBOM(NString::kEncodingUTF8);
        const uint32_t components = static_cast<uint32_t>(std::min(count, 64));
        HostLibraryColorRequest block;
        // The loop walks the unconverted copy and writes to the other one, so the host sees source
        // colours and setting stops cannot disturb the iteration.
        for (const NColorIndexed& stop : asked.m_stops) {
            // Cleared for every stop, so no answer from the previous one remains; the zeros also
            // end the name, which is copied to at most one byte less than its field.
            std::memset(&block, 0, sizeof block);
            std::memcpy(block.m_name, nameBytes.data(), std::min(nameBytes.size(), sizeof block.m_name - 1));
            block.m_requestMode = RequestModeOf(m_space);
            stop.GetFloatValues(components, block.m_components);
            // The position runs against the index: level 0 gives 1, level 51 gives 0.8 and level
            // 255 gives 0.
            block.m_position = static_cast<float>(1.0 - stop.GetIndex() / 255.0);
            const int answer = callback(kHostCodeLibraryColor, &block, user);
            if (answer < 0)
                return answer;
            if (answer > 0)
                continue;
            const int32_t answered = block.m_reply.GetColorType(requestedFormat);
            const uint32_t level = static_cast<uint32_t>(stop.GetIndex());
            // An answer in the requested format is taken as a colour of the target profile and set
            // without conversion. This is tested first, so it also decides when both formats are
            // equal.
            if (answered == requestedFormat) {
                const int32_t answerSpace = SpaceOfFormat(requestedFormat);
                const uint32_t answerCount =
                    static_cast<uint32_t>(std::clamp(ChannelCountOfSpace(answerSpace), 0, 16));
                converted.SetColorAt(level, NColor(target.GetHandle(false), answerCount, block.m_answer),
                                     space);
            } else if (answered == format) {
                // An answer in the ramp's own format is still a source colour and goes through the
                // target profile with the intent and flags chosen above.
                NColor color(source.Get(), static_cast<uint32_t>(count), block.m_answer);
                const ProfileHandle chain[1] = {target.GetHandle(false)};
                color.ConvertThroughProfiles(chain, &intent, 1, flags, space, nullptr);
                converted.SetColorAt(level, color, space);
            } else {
                return kColorErrFormat;
            }
        }
        // Reached only when no stop has failed; until here the gradient itself has not been
        // written to.
        CopyXML(converted);
        CopyFrom(converted);
        return 0;
    } catch (...) {
        return tvrk::StatusOfFailure(std::current_exception(), __func__, -1);
    }
}
