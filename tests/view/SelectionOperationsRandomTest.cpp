// Select All, the marquee and Delete on random drawings give the objects
// and the order that a plain one-object-at-a-time walk gives: the same
// selection, and after a delete the same drawing to the byte. Undo through
// the compressed history brings back the same bytes.

#include "ViewTestSupport.h"

#include "ids/CommandIds.h"
#include "model/VQArea.h"
#include "model/VQCircle.h"
#include "model/VQGroupShape.h"
#include "model/VQText.h"
#include "model/VQDimStr.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "support/ViewCommandRoute.h"
#include "undo/UndoHistory.h"
#include "view/SelectionOperations.h"

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kMoveString = 517;

QByteArray DocBytes(CSolvaneDoc& doc)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    doc.Serialize(ar);
    ar.Close();
    return file.Detach();
}

bool IsLabel(const CVQShape* shape)
{
    return shape->IsKindOf(RUNTIME_CLASS(CVQArea));
}

// A text of a few letters with its box at (x, y).
CVQShape* MakeText(double x, double y, double w, double h)
{
    auto* text = new CVQText(CVQText::kAutoResize);
    text->m_corners = {LongPoint{Pt(x), Pt(y)}, LongPoint{Pt(x + w), Pt(y)}, LongPoint{Pt(x + w), Pt(y + h)},
                       LongPoint{Pt(x), Pt(y + h)}};
    CStyledTextStyle style;
    style.m_font = text->m_textParams.m_font;
    text->GetBody().AppendChars("Door", 4, style);
    text->UpdateExtents();
    return text;
}

CVQShape* MakeCircle(double x, double y, double r)
{
    auto* circle = new CVQCircle(CVQCircle::kCentreRadius);
    circle->SetShapePoint(0, LongPoint{Pt(x), Pt(y)});
    circle->SetShapePoint(1, LongPoint{Pt(x + r), Pt(y)});
    circle->UpdateExtents();
    return circle;
}

// A drawing of lines, polygons, texts, circles and groups at random places
// on two pages, some of them locked and some polygons with their area
// shown, and a view over it. The same seed makes the same drawing.
struct RandomDrawing {
    explicit RandomDrawing(unsigned seed, int objects)
    {
        MakeMetricDrawing(doc, 2, 2);
        view = std::make_unique<CSolvaneView>(&doc);
        view->resize(800, 600);
        view->OnInitialUpdate();
        std::mt19937 random(seed);
        auto coordinate = [&](double limit) { return std::uniform_real_distribution<double>(10, limit)(random); };
        for (int i = 0; i < objects; ++i) {
            const double x = coordinate(1100);
            const double y = coordinate(1400);
            const double w = coordinate(80);
            const double h = coordinate(60);
            const unsigned kind = random() % 12;
            const bool polygon = kind < 4;
            CVQShape* shape = nullptr;
            if (kind < 8)
                shape = MakeBoxPolygonOrLine(polygon, x, y, w, h);
            else if (kind < 10)
                shape = MakeText(x, y, w, h);
            else if (kind < 11)
                shape = MakeCircle(x, y, h / 2);
            else {
                auto* group = new CVQGroupShape(std::vector<CVQShape*>{MakeBoxPolygonOrLine(false, x, y, w, h),
                                                                       MakeText(x + w / 2, y, w / 2, h / 2)});
                group->UpdateExtents();
                shape = group;
            }
            doc.AddShape(shape);
            if (polygon && random() % 2 == 0)
                shape->ShowAreaLabel(true, *view);
            if (random() % 7 == 0)
                shape->m_locked = 1;
        }
        view->Selecting().ClearSelectionList();
    }
    CLayer& Layer() { return *doc.GetActiveLayer(); }
    std::vector<CVQShape*> Shapes() { return {Layer().m_shapes.begin(), Layer().m_shapes.end()}; }

    CSolvaneDoc doc;
    std::unique_ptr<CSolvaneView> view;
};

// Selects a random part of the drawing in a random order, with or without
// the objects' labels, as clicks with Shift would.
void SelectRandomly(RandomDrawing& d, std::mt19937& random)
{
    std::vector<CVQShape*> shapes = d.Shapes();
    std::shuffle(shapes.begin(), shapes.end(), random);
    const size_t count = std::uniform_int_distribution<size_t>(0, shapes.size())(random);
    for (size_t i = 0; i < count; ++i)
        d.view->Services().SelectShape(shapes[i], true, random() % 2 == 0);
}

class SelectionOperationsRandom : public ViewFixture, public ::testing::WithParamInterface<unsigned> {};

// Delete against the same steps taken one object at a time through the
// document's single-object delete: oldest selected first, locked objects
// left in place, labels going with their objects and objects forgetting
// their deleted labels.
TEST_P(SelectionOperationsRandom, DeleteLeavesTheDrawingOfOneByOneDeletion)
{
    const unsigned seed = GetParam();
    RandomDrawing fast(seed, 150);
    RandomDrawing plain(seed, 150);
    ASSERT_EQ(DocBytes(fast.doc), DocBytes(plain.doc));
    std::mt19937 randomFast(seed * 7919u);
    std::mt19937 randomPlain(seed * 7919u);
    SelectRandomly(fast, randomFast);
    SelectRandomly(plain, randomPlain);
    ASSERT_EQ(fast.view->GetSelection().size(), plain.view->GetSelection().size());

    fast.view->Selecting().DeleteSelection();

    CSolvaneView& view = *plain.view;
    const std::vector<CVQShape*> selected = view.GetSelection();
    for (CVQShape* shape : selected)
        if (shape->m_locked)
            view.Services().DeselectShape(shape, false);
    while (!view.GetSelection().empty()) {
        CVQShape* shape = view.GetSelection().front();
        view.Services().DeselectShape(shape, false);
        if (IsLabel(shape)) {
            auto* label = static_cast<CVQDimStr*>(shape);
            if (label->m_pOwner && label->m_pOwner->GetAttachedLabel() == label)
                label->m_pOwner->DetachLabel();
        } else {
            shape->RemoveAreaLabel(view);
        }
        plain.doc.DeleteShape(shape);
    }

    EXPECT_TRUE(fast.view->GetSelection().empty());
    EXPECT_EQ(fast.Layer().m_shapes.GetSize(), plain.Layer().m_shapes.GetSize());
    EXPECT_EQ(DocBytes(fast.doc), DocBytes(plain.doc));
    for (const CVQShape* shape : fast.Layer().m_shapes)
        EXPECT_TRUE(shape->IsHeldByLayer());
}

// Select All takes the layer from the back; a marquee, touching or
// enclosing, adds what it takes from the back with each object's shown
// label after it, passing over what is already selected, and texts but
// while Hide Text is on.
TEST_P(SelectionOperationsRandom, SelectAllAndTheMarqueeGiveTheOrderOfAPlainWalk)
{
    const unsigned seed = GetParam();
    RandomDrawing d(seed, 200);
    std::mt19937 random(seed + 17u);

    SendCommand(*d.view, kCmdSelectAll);
    std::vector<CVQShape*> expected = d.Shapes();
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(d.view->GetSelection(), expected);

    int texts = 0;
    for (int round = 0; round < 6; ++round) {
        d.view->Selecting().DeselectAll();
        ASSERT_TRUE(d.view->GetSelection().empty());
        SelectRandomly(d, random);
        std::vector<CVQShape*> reference = d.view->GetSelection();
        auto selected = [&reference](const CVQShape* s) {
            return std::find(reference.begin(), reference.end(), s) != reference.end();
        };
        const double x = std::uniform_real_distribution<double>(0, 900)(random);
        const double y = std::uniform_real_distribution<double>(0, 1200)(random);
        const LongRect rect{Pt(x), Pt(y), Pt(x + 300), Pt(y + 300)};
        const bool touch = round % 2 == 0;
        const bool hideText = round >= 4;
        d.doc.SetHideText(hideText ? 1 : 0);
        const std::vector<CVQShape*> shapes = d.Shapes();
        for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
            CVQShape* shape = *it;
            const LongRect extents = shape->GetExtents();
            LongRect overlap = extents;
            overlap.IntersectRect(rect);
            const bool take = touch ? !(overlap == kZeroLongRect) : overlap == extents;
            if (hideText && dynamic_cast<const CVQText*>(shape))
                continue;
            if (!take || selected(shape))
                continue;
            reference.push_back(shape);
            texts += dynamic_cast<const CVQText*>(shape) ? 1 : 0;
            CVQShape* label = shape->GetShownAreaLabel();
            if (label && !selected(label))
                reference.push_back(label);
        }
        d.view->Selecting().SelectShapesInRect(rect, touch);
        EXPECT_EQ(d.view->GetSelection(), reference) << "round " << round;
    }
    d.doc.SetHideText(0);
    EXPECT_GT(texts, 0) << "the marquees took texts";
    SendCommand(*d.view, kCmdSelectNone);
    EXPECT_TRUE(d.view->GetSelection().empty());
}

// The history keeps its levels compressed; stepping back and forth brings
// back each state's bytes and its selection.
TEST_P(SelectionOperationsRandom, UndoAndRedoThroughCompressedLevelsRestoreTheBytes)
{
    const unsigned seed = GetParam();
    RandomDrawing d(seed, 400);
    std::mt19937 random(seed + 31u);
    SelectRandomly(d, random);
    const QByteArray before = DocBytes(d.doc);
    const size_t selectedBefore = d.view->GetSelection().size();

    d.view->UndoHistory().PushUndo(kMoveString);
    d.view->Selecting().DeleteSelection();
    d.doc.OffsetAllShapes(LongPoint{Pt(3), Pt(-2)});
    const QByteArray after = DocBytes(d.doc);

    ASSERT_EQ(d.view->UndoHistory().GetUndoCount(), 1);
    const CUndoHistory::CUndoItem& level = d.view->UndoHistory().GetUndoItem(0);
    EXPECT_GT(level.SnapshotBytes(), size_t(before.size()));
    EXPECT_LT(level.PackedBytes(), level.SnapshotBytes() / 2);

    d.view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(d.doc), before);
    EXPECT_EQ(d.view->GetSelection().size(), selectedBefore);
    d.view->UndoHistory().RedoAction();
    EXPECT_EQ(DocBytes(d.doc), after);
    d.view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(d.doc), before);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SelectionOperationsRandom, ::testing::Range(1u, 7u));

}  // namespace
