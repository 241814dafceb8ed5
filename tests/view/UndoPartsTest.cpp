// A snapshot whose long arrays are written in parts on several threads
// leaves the same bytes and the same layout as one written element by
// element, also when it is written over the bytes it is expected to equal;
// and an undo step that writes its present state so still brings back a
// small edit by replacing the object alone.

#include "ViewTestSupport.h"
#include "SnapshotBytes.h"
#include "ids/CommandIds.h"
#include "support/ViewCommandRoute.h"

#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Parallel.h"
#include "undo/SnapshotOverFile.h"
#include "undo/UndoHistory.h"
#include "undo/UndoPatch.h"
#include "view/SelectionOperations.h"

#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kMoveString = 517;

// A drawing of lines and boxes (some labelled, some grouped), perhaps on
// two layers, with a view over it.
struct PartsDrawing {
    PartsDrawing(unsigned seed, int objects, bool labelled, bool grouped, bool twoLayers) : random(seed)
    {
        MakeMetricDrawing(doc, 2, 2);
        view = std::make_unique<CSolvaneView>(&doc);
        view->resize(800, 600);
        view->OnInitialUpdate();
        Add(objects, labelled);
        if (grouped) {
            view->Selecting().ClearSelectionList();
            CVQShapeArray& shapes = doc.GetActiveLayer()->m_shapes;
            for (int i = 3; i < shapes.GetSize() && i < 40; i += 3)
                if (!shapes[i]->GetAttachedLabel())
                    view->Services().SelectShape(shapes[i], true, false);
            SendCommand(*view, kCmdGroup);
        }
        if (twoLayers) {
            doc.AddLayer();
            doc.SetActiveLayer(doc.GetLayerCount() - 1);
            Add(objects / 2, labelled);
        }
        view->Selecting().ClearSelectionList();
    }
    void Add(int objects, bool labelled)
    {
        std::vector<CVQShape*> shapes;
        std::vector<CVQShape*> polygons;
        for (int i = 0; i < objects; ++i) {
            const bool polygon = random() % 3 == 0;
            const double x = 10 + double(random() % 1000);
            const double y = 10 + double(random() % 1300);
            shapes.push_back(MakeBoxPolygonOrLine(polygon, x, y, 5 + double(random() % 70), 5 + double(random() % 50)));
            if (polygon && labelled && random() % 2 == 0)
                polygons.push_back(shapes.back());
        }
        // Appended as a large drawing is built, not each put in front.
        for (CVQShape* shape : shapes)
            doc.GetActiveLayer()->m_shapes.Add(shape);
        for (CVQShape* polygon : polygons)
            polygon->ShowAreaLabel(true, *view);
    }

    std::mt19937 random;
    CSolvaneDoc doc;
    std::unique_ptr<CSolvaneView> view;
};

struct LayoutWrite {
    QByteArray bytes;
    std::vector<CObject*> stored;
    std::unique_ptr<CSnapshotLayout> layout;
    bool finished = false;
    std::size_t appended = 0;
};

// The drawing's part of a snapshot, as a snapshot writes it, with its
// layout; in parts of partElements on workers threads when there are two.
LayoutWrite WriteDrawing(CSolvaneDoc& doc, unsigned workers, std::size_t partElements, CFile& file)
{
    LayoutWrite out;
    CArchive ar(&file, CArchive::store);
    ar.DeclareClasses(SnapshotClasses());
    if (workers > 1)
        ar.StoreArraysInParts(workers, SnapshotPartClasses(), partElements);
    out.layout = std::make_unique<CSnapshotLayout>(doc, SnapshotClasses());
    ar.SetStoreWatcher(out.layout.get());
    doc.Serialize(ar);
    ar.SetStoreWatcher(nullptr);
    out.finished = out.layout->Finish(doc);
    out.stored = ar.StoredObjects();
    out.appended = ar.PartsAppended();
    ar.Close();
    return out;
}

LayoutWrite WriteDrawing(CSolvaneDoc& doc, unsigned workers, std::size_t partElements)
{
    CMemFile file;
    LayoutWrite out = WriteDrawing(doc, workers, partElements, file);
    out.bytes = file.GetBytes().left(qsizetype(file.GetLength()));
    return out;
}

struct LayoutCase {
    const char* name;
    int objects;
    bool labelled;
    bool grouped;
    bool twoLayers;
    // Whether a part must have been written apart.
    bool apart;
};

void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << c.name;
}

class UndoPartsLayout : public ViewFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(UndoPartsLayout, TheLayoutOfAWriteInPartsIsTheSerialOne)
{
    const LayoutCase& c = GetParam();
    PartsDrawing d(11, c.objects, c.labelled, c.grouped, c.twoLayers);
    const LayoutWrite serial = WriteDrawing(d.doc, 0, 16);
    for (const unsigned workers : {2u, 4u}) {
        SCOPED_TRACE(workers);
        const LayoutWrite parts = WriteDrawing(d.doc, workers, 16);
        EXPECT_TRUE(parts.bytes == serial.bytes);
        EXPECT_EQ(parts.stored, serial.stored);
        EXPECT_EQ(parts.finished, serial.finished);
        EXPECT_EQ(parts.layout->Usable(), serial.layout->Usable());
        EXPECT_EQ(parts.layout->Stored(), serial.layout->Stored());
        EXPECT_TRUE(parts.layout->SameAs(*serial.layout));
        if (c.apart) {
            EXPECT_GT(parts.appended, 0u);
        }
    }
    EXPECT_TRUE(serial.finished);
}

INSTANTIATE_TEST_SUITE_P(Cases, UndoPartsLayout,
                         ::testing::Values(LayoutCase{"Plain", 300, false, false, false, true},
                                           LayoutCase{"TwoLayers", 300, false, false, true, true},
                                           LayoutCase{"Grouped", 300, false, true, false, true},
                                           LayoutCase{"Labelled", 300, true, false, false, false},
                                           LayoutCase{"LabelledAndGrouped", 300, true, true, true, false},
                                           LayoutCase{"Short", 12, false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Written over the bytes it is expected to equal: nothing is kept while the
// bytes match, and from the first difference on the bytes are the serial
// ones.
struct OverCase {
    const char* name;
    std::function<QByteArray(const QByteArray&)> expected;
    bool matching;
};

void PrintTo(const OverCase& c, std::ostream* out)
{
    *out << c.name;
}

class UndoPartsOverCache : public ViewFixture, public ::testing::WithParamInterface<OverCase> {};

TEST_P(UndoPartsOverCache, WrittenOverTheExpectedBytes)
{
    const OverCase& c = GetParam();
    PartsDrawing d(3, 400, false, false, false);
    const LayoutWrite serial = WriteDrawing(d.doc, 0, 16);
    CSnapshotOverFile file(c.expected(serial.bytes), [] { return std::make_unique<CMemFile>(); });
    const LayoutWrite parts = WriteDrawing(d.doc, 4, 16, file);
    EXPECT_GT(parts.appended, 0u);
    EXPECT_EQ(file.Matching(), c.matching);
    EXPECT_TRUE(parts.layout->SameAs(*serial.layout));
    const std::unique_ptr<CMemFile> taken = file.Take();
    EXPECT_TRUE(taken->GetBytes().left(qsizetype(taken->GetLength())) == serial.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoPartsOverCache,
    ::testing::Values(OverCase{"Equal", [](const QByteArray& b) { return b; }, true},
                      OverCase{"DiffersInALaterPart",
                               [](const QByteArray& b) {
                                   QByteArray changed = b;
                                   changed[changed.size() * 3 / 4] = char(changed[changed.size() * 3 / 4] ^ 0x55);
                                   return changed;
                               },
                               false},
                      OverCase{"DiffersInTheFirstPart",
                               [](const QByteArray& b) {
                                   QByteArray changed = b;
                                   changed[changed.size() / 5] = char(changed[changed.size() / 5] ^ 0x11);
                                   return changed;
                               },
                               false},
                      OverCase{"Shorter", [](const QByteArray& b) { return b.left(b.size() * 2 / 3); }, false},
                      // All written matches; taking the bytes leaves the rest.
                      OverCase{"Longer", [](const QByteArray& b) { return b + QByteArray(100, 'x'); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// An undo step at a drawing long enough for parts writes its present state
// in parts, and a small edit still comes back by replacing one object.
TEST_F(ViewFixture, AnUndoOfASmallEditAtALongDrawingReplacesTheObject)
{
    if (UsableCores() < 2)
        GTEST_SKIP() << "one core: nothing is written apart";
    constexpr int kObjects = int(2 * CArchiveArrayParts::kElementsPerPart) + 3000;
    PartsDrawing d(17, kObjects, false, false, false);
    d.view->UndoHistory().PushUndo(kMoveString);
    const QByteArray recorded = SnapshotOf(*d.view);
    CVQShapeArray& shapes = d.doc.GetActiveLayer()->m_shapes;
    const int place = shapes.GetSize() - 1000;
    CVQShape* const moved = shapes[place];
    moved->MoveBy(LongPoint{Pt(7), Pt(9)});
    const QByteArray edited = SnapshotOf(*d.view);
    ASSERT_FALSE(edited == recorded);

    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "undo" : "redo");
        const std::size_t appliedBefore = CSnapshotLayout::AppliedCount();
        const std::size_t partsBefore = CArchive::PartsAppendedInProgram();
        if (undo)
            d.view->UndoHistory().UndoAction();
        else
            d.view->UndoHistory().RedoAction();
        EXPECT_EQ(CSnapshotLayout::AppliedCount(), appliedBefore + 1) << "the drawing was rebuilt";
        EXPECT_GT(CArchive::PartsAppendedInProgram(), partsBefore);
        EXPECT_EQ(shapes.GetSize(), kObjects);
        if (undo) {
            EXPECT_NE(shapes[place], moved);
        }
        const QByteArray now = SnapshotOf(*d.view);
        EXPECT_TRUE(now == (undo ? recorded : edited));
        const QByteArray serial = DrawingSnapshotBytes(d.doc);
        EXPECT_TRUE(now.left(serial.size()) == serial);
    }
}

} // namespace
