#pragma once
// Drawings for the DXF tests and the way they are written: points in whole
// drawing units, the file as bytes, and the file read back by the tests'
// own checker.

#include "DxfChecker.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/dxf/DxfWriter.h"
#include "kernel/FixedMath.h"
#include "model/VQShape.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

inline LongPoint P(int x, int y)
{
    return LongPoint{IntToFixed(x), IntToFixed(y)};
}

inline std::string WriteToString(const CSolvaneDoc& doc)
{
    CMemFile file;
    WriteDXF(doc, file);
    const QByteArray bytes = file.Detach();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// A drawing with one layer named name and the active layer set.
inline void NewDrawing(CSolvaneDoc& doc, const char* name = "0")
{
    ASSERT_TRUE(doc.OnNewDocument(nullptr));
    ASSERT_EQ(doc.GetLayerCount(), 1);
    doc.GetLayer(0)->m_name = name;
    doc.SetActiveLayerIndex(0);
    // Decimal inches: 72 drawing units to a DXF unit.
    doc.SetUnitCode(16384);
}

inline void AddShape(CLayer& layer, CVQShape* shape)
{
    shape->UpdateExtents();
    layer.m_shapes.Add(shape);
}

// Equal to the six decimals the file carries.
inline ::testing::AssertionResult Near6(double actual, double expected)
{
    if (std::fabs(actual - expected) <= 0.0000015)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not " << expected;
}
