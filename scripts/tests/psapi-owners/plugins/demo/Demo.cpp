// A plug-in that keeps its own copies: the check names each of them.
constexpr int32_t kNoMemory = -108;
constexpr int32_t kMaxChannels = 56;

int32_t Code(uint32_t mode)
{
    return mode == FourCC("ECMY") ? 4 : 0;
}

// An RGB colour object, not a mode: its class and component keys.
void PutColour(Descriptor& d)
{
    d.PutObject(FourCC("RGBC"), FourCC("Rd  "), 255);
}
