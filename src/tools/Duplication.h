#pragma once
// The geometry of linear and circular duplication: where each copy of an
// object goes. The view's duplication commands make the copies; these
// functions only compute, so that the placements can be checked against
// the plain geometry.

#include "kernel/FixedMath.h"

#include <vector>

// The copies of one object in one run of a duplication.
constexpr int kMaxDuplicationCount = 9999;

// The step of one direction of a linear duplication: in distance-and-angle
// mode (offsetMode false) a is the distance and b the angle, giving
// (d cos a, d s(a)) rounded half away from zero (s the screen's sine term);
// in offset mode the two values themselves.
LongPoint LinearDirectionStep(bool offsetMode, Fixed a, Fixed b);

// The offsets of the copies of a linear duplication of n1 along step1 and
// n2 along step2, the original (0, 0) left out: for i from 0 to n2 - 1 and
// j from 0 to n1 - 1, trunc(j x step1 + 0.5) + trunc(i x step2 + 0.5).
// Empty when n1 x n2 is 1 or a count is below 1.
std::vector<LongPoint> LinearCopyOffsets(int n1, int n2, const LongPoint& step1, const LongPoint& step2);

struct CircularDupParams {
    int rings = 1;
    int copies = 1;
    Fixed angle = 0x1680000;   // the arc covered, or the angle between copies
    Fixed radius = 0;          // radial step from ring to ring
    Fixed shift = 0;           // angular shift of each ring against the previous
    bool proportional = true;  // the angle spread over the copies
};

// The angle between neighbouring copies of a ring: the angle itself, or
// with proportional spread and more than one copy the angle divided by the
// copies for exactly a full turn (so that the last copy does not land on
// the first), else by one less (so that the last copy reaches the arc's end).
Fixed CircularAngleStep(const CircularDupParams& params);

// One copy of a circular duplication: its ring and place on the ring, the
// angle it is turned by about the centre (0 to 360) and how far it is moved
// outward.
struct CircularPlacement {
    int ring = 0;
    int copy = 0;
    Fixed angle = 0;
    Fixed radialOffset = 0;
};
// Every copy, ring by ring, the original (ring 0, copy 0) left out. Empty
// when rings x copies is 1 or a count is below 1.
std::vector<CircularPlacement> CircularPlacements(const CircularDupParams& params);

// The outward move of a copy whose reference point now lies at p (already
// turned about the centre) by the radial offset, along the direction from
// the centre to p, each coordinate as the scaled integer divisions
// MulDiv(MulDiv(d, offset, 65536), 65536, |p - centre|) give it. A copy
// whose point lies on the centre has no such direction: it moves along the
// direction of its angle instead.
LongPoint CircularRadialMove(const LongPoint& p, const LongPoint& centre, Fixed offset, Fixed angle);
