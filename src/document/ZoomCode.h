#pragma once
// The zoom code: the 16-bit form in which a drawing's magnification is stored
// in archives, in the classic and sibling files and in saved views.
//
// Let v be round(log2(magnification) x 1024) as a signed 16-bit number (a
// 6.10 fixed-point base-2 logarithm, halves away from zero). Bits 0-4 of the
// code hold the low five bits of v's integer part, bits 5-14 its ten
// fraction bits, and for a negative v bits 5-15 are inverted, so that bit 15
// is the sign. A zoom level L without factor is stored as L itself, which
// decodes to exactly 2^L.

#include <cstdint>

// The level as a 16-bit value when the factor is 0, else the code of the factor.
std::int16_t EncodeZoomCode(std::int16_t level, double factor);
// The magnification a code stands for.
double ZoomCodeToFactor(std::int16_t code);
// The whole base-2 logarithm of a factor: factor 1 gives 0, 2 gives 1, 0.5
// gives -1. Factors must stay below 64.
int ZoomFactorToLevel(double factor);
// The level of a factor; the factor is kept, or cleared to 0 when the level
// alone gives it exactly.
void SplitZoomFactor(double factor, int& level, double& factorOut);
// A code as a level and a factor (0 when the level describes it).
void DecodeZoomCode(std::int16_t code, int& level, double& factor);
// The factor when it is not 0, else the magnification of the code.
double ResolveZoomFactor(std::int16_t code, double factor);
