// The kind queries answered through the visitor walk, for every kind of
// object against every kind asked: ShapeAs and IsShapeKind answer as the
// language's own cast does (the kind or one derived from it), and
// IsExactShapeKind only for the object's own class. A class derived from a
// kind without a walk of its own answers as that kind.

#include "dims/VQAngularDim.h"
#include "dims/VQAssocDim.h"
#include "dims/VQCenterDim.h"
#include "dims/VQDimLine.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "model/ShapeKinds.h"
#include "model/VQArcShape.h"
#include "model/VQArea.h"
#include "model/VQBezierShape.h"
#include "model/VQBitmap.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQDimStr.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "model/VQText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

// A kind of line of another part of the program, with no walk of its own.
class KindsTestLine : public CVQLineShape {
    DECLARE_SERIAL(KindsTestLine)
};
IMPLEMENT_SERIAL(KindsTestLine, CVQLineShape, 1)

namespace {

template <class... Kinds>
struct KindList {};

using AllKinds = KindList<CVQShape, CVQFillShape, CVQLineShape, CVQParallelLine, CVQPolygonShape, CVQBezierShape,
                          CVQCubicShape, CVQParallelPolygon, CVQRectangle, CVQRndRectangle, CVQEllipse, CVQCircle,
                          CVQArcShape, CVQMetaPolyShape, CVQBitmap, CVQText, CVQGroupShape, CVQDimStr, CVQArea,
                          CVQDimLine, CVQAssocDim, CVQLineDim, CVQRadialDim, CVQAngularDim, CVQCenterDim>;

// Asks every kind of the list of one object, against the language's cast
// and its type identity; the exact kind is the one whose class is the
// object's own, or the kind the object's class derives from without a walk
// of its own (given).
template <class... Kinds>
void CheckAgainstEveryKind(const CVQShape& shape, const std::type_info& exactKind, KindList<Kinds...>)
{
    const auto check = [&]<class Kind>(Kind*) {
        SCOPED_TRACE(typeid(Kind).name());
        const Kind* cast = dynamic_cast<const Kind*>(&shape);
        EXPECT_EQ(ShapeAs<Kind>(&shape), cast);
        EXPECT_EQ(IsShapeKind<Kind>(shape), cast != nullptr);
        EXPECT_EQ(IsExactShapeKind<Kind>(shape), typeid(Kind) == exactKind);
        CVQShape* writable = const_cast<CVQShape*>(&shape);
        EXPECT_EQ(ShapeAs<Kind>(writable), cast);
    };
    (check(static_cast<Kinds*>(nullptr)), ...);
}

std::unique_ptr<CVQShape> Create(const CRuntimeClass* cls)
{
    return std::unique_ptr<CVQShape>(static_cast<CVQShape*>(cls->CreateObject()));
}

TEST(ShapeKindsTest, EveryKindAnswersAsTheCastDoesAndIsExactlyItsOwnKind)
{
    const CRuntimeClass* const kinds[] = {
        RUNTIME_CLASS(CVQShape),         RUNTIME_CLASS(CVQFillShape),       RUNTIME_CLASS(CVQLineShape),
        RUNTIME_CLASS(CVQParallelLine),  RUNTIME_CLASS(CVQPolygonShape),    RUNTIME_CLASS(CVQBezierShape),
        RUNTIME_CLASS(CVQCubicShape),    RUNTIME_CLASS(CVQParallelPolygon), RUNTIME_CLASS(CVQRectangle),
        RUNTIME_CLASS(CVQRndRectangle),  RUNTIME_CLASS(CVQEllipse),         RUNTIME_CLASS(CVQCircle),
        RUNTIME_CLASS(CVQArcShape),      RUNTIME_CLASS(CVQMetaPolyShape),   RUNTIME_CLASS(CVQBitmap),
        RUNTIME_CLASS(CVQText),          RUNTIME_CLASS(CVQGroupShape),      RUNTIME_CLASS(CVQDimStr),
        RUNTIME_CLASS(CVQArea),          RUNTIME_CLASS(CVQDimLine),         RUNTIME_CLASS(CVQAssocDim),
        RUNTIME_CLASS(CVQLineDim),       RUNTIME_CLASS(CVQRadialDim),       RUNTIME_CLASS(CVQAngularDim),
        RUNTIME_CLASS(CVQCenterDim),
    };
    for (const CRuntimeClass* cls : kinds) {
        SCOPED_TRACE(cls->m_lpszClassName);
        const std::unique_ptr<CVQShape> shape = Create(cls);
        ASSERT_TRUE(shape);
        const CVQShape& object = *shape;
        CheckAgainstEveryKind(object, typeid(object), AllKinds{});
    }
}

TEST(ShapeKindsTest, AClassWithoutAWalkOfItsOwnAnswersAsTheKindItDerivesFrom)
{
    const KindsTestLine line;
    CheckAgainstEveryKind(line, typeid(CVQLineShape), AllKinds{});
    EXPECT_EQ(ShapeAs<CVQLineShape>(static_cast<const CVQShape*>(nullptr)), nullptr);
}

} // namespace
