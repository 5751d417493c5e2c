#pragma once
// The callback through which a coloration asks its host, and the blocks of the two codes
// the colour records use: 100, the host's colour reply, and 103, the request for a
// library colour at one stop of a gradient. Both sides of the protocol are this suite's
// (the colour records and the host port), so the blocks hold exactly these fields and
// none besides; the layouts (exact-width fields, natural alignment) are checked below
// and must not change without both sides.
#include <cstddef>
#include <cstdint>

// code, the code's block, the caller's user value → the host's answer.
using HostCallback = int (*)(int code, void* block, void* user);

// The caller's hand in a colour substitution: (components in/out or null, level, colour
// type in/out, profile text (512 bytes) in/out, its size, colour name (256 bytes) or
// null, its size, the run's flags word, the caller's user value) → 0 take the buffers,
// a positive value keep, a negative value stop with it.
using ColorSubstitutionProc = int (*)(float* components, unsigned level, int* colorType, char* profileText,
                                      int profileSize, char* colorName, int nameSize, int* flags,
                                      uint64_t userValue);

constexpr int kHostCodeColorReply = 100;
constexpr int kHostCodeLibraryColor = 103;

// The host's answer about a colour: its mode (2 gray, 3 RGB, 4 CMYK, 5 Lab, 6 n-channel),
// the channel count of an n-channel answer (5..12), the bits (8, 16, 32, or 0 for
// none) and the answer's profile path.
struct HostColorReply
{
    int32_t m_mode;
    int32_t m_channelCount;
    int32_t m_bits;
    char m_profilePath[512];

    // The pixel format of the answer; the requested format when bits is 0, or for a
    // mode or channel count it does not name.
    int32_t GetColorType(int32_t requestedFormat) const;
    // The profile path, or null when it is empty or has no terminator in its field.
    const char* GetProfilePath() const;
};

// Code 103: the library colour asked for at one stop, and the host's answer.
struct HostLibraryColorRequest
{
    char m_name[513];       // UTF-8 with its byte-order mark, always terminated
    int32_t m_requestMode;  // 3 RGB, 4 CMYK, 5 Lab, 6 any other space
    float m_components[64]; // the stop's components
    float m_position;       // 1 - level / 255
    float m_answer[64];     // the answer's components
    int32_t m_answerFlag;   // nonzero: the coloration converts the stop itself
    HostColorReply m_reply; // the answer's mode, channels, bits and profile
};

static_assert(offsetof(HostColorReply, m_mode) == 0);
static_assert(offsetof(HostColorReply, m_channelCount) == 4);
static_assert(offsetof(HostColorReply, m_bits) == 8);
static_assert(offsetof(HostColorReply, m_profilePath) == 12);
static_assert(sizeof(HostColorReply) == 524);
static_assert(alignof(HostColorReply) == 4);

static_assert(offsetof(HostLibraryColorRequest, m_name) == 0);
static_assert(offsetof(HostLibraryColorRequest, m_requestMode) == 516);
static_assert(offsetof(HostLibraryColorRequest, m_components) == 520);
static_assert(offsetof(HostLibraryColorRequest, m_position) == 776);
static_assert(offsetof(HostLibraryColorRequest, m_answer) == 780);
static_assert(offsetof(HostLibraryColorRequest, m_answerFlag) == 1036);
static_assert(offsetof(HostLibraryColorRequest, m_reply) == 1040);
static_assert(sizeof(HostLibraryColorRequest) == 1564);
