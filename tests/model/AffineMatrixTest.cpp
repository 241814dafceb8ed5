// The affine transform that places imported blocks and inserts.

#include "model/AffineMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Pins down the conventions of AffineMatrix that callers depend on: composition order, direction
// of rotation, and what counts as uniform or mirrored. Each test builds matrices with the setters
// or from six literal values, then checks either the terms themselves or where sample points land.
// A matrix {a, b, c, d, e, f} takes (x, y) to (ax + cy + e, bx + dy + f). Whole-number cases are
// compared exactly, while those turned by a nonzero angle get a tolerance because sine and cosine
// round.
constexpr double kHalfPi = std::numbers::pi / 2.0;

TEST(AffineMatrixTest, DefaultIsIdentity)
{
    const AffineMatrix m;
    double x = 3.5, y = -2.0;
    m.TransformPoint(x, y);
    EXPECT_EQ(x, 3.5);
    EXPECT_EQ(y, -2.0);
    EXPECT_FALSE(m.IsMirrored());
    EXPECT_TRUE(m.IsUniform());
}

TEST(AffineMatrixTest, MultiplyAppliesTheFirstMatrixFirst)
{
    AffineMatrix translate, rotate;
    translate.SetTranslation(5.0, 0.0);
    rotate.SetRotation(kHalfPi);

    double x, y;
    // The origin goes to (5, 0), and the quarter turn then carries that to (0, -5). In the
    // opposite order the turn leaves the origin alone, so it ends at (5, 0).
    AffineMatrix::Multiply(translate, rotate).TransformPoint(0.0, 0.0, x, y);
    EXPECT_NEAR(x, 0.0, 1e-12);
    EXPECT_NEAR(y, -5.0, 1e-12);

    AffineMatrix::Multiply(rotate, translate).TransformPoint(0.0, 0.0, x, y);
    EXPECT_NEAR(x, 5.0, 1e-12);
    EXPECT_NEAR(y, 0.0, 1e-12);
}

TEST(AffineMatrixTest, MultiplyTerms)
{
    const AffineMatrix first{1, 2, 3, 4, 5, 6};
    const AffineMatrix second{7, 8, 9, 10, 11, 12};
    const AffineMatrix product = AffineMatrix::Multiply(first, second);
    // For example, 25 = 1*7 + 2*9, and 100 = 5*7 + 6*9 + 11: the first translation passes through
    // the second matrix before the second translation is added.
    EXPECT_EQ(product, (AffineMatrix{25, 28, 57, 64, 100, 112}));

    // Agrees with transforming by one and then the other.
    double x = 1.0, y = 1.0;
    // (1, 1) becomes (9, 12) here, then (182, 204) through the second matrix.
    first.TransformPoint(x, y);
    second.TransformPoint(x, y);
    double px, py;
    product.TransformPoint(1.0, 1.0, px, py);
    EXPECT_EQ(px, x);
    EXPECT_EQ(py, y);
    EXPECT_EQ(px, 182.0);
    EXPECT_EQ(py, 204.0);
}

TEST(AffineMatrixTest, RotationTurnsCounterclockwiseOnTheScreen)
{
    AffineMatrix m;
    m.SetRotation(kHalfPi);
    double x = 1.0, y = 0.0;
    m.TransformPoint(x, y);
    EXPECT_NEAR(x, 0.0, 1e-15);
    EXPECT_NEAR(y, -1.0, 1e-15);  // up the screen
    EXPECT_NEAR(m.GetRotationAngle(), kHalfPi, 1e-15);
    EXPECT_TRUE(m.IsUniform());
    EXPECT_FALSE(m.IsMirrored());
}

TEST(AffineMatrixTest, VectorsIgnoreTheTranslation)
{
    AffineMatrix scale, translate;
    scale.SetScale(2.0, 3.0);
    translate.SetTranslation(100.0, 200.0);
    // Scaling comes first, so the offset stays 100, 200. Swapped, the point's x would be (1 + 100)
    // * 2 = 202.
    const AffineMatrix m = AffineMatrix::Multiply(scale, translate);
    double x = 1.0, y = 1.0;
    m.TransformVector(x, y);
    EXPECT_EQ(x, 2.0);
    EXPECT_EQ(y, 3.0);
    double px = 1.0, py = 1.0;
    m.TransformPoint(px, py);
    EXPECT_EQ(px, 102.0);
    EXPECT_EQ(py, 203.0);
}

TEST(AffineMatrixTest, ScaleFactors)
{
    AffineMatrix scale, rotate;
    scale.SetScale(2.0, 3.0);
    double sx, sy;
    scale.GetScaleFactors(sx, sy);
    EXPECT_EQ(sx, 2.0);
    EXPECT_EQ(sy, 3.0);

    scale.SetScale(4.0, 4.0);
    rotate.SetRotation(0.5);
    AffineMatrix::Multiply(scale, rotate).GetScaleFactors(sx, sy);
    EXPECT_NEAR(sx, 4.0, 1e-12);
    EXPECT_NEAR(sy, 4.0, 1e-12);
    EXPECT_NEAR(AffineMatrix::Multiply(scale, rotate).GetRotationAngle(), 0.5, 1e-12);
}

struct ShapeCase {
    const char* name;
    AffineMatrix m;
    bool uniform, mirrored;
};

class MatrixShapeTable : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(MatrixShapeTable, UniformAndMirrored)
{
    const auto& c = GetParam();
    EXPECT_EQ(c.m.IsUniform(), c.uniform) << c.name;
    EXPECT_EQ(c.m.IsMirrored(), c.mirrored) << c.name;
}

// The mirrored rows are those with a negative ad - bc, such as 0*0 - 1*1 = -1 for the rotated
// mirror. The 7, 7 translation must not affect either answer.
INSTANTIATE_TEST_SUITE_P(Cases, MatrixShapeTable, ::testing::Values(
    ShapeCase{"scale 2, -2", {2, 0, 0, -2, 0, 0}, true, true},
    ShapeCase{"scale 2, 3", {2, 0, 0, 3, 0, 0}, false, false},
    ShapeCase{"scale -1, 1", {-1, 0, 0, 1, 7, 7}, true, true},
    ShapeCase{"shear", {1, 0, 0.5, 1, 0, 0}, false, false},
    ShapeCase{"within 1e-9", {1, 0, 0, 1 + 5e-10, 0, 0}, true, false},
    ShapeCase{"rotated mirror", {0, 1, 1, 0, 0, 0}, true, true}));

TEST(AffineMatrixTest, SettersProduceTheirMatrices)
{
    AffineMatrix m;
    m.SetScale(2.0, -2.0);
    EXPECT_EQ(m, (AffineMatrix{2, 0, 0, -2, 0, 0}));
    // A setter replaces the whole matrix, so nothing of the earlier 2, -2 scale may remain.
    m.SetTranslation(3.0, 4.0);
    EXPECT_EQ(m, (AffineMatrix{1, 0, 0, 1, 3, 4}));
    m.SetRotation(0.0);
    // The second term is minus the sine, hence -0.0, which compares equal to 0.0 as a double.
    EXPECT_EQ(m, (AffineMatrix{1, -0.0, 0, 1, 0, 0}));
}

}  // namespace
