#pragma once
// A two-dimensional affine transform in doubles, with which the DWG and DXF
// import places block references, inserts and entity coordinate systems. The
// drawing model itself stores no matrices.

struct AffineMatrix {
    // (x, y) maps to (a x + c y + tx, b x + d y + ty).
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double tx = 0.0;
    double ty = 0.0;

    friend bool operator==(const AffineMatrix&, const AffineMatrix&) = default;

    void SetTranslation(double x, double y);
    void SetScale(double sx, double sy);
    // {cos, -sin, sin, cos}: a positive angle turns counterclockwise on the
    // screen, where y grows downward.
    void SetRotation(double radians);

    // The transform that applies first and then second.
    static AffineMatrix Multiply(const AffineMatrix& first, const AffineMatrix& second);

    void TransformPoint(double& x, double& y) const;
    void TransformPoint(double x, double y, double& outX, double& outY) const;
    // Without the translation.
    void TransformVector(double& x, double& y) const;

    // atan2(c, d), in radians.
    double GetRotationAngle() const;
    // The lengths of the transformed axes: (hypot(a, c), hypot(b, d)).
    void GetScaleFactors(double& sx, double& sy) const;
    // Negative determinant: the transform turns the drawing over.
    bool IsMirrored() const;
    // No shear and equal scales (up to sign), so a circle stays a circle.
    bool IsUniform() const;
};
