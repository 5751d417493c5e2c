#pragma once
// A plain CMYK separation by formula, with full black generation: the engine the face
// runs until recipes can be evaluated. With ink i = 65535 - v of each of R, G, B:
//   K = min(iR, iG, iB);  C = (iR - K) * 65535 / (65535 - K)  (M from G, Y from B),
//   C = M = Y = 0 when K = 65535; quotients rounded half up.
// Output per pixel: C, M, Y, K as 65535 - ink (65535 = no ink).

#include "platform/colorengine/SeparationEngine.h"

namespace tvrk::colorengine {

class FormulaSeparation final : public SeparationEngine
{
public:
    int Channels() const override { return 4; }
    void Separate(const uint16_t* rgb, uint16_t* out, size_t count) const override;
};

} // namespace tvrk::colorengine
