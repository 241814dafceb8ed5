// The DXF export as ezdxf, another vendor's DXF library, reads it: a
// rectangle has its width at both ends, whatever the pen; a group's members
// come in the order the writer gives them, from the tail (the rear-most) to
// the head, as the layer's own objects would if ungrouped in that order.
// Skipped where the Debian package python3-ezdxf is missing (scripts/setup
// installs it).

#include "DxfTestSupport.h"

#include "EzdxfReading.h"

#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQRectangle.h"
#include "platform/CodePage.h"
#include "platform/Language.h"
#include "support/ShapePoints.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class DxfAsEzdxfReadsIt : public EzdxfUnderEnglish {};

// A rectangle of every pen width the writer gives a width (above one
// point, the thin codes included): ezdxf reads a closed polyline whose
// width is the same at its start and at its end, wider for a wider pen.
TEST_F(DxfAsEzdxfReadsIt, ARectangleHasItsWidthAtBothEnds)
{
    const BYTE widthCodes[] = {2, 3, 6, 12, 129, 161};
    double narrower = 0;
    for (const BYTE code : widthCodes) {
        CSolvaneDoc doc;
        NewDrawing(doc);
        auto* rectangle = WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(0, 0), P(72, 0), P(72, 36), P(0, 36)});
        PenModel pen = rectangle->GetPenModel();
        pen.m_widthCode = code;
        rectangle->SetPenModel(pen);
        AddShape(*doc.GetLayer(0), rectangle);
        const QJsonArray entities = EzdxfEntities(WriteToString(doc));
        ASSERT_EQ(entities.size(), 1) << int(code);
        const QJsonObject e = entities[0].toObject();
        EXPECT_EQ(e["kind"].toString(), QStringLiteral("POLYLINE"));
        EXPECT_TRUE(e["closed"].toBool()) << int(code);
        const QJsonArray widths = e["widths"].toArray();
        EXPECT_GT(widths[0].toDouble(), 0.0) << int(code);
        EXPECT_EQ(widths[1].toDouble(), widths[0].toDouble()) << int(code);
        EXPECT_EQ(e["points"].toArray().size(), 4) << int(code);
        if (code < 32) {
            EXPECT_GT(widths[0].toDouble(), narrower) << int(code);
            narrower = widths[0].toDouble();
        }
    }
}

// Three lines grouped, in a group nested in another beside a fourth line:
// ezdxf reads them in the order of the layer's own objects that the same
// lines make ungrouped in the tail-to-head order of the groups.
TEST_F(DxfAsEzdxfReadsIt, AGroupsMembersComeFromTheRearToTheFront)
{
    const auto line = [](int i) { return new CVQLineShape(P(10 * i, 0), P(10 * i, 5 + i), 0); };
    // Members head first: AddMember puts each in front of those before.
    CSolvaneDoc grouped;
    NewDrawing(grouped);
    auto* inner = new CVQGroupShape;
    inner->AddMember(line(3));
    inner->AddMember(line(2));
    auto* outer = new CVQGroupShape;
    outer->AddMember(line(4));
    outer->AddMember(inner);
    outer->AddMember(line(1));
    ASSERT_EQ(outer->GetMembers().size(), 3u);
    AddShape(*grouped.GetLayer(0), outer);

    // The same lines as the layer's own objects, written first to last:
    // the rear-most member first.
    CSolvaneDoc plain;
    NewDrawing(plain);
    for (const int i : {4, 3, 2, 1})
        AddShape(*plain.GetLayer(0), line(i));
    // The lines' x as ezdxf reads them, from the leftmost: the group's
    // extents may stand a little apart from the plain lines'.
    const auto xs = [](const QJsonArray& entities) {
        std::vector<double> out;
        for (const QJsonValue& v : entities)
            out.push_back(v.toObject()["points"].toArray()[0].toArray()[0].toDouble());
        const double least = out.empty() ? 0.0 : *std::min_element(out.begin(), out.end());
        for (double& x : out)
            x -= least;
        return out;
    };
    const std::vector<double> fromGroups = xs(EzdxfEntities(WriteToString(grouped)));
    const std::vector<double> fromLayer = xs(EzdxfEntities(WriteToString(plain)));
    ASSERT_EQ(fromGroups.size(), 4u);
    ASSERT_EQ(fromLayer.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Near6(fromGroups[i], fromLayer[i])) << i;
    // The tail-to-head order: line 4 (x 40) first, line 1 (x 10) last.
    EXPECT_TRUE(fromGroups[0] > fromGroups[1] && fromGroups[1] > fromGroups[2] && fromGroups[2] > fromGroups[3]);
}

} // namespace
