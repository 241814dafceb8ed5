/*
 * Builds, combines and applies affine transforms, and reads angle, scale and mirroring back from
 * the coefficients. The setters replace the whole matrix, so combined steps have to go through
 * Multiply.
 */
#include "model/AffineMatrix.h"

#include <cmath>

void AffineMatrix::SetTranslation(double x, double y)
{
    *this = {1.0, 0.0, 0.0, 1.0, x, y};
}

void AffineMatrix::SetScale(double sx, double sy)
{
    *this = {sx, 0.0, 0.0, sy, 0.0, 0.0};
}

void AffineMatrix::SetRotation(double radians)
{
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    *this = {cosine, -sine, sine, cosine, 0.0, 0.0};
}

// Order matters: scaling by 2 and then moving by 10 takes x = 3 to 16, while the reverse gives 26.
AffineMatrix AffineMatrix::Multiply(const AffineMatrix& m1, const AffineMatrix& m2)
{
    AffineMatrix r;
    r.a = m2.a * m1.a + m2.c * m1.b;
    r.b = m2.b * m1.a + m2.d * m1.b;
    r.c = m2.a * m1.c + m2.c * m1.d;
    r.d = m2.b * m1.c + m2.d * m1.d;
    r.tx = m2.a * m1.tx + m2.c * m1.ty + m2.tx;
    r.ty = m2.b * m1.tx + m2.d * m1.ty + m2.ty;
    return r;
}

void AffineMatrix::TransformPoint(double& x, double& y) const
{
    TransformPoint(x, y, x, y);
}

void AffineMatrix::TransformPoint(double x, double y, double& outX, double& outY) const
{
    const double nx = a * x + c * y + tx;
    const double ny = b * x + d * y + ty;
    outX = nx;
    outY = ny;
}

void AffineMatrix::TransformVector(double& x, double& y) const
{
    // Both results are computed before x is overwritten, since y's needs the old x.
    const double nx = a * x + c * y;
    const double ny = b * x + d * y;
    x = nx;
    y = ny;
}

double AffineMatrix::GetRotationAngle() const
{
    // Gives back the angle passed to SetRotation, within a full turn; SetScale(1, -1) reads as pi.
    return std::atan2(c, d);
}

void AffineMatrix::GetScaleFactors(double& sx, double& sy) const
{
    sx = std::hypot(a, c);
    sy = std::hypot(b, d);
}

bool AffineMatrix::IsMirrored() const
{
    return a * d - c * b < 0.0;
}

bool AffineMatrix::IsUniform() const
{
    return std::fabs(std::fabs(a) - std::fabs(d)) < 1e-9 && std::fabs(std::fabs(c) - std::fabs(b)) < 1e-9;
}
