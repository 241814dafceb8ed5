// A dimension measures with the scale of the layer it lies on, whichever
// layer is active: when the drawing is opened from a .s55 file and when
// every layer is measured again (Scale & Units).

#include "CommandTestSupport.h"

#include "model/VQDimStr.h"
#include "dims/VQLineDim.h"
#include "document/Layer.h"
#include "document/LayerMeasuring.h"
#include "formats/classic/S55File.h"

#include <QTemporaryDir>

namespace {

class DimensionLayerScale : public CommandFixture {
protected:
    // A horizontal dimension 140 units long on the layer.
    CVQLineDim* AddDimension(CLayer& layer)
    {
        auto* dim = new CVQLineDim(m_doc.DefaultDimStandard(), m_doc.DefaultDimFormats()[0], 6, 6,
                                   CVQLineDim::kHorizontal, 0);
        dim->m_geometry.m_p0 = LongPoint{Pt(100), Pt(200)};
        dim->m_geometry.m_anchor2 = LongPoint{Pt(240), Pt(200)};
        dim->m_geometry.m_location = LongPoint{Pt(170), Pt(150)};
        dim->ApplyDimFormat(m_view->Services().GetMapper());
        layer.m_shapes.InsertAt(0, dim);
        dim->UpdateMeasureText(m_view->Services());
        return dim;
    }
    static CString TextOf(const CLayer& layer)
    {
        const auto* dim = dynamic_cast<const CVQLineDim*>(layer.m_shapes[0]);
        return dim && dim->GetDimStr() ? dim->GetDimStr()->m_value : CString("(none)");
    }
};

TEST_F(DimensionLayerScale, ADimensionKeepsItsOwnLayersScaleWhenAnotherLayerIsActive)
{
    // Layer 1 at a scale other than layer 0's 1:1.
    CLayer* plain = m_doc.GetLayer(0);
    CLayer* scaled = m_doc.AddLayer("scaled");
    ASSERT_NE(scaled, nullptr);
    ScalePair one, r;
    m_doc.GetScaleRatio(plain->m_scaleIndex, one);
    int index = 1;
    for (; index < 40; ++index) {
        m_doc.GetScaleRatio(index, r);
        if (std::int64_t(r.denominator) * one.numerator >= 10 * std::int64_t(r.numerator) * one.denominator)
            break;
    }
    ASSERT_LT(index, 40);
    scaled->m_scaleIndex = index;

    // Measured while each layer is active: the readings differ.
    ASSERT_TRUE(m_doc.SetActiveLayer(0));
    AddDimension(*plain);
    const CString onPlain = TextOf(*plain);
    ASSERT_TRUE(m_doc.SetActiveLayer(1));
    AddDimension(*scaled);
    const CString onScaled = TextOf(*scaled);
    ASSERT_NE(onPlain, onScaled);

    // Every layer measured again with either layer active.
    for (const int active : {0, 1}) {
        ASSERT_TRUE(m_doc.SetActiveLayer(active));
        MeasureAllLayersAgain(m_doc, m_view->Services());
        EXPECT_EQ(TextOf(*plain), onPlain) << active;
        EXPECT_EQ(TextOf(*scaled), onScaled) << active;
    }

    // Saved and opened again with the 1:1 layer active.
    ASSERT_TRUE(m_doc.SetActiveLayer(0));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("plan.s55");
    FileProblem problem;
    ASSERT_TRUE(WriteS55File(m_doc, path, problem));
    m_view->Selecting().ClearSelectionList();
    ASSERT_TRUE(ReadS55File(m_doc, path, false, problem));
    ASSERT_EQ(m_doc.GetLayerCount(), 2);
    EXPECT_EQ(m_doc.GetLayer(1)->m_scaleIndex, index);
    EXPECT_EQ(TextOf(*m_doc.GetLayer(0)), onPlain);
    EXPECT_EQ(TextOf(*m_doc.GetLayer(1)), onScaled);
}

}  // namespace
