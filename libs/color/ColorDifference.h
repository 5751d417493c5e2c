#pragma once
// Colour differences of Lab triples, in single precision. Colour 1 is the reference.
// The squared forms are what the colour records compare; the others their roots.

float DeltaE76Squared(float L1, float a1, float b1, float L2, float a2, float b2);
float DeltaE76(float L1, float a1, float b1, float L2, float a2, float b2);
// Graphic-arts constants (K1 0.045, K2 0.015), or the textile ones (0.048, 0.014, half
// the lightness term). 0 when both lightnesses are exactly 0.
float DeltaE94Squared(float L1, float a1, float b1, float L2, float a2, float b2, bool textiles);
float DeltaE94(float L1, float a1, float b1, float L2, float a2, float b2, bool textiles);
// CMC l:c. 0 when both lightnesses are exactly 0. context goes to the library's LCh
// conversion; when the library cannot convert, chroma and hue come from a and b here.
float DeltaECMCSquared(float L1, float a1, float b1, float L2, float a2, float b2, int l, int c,
                       void* context);
// The hue weight T of CMC for a reference hue in degrees: the first form strictly
// between 164 and 345, the second form elsewhere (the bounds included).
double CMCHueWeight(double hue);
// Lab to LCh through the library: 0, its code, or -1 when no transform can be made.
int LabToLCh(float L, float a, float b, float& outL, float& outC, float& outH, void* context);
