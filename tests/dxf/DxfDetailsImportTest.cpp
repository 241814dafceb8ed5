// What a drawing of ezdxf's says beyond its geometry (tests/fixtures/dxf/
// make_details.py, details.json): colours of their own on entities, layers
// and references, a multiline text turned by its rotation alone, a face's
// corners in their own order, and paper space named once and left out.

#include "DxfImportSupport.h"
#include "exchange/DxfFixtures.h"

#include "formats/dxf/OpenDWGio.h"
#include "kernel/FixedMath.h"
#include "kernel/StyledText.h"
#include "ids/StringIds.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQText.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using fixturepoints::Expected;
using fixturepoints::Near;

const QJsonObject& Details()
{
    static const QJsonObject details = [] {
        QFile f(FixturePath(QStringLiteral("dxf/details.json")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll()).object();
    }();
    return details;
}

QJsonObject Entity(const char* type)
{
    for (const QJsonValue& v : Details().value("entities").toArray()) {
        if (v.toObject().value("type").toString() == QLatin1String(type))
            return v.toObject();
    }
    ADD_FAILURE() << "no " << type;
    return {};
}

// red in the low byte
COLORREF Rgb(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    return COLORREF(a.at(0).toInt() | (a.at(1).toInt() << 8) | (a.at(2).toInt() << 16));
}

class DxfDetails : public FixtureImportDrawing {
protected:
    const std::vector<CVQShape*>& On(const char* layer)
    {
        for (CLayer* l : doc.Layers()) {
            if (l->m_name == layer)
                return l->m_shapes.Objects();
        }
        ADD_FAILURE() << "no layer " << layer;
        static const std::vector<CVQShape*> none;
        return none;
    }
    // The text of layer "0" that reads so.
    const CVQText* TextOf(const std::string& chars)
    {
        for (const CVQShape* shape : On("0")) {
            const auto* t = dynamic_cast<const CVQText*>(shape);
            if (t && std::string(t->GetBody().Chars().begin(), t->GetBody().Chars().end()) == chars)
                return t;
        }
        return nullptr;
    }
    template <class T>
    T* Find(const char* layer)
    {
        for (CVQShape* shape : On(layer)) {
            if (auto* found = dynamic_cast<T*>(shape))
                return found;
        }
        return nullptr;
    }
};

TEST_F(DxfDetails, ColoursOfTheirOwnAreDrawnOnEntitiesLayersAndReferences)
{
    ASSERT_TRUE(Import(Details()));
    // On a white layer, the line's own colour.
    const auto* own = Find<CVQLineShape>("WHITE");
    ASSERT_TRUE(own);
    EXPECT_EQ(COLORREF(own->GetPenModel().m_value), Rgb(Entity("LINE").value("rgb")));
    // By layer, on a layer of a colour of its own (its index is green).
    const auto* byLayer = Find<CVQLineShape>("OWN");
    ASSERT_TRUE(byLayer);
    const QJsonArray entities = Details().value("entities").toArray();
    EXPECT_EQ(COLORREF(byLayer->GetPenModel().m_value), Rgb(entities.at(1).toObject().value("rgb")));
    // By block, inside a reference of a colour of its own.
    const auto* group = Find<CVQGroupShape>("0");
    ASSERT_TRUE(group);
    const QJsonObject insert = Entity("INSERT");
    int byBlock = 0;
    for (const CVQShape* member : group->GetMembers()) {
        if (dynamic_cast<const CVQLineShape*>(member)) {
            ++byBlock;
            EXPECT_EQ(COLORREF(member->GetPenModel().m_value), Rgb(insert.value("rgb")));
        }
    }
    EXPECT_EQ(byBlock, insert.value("byBlockLines").toInt());
}

TEST_F(DxfDetails, AMultilineTextTurnedByItsRotationAloneTurnsByThoseDegrees)
{
    ASSERT_TRUE(Import(Details()));
    const QJsonObject mtext = Entity("MTEXT");
    ASSERT_FALSE(mtext.value("hasDirection").toBool());
    const CVQText* text = TextOf("Turned");
    ASSERT_TRUE(text);
    // The drawing's y runs down, so a turn anticlockwise on the page stays
    // one of the same degrees.
    const Fixed expected = Fixed(mtext.value("rotation").toDouble() * 65536.0 + 0.5);
    EXPECT_LE(std::abs(std::int64_t(text->m_rotation) - expected), 2) << text->m_rotation / 65536.0;
}

// Seen from above, a text on a tilted plane runs along its baseline as ezdxf
// projects it.
TEST_F(DxfDetails, ATextOnATiltedPlaneRunsAlongItsBaselineSeenFromAbove)
{
    ASSERT_TRUE(Import(Details()));
    const CVQText* text = TextOf("Tilted");
    ASSERT_TRUE(text);
    const Fixed expected = WrapFixedAngle(Fixed(Entity("TEXT").value("baselineAngle").toDouble() * 65536.0 + 0.5));
    EXPECT_LE(std::abs(std::int64_t(text->m_rotation) - expected), 0x100) << text->m_rotation / 65536.0;
}

// An aligned text's characters are scaled to run between its two points
// (within what whole font sizes allow), not left at their natural width.
TEST_F(DxfDetails, AnAlignedTextRunsBetweenItsTwoPoints)
{
    ASSERT_TRUE(Import(Details()));
    QJsonObject aligned;
    for (const QJsonValue& v : Details().value("entities").toArray()) {
        if (v.toObject().value("text").toString() == QLatin1String("Aligned"))
            aligned = v.toObject();
    }
    ASSERT_EQ(aligned.value("halign").toInt(), 3);
    const CVQText* text = TextOf("Aligned");
    ASSERT_TRUE(text);
    const LongPoint a = Expected(io.m_xform, JsonPoint(aligned.value("insert")));
    const LongPoint b = Expected(io.m_xform, JsonPoint(aligned.value("align")));
    const double run = std::hypot(double(b.x) - a.x, double(b.y) - a.y) / 65536.0;
    const LongPoint c0 = text->GetShapePoint(0);
    const LongPoint c1 = text->GetShapePoint(1);
    // The frame holds a margin of 3 points on either side.
    const double width = std::hypot(double(c1.x) - c0.x, double(c1.y) - c0.y) / 65536.0 - 6.0;
    EXPECT_NEAR(width, run, run * 0.08);
}

TEST_F(DxfDetails, AFaceIsFilledWithItsCornersInTheirOwnOrder)
{
    ASSERT_TRUE(Import(Details()));
    const auto* face = Find<CVQPolygonShape>("0");
    ASSERT_TRUE(face);
    const QJsonArray corners = Entity("3DFACE").value("corners").toArray();
    ASSERT_EQ(face->GetNumPoints(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(face->GetShapePoint(i), Expected(io.m_xform, JsonPoint(corners.at(i))))) << i;
}

TEST_F(DxfDetails, PaperSpaceIsNamedOnceAndLeftOut)
{
    ASSERT_FALSE(Details().value("paperSpace").toArray().isEmpty());
    ASSERT_TRUE(Import(Details()));
    const QString named = LoadQString(kUnsupportedMessage).replace(QLatin1String("%s"), LoadQString(kUnsupportedPaperSpace));
    EXPECT_EQ(host.reports, std::vector<QString>{named});
    // Model space's objects, and nothing of paper space's.
    std::size_t objects = 0;
    for (const CLayer* layer : doc.Layers())
        objects += std::size_t(layer->m_shapes.GetSize());
    EXPECT_EQ(objects, std::size_t(Details().value("entities").toArray().size()));

    // A drawing without paper space's objects says nothing of it.
    CSolvaneDoc other;
    NewImportDrawing(other);
    ScriptedImportHost quiet;
    COpenDWGio again(other, quiet);
    const std::vector<unsigned char> plain = DxfFixtureBytes(QStringLiteral("entities_r2000_asc.dxf"));
    ASSERT_TRUE(again.Import([&plain](cad::ProgressMeter& meter) { return ReadDxf(plain, {}, &meter); }, problem));
    for (const QString& report : quiet.reports)
        EXPECT_FALSE(report.contains(LoadQString(kUnsupportedPaperSpace)));
}

} // namespace
