// Tests spell the codes as data.
constexpr int32_t kCancelled = -128;
const uint32_t mode = FourCC("RGBC");
