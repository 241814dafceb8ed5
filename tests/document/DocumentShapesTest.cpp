#include "document/Layer.h"
#include "document/LayerDisposal.h"
#include "document/SolvaneDoc.h"
#include "model/LinkVertex.h"
#include "model/ShapeIndex.h"
#include "model/VQArea.h"
#include "model/VQDimStr.h"
#include "model/VQLineShape.h"
#include "model/VQShapeArray.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Resources.h"

#include "DocTestShape.h"
#include "DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

std::vector<CVQShape*> ShapesOf(const CLayer* layer)
{
    return {layer->m_shapes.begin(), layer->m_shapes.end()};
}

class DocumentShapes : public ::testing::Test, protected EnglishInterface {
protected:
    DocumentShapes()
    {
        MakeFactoryDocument(doc, {"A", "B", "C", "D", "E"});
        doc.AddView(&view);
    }
    DocTestShape* AddTo(int layer, double x, double y, double size = 10)
    {
        auto* shape = new DocTestShape({P(x, y), P(x + size, y + size)});
        doc.Layers()[size_t(layer)]->m_shapes.Add(shape);
        return shape;
    }
    CSolvaneDoc doc;
    RecordingView view;
};

TEST_F(DocumentShapes, AddingAndDeletingObjects)
{
    DocTestShape* first = AddTo(0, 0, 0);
    auto* added = new DocTestShape({P(1, 1)});
    doc.AddShape(added);
    EXPECT_EQ(ShapesOf(doc.GetActiveLayer()), (std::vector<CVQShape*>{added, first}));
    ASSERT_EQ(view.hints.size(), 1u);
    EXPECT_EQ(view.hints[0].hint, kHintShape);
    EXPECT_EQ(view.hints[0].object, added);
    EXPECT_TRUE(doc.IsModified());

    view.hints.clear();
    auto* replacement = new DocTestShape({P(2, 2)});
    doc.AddShape(replacement, added);
    EXPECT_EQ(ShapesOf(doc.GetActiveLayer()), (std::vector<CVQShape*>{replacement, first}));
    ASSERT_EQ(view.hints.size(), 2u);
    EXPECT_EQ(view.hints[0].object, added);
    EXPECT_EQ(view.hints[1].object, replacement);

    view.hints.clear();
    auto* x = new DocTestShape({P(3, 3)});
    auto* y = new DocTestShape({P(4, 4)});
    std::vector<CVQShape*> list{x, y};
    doc.AddShapes(list);
    EXPECT_EQ(ShapesOf(doc.GetActiveLayer()), (std::vector<CVQShape*>{y, x, replacement, first}));
    EXPECT_EQ(view.HintNumbers(), (std::vector<long>{kHintShapeList}));
    EXPECT_EQ(view.hints[0].object, &list);

    doc.Layers()[0]->m_links.AddTail(new CLinkVertex(1, x, 0));
    doc.Layers()[0]->m_links.AddTail(new CLinkVertex(1, first, 0));
    doc.DeleteShape(x);
    EXPECT_EQ(ShapesOf(doc.GetActiveLayer()), (std::vector<CVQShape*>{y, replacement, first}));
    EXPECT_TRUE(doc.Layers()[0]->m_links.IsEmpty());
    // An object of another layer is left alone.
    DocTestShape* other = AddTo(1, 0, 0);
    doc.DeleteShape(other);
    EXPECT_EQ(doc.Layers()[1]->m_shapes.GetSize(), 1);
    EXPECT_EQ(doc.CountActiveLayerShapes(false), 3);
    first->m_count = 3;
    EXPECT_EQ(doc.CountActiveLayerShapes(true), 5);
}

TEST_F(DocumentShapes, MergingLayers)
{
    DocTestShape* b0 = AddTo(1, 0, 0);
    DocTestShape* d0 = AddTo(3, 1, 1);
    DocTestShape* d1 = AddTo(3, 2, 2);
    DocTestShape* e0 = AddTo(4, 3, 3);
    doc.Layers()[1]->m_hidden = 1;
    CLayer* target = doc.Layers()[1];
    const int indices[] = {1, 3, 4};
    doc.MergeLayers(3, indices);
    ASSERT_EQ(doc.Layers().size(), 3u);
    EXPECT_EQ(doc.Layers()[0]->m_name, "A");
    EXPECT_EQ(doc.Layers()[2]->m_name, "C");
    EXPECT_EQ(doc.Layers()[1], target);
    EXPECT_EQ(target->m_name, "Merged Layer-2");
    EXPECT_EQ(doc.ActiveLayerIndex(), 1);
    EXPECT_FALSE(target->m_hidden);
    EXPECT_TRUE(doc.ActiveLayerTempShown());
    // The last layer's objects first, each layer's in its own order, behind
    // the target's own.
    EXPECT_EQ(ShapesOf(target), (std::vector<CVQShape*>{b0, e0, d0, d1}));
    EXPECT_EQ(view.HintNumbers(), (std::vector<long>{kHintActiveLayer}));
    EXPECT_EQ(view.hints[0].object, target);
}

// A replaced object that is not on the active layer stays where it is, and
// the new objects join the front of the active layer, with the hints of an
// addition: the drawing holds them, so nothing is lost or leaked.
TEST_F(DocumentShapes, ReplacingAnObjectOffTheActiveLayerStillAddsTheNewOnes)
{
    DocTestShape* front = AddTo(0, 0, 0);
    DocTestShape* elsewhere = AddTo(1, 5, 5);
    DocTestShape nowhere({P(9, 9)});
    struct Case {
        const char* what;
        CVQShape* replaced;
        bool list;
    };
    const Case cases[] = {
        {"one object, replaced on another layer", elsewhere, false},
        {"one object, replaced on no layer", &nowhere, false},
        {"a list, replaced on another layer", elsewhere, true},
        {"a list, replaced on no layer", &nowhere, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.hints.clear();
        const std::vector<CVQShape*> before = ShapesOf(doc.GetActiveLayer());
        std::vector<CVQShape*> added{new DocTestShape({P(1, 1)})};
        if (c.list) {
            added.push_back(new DocTestShape({P(2, 2)}));
            doc.AddShapes(added, c.replaced);
        } else {
            doc.AddShape(added[0], c.replaced);
        }
        std::vector<CVQShape*> expected(added.rbegin(), added.rend());
        expected.insert(expected.end(), before.begin(), before.end());
        EXPECT_EQ(ShapesOf(doc.GetActiveLayer()), expected);
        EXPECT_EQ(ShapesOf(doc.Layers()[1]), (std::vector<CVQShape*>{elsewhere}));
        ASSERT_EQ(view.hints.size(), 2u);
        EXPECT_EQ(view.hints[0].object, c.replaced);
        EXPECT_EQ(view.hints[1].hint, c.list ? kHintShapeList : kHintShape);
    }
    EXPECT_EQ(doc.GetActiveLayer()->m_shapes.GetSize(), 7);
    EXPECT_EQ(doc.GetActiveLayer()->m_shapes[6], front);
}

// Merging keeps the merged layers' links; each of their groups takes a new
// key from the target's counter, so that equal keys of different layers
// stay different groups.
TEST_F(DocumentShapes, MergingLayersKeepsTheirLinksUnderNewKeys)
{
    DocTestShape* b0 = AddTo(1, 0, 0);
    DocTestShape* b1 = AddTo(1, 20, 0);
    DocTestShape* d0 = AddTo(3, 1, 1);
    DocTestShape* d1 = AddTo(3, 2, 2);
    DocTestShape* d2 = AddTo(3, 4, 4);
    DocTestShape* e0 = AddTo(4, 3, 3);
    DocTestShape* e1 = AddTo(4, 6, 6);
    CLayer* target = doc.Layers()[1];
    target->m_links.AddTail(new CLinkVertex(5, b0, 1));
    target->m_links.AddTail(new CLinkVertex(5, b1, 0));
    target->m_lastLinkKey = 5;
    doc.Layers()[3]->m_links.AddTail(new CLinkVertex(1, d0, 1));
    doc.Layers()[3]->m_links.AddTail(new CLinkVertex(1, d1, 0));
    doc.Layers()[3]->m_links.AddTail(new CLinkVertex(-1, d2, 0));
    doc.Layers()[3]->m_links.AddTail(new CLinkVertex(-1, d0, 0));
    doc.Layers()[3]->m_links.AddTail(new CLinkVertex(-1, d0, 1));
    doc.Layers()[3]->m_lastLinkKey = 1;
    doc.Layers()[4]->m_links.AddTail(new CLinkVertex(1, e0, 0));
    doc.Layers()[4]->m_links.AddTail(new CLinkVertex(1, e1, 1));
    doc.Layers()[4]->m_lastLinkKey = 1;

    const int indices[] = {1, 3, 4};
    doc.MergeLayers(3, indices);
    ASSERT_EQ(doc.Layers()[1], target);
    struct Link {
        std::int32_t key;
        const CVQShape* shape;
        std::int32_t vertex;
        bool operator==(const Link&) const = default;
    };
    std::vector<Link> links;
    for (const CLinkVertex* link : target->m_links)
        links.push_back({link->m_key, link->Shape(), link->m_vertex});
    // The target's own, then the last merged layer's, then the one before.
    const std::vector<Link> expected{
        {5, b0, 1}, {5, b1, 0}, {6, e0, 0}, {6, e1, 1}, {7, d0, 1}, {7, d1, 0}, {-8, d2, 0}, {-8, d0, 0}, {-8, d0, 1},
    };
    EXPECT_TRUE(links == expected);
    EXPECT_EQ(target->m_lastLinkKey, 8);

    // The links work: the merged objects are still tied to each other.
    CVQShape* partner = nullptr;
    EXPECT_TRUE(e0->FindLink(target->m_links, 0, &partner));
    EXPECT_EQ(partner, e1);
    EXPECT_TRUE(d1->FindLink(target->m_links, 0, &partner));
    EXPECT_EQ(partner, d0);
}

TEST_F(DocumentShapes, MovingEverything)
{
    DocTestShape* a = AddTo(0, 10, 20);
    DocTestShape* b = AddTo(2, -5, 0);
    doc.OffsetAllShapes(P(1, -2));
    EXPECT_EQ(a->m_points[0], P(11, 18));
    EXPECT_EQ(b->m_points[1], P(6, 8));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocumentShapes, PageGridFollowsTheDrawing)
{
    EXPECT_TRUE(doc.RecalcPages(false));
    AddTo(0, 20000, 100, 10);
    EXPECT_FALSE(doc.RecalcPages(false));
    EXPECT_TRUE(doc.RecalcPages(true));
    EXPECT_EQ(doc.PagesAcross(), 12846 / 612 + 1);
    EXPECT_EQ(doc.PagesDown(), 1);
    EXPECT_EQ(view.HintNumbers(), (std::vector<long>{kHintPageGrid}));
    // 22 pages of 612 points: at most level 1.
    EXPECT_EQ(doc.MaxZoomLevel(), 1);
    view.hints.clear();
    EXPECT_TRUE(doc.RecalcPages(true));
    EXPECT_TRUE(view.hints.empty());

    AddTo(1, -1, 10);
    EXPECT_FALSE(doc.RecalcPages(false));

    doc.ExtendPagesToFit(LongRect{0, 0, F(100), F(1700)});
    EXPECT_EQ(doc.PagesDown(), 3);
    // A page size of 0 from a damaged file does not divide.
    doc.SetPageSize(doc.PageWidth(), 0);
    doc.ExtendPagesToFit(LongRect{0, 0, F(100), F(5000)});
    EXPECT_EQ(doc.PagesDown(), 5001);
}

TEST_F(DocumentShapes, DrawingAreaAndFit)
{
    EXPECT_TRUE(doc.FitsDrawingArea(P(3671, 3959)));
    EXPECT_FALSE(doc.FitsDrawingArea(P(3672, 100)));   // seven pages of 612
    EXPECT_FALSE(doc.FitsDrawingArea(P(100, 3960)));   // six pages of 792

    AddTo(0, 0, 0, 198);
    EXPECT_DOUBLE_EQ(doc.GetFitFactor(SIZE{400, 1000}), 2.0);
    EXPECT_DOUBLE_EQ(doc.GetFitFactor(SIZE{1000, 300}), 1.5);
}

TEST_F(DocumentShapes, PrintablePageSize)
{
    CPrinterSettings printer = doc.PrinterSettings();
    printer.InitPlaceholder();
    printer.SetScale(50);
    doc.SetPrinterSettings(printer);
    int width = 0;
    int height = 0;
    doc.GetPrintablePageSize(width, height);
    const SIZE mm = doc.PrinterSettings().GetPrintableSizeMM();
    EXPECT_EQ(width, MulDiv(mm.cx, 72000, 50 * 254));
    EXPECT_EQ(height, MulDiv(mm.cy, 72000, 50 * 254));
    EXPECT_GT(width, 1000);
}

TEST_F(DocumentShapes, MetricToEnglishKeepsWhatItCan)
{
    // A metric document with a layer at 1:1 (the default) and one at 1:50.
    CSolvaneDoc metric;
    MakeFactoryDocument(metric, {"Plan", "Site"});
    metric.SetUnitCode(1);
    metric.SetEnglishUnits(0);
    metric.SetResolution(28);
    metric.SetDefaultLayerScale(6);
    metric.Layers()[0]->m_scaleIndex = 6;
    metric.Layers()[1]->m_scaleIndex = 13;
    auto* plan = new DocTestShape({P(71.12, 0), P(142.24, 28)});
    metric.Layers()[0]->m_shapes.Add(plan);
    auto* site = new DocTestShape({P(10, 10)});
    metric.Layers()[1]->m_shapes.Add(site);

    ScriptedPrompts prompts;
    ScaleUnitsSettings settings;
    settings.unitCode = 0x404;
    settings.hideMetric = 0;
    settings.angleFormat = 0;
    settings.lengthPrecision = 3;
    settings.anglePrecision = 2;
    settings.defaultScale = 4;
    settings.messageId = 1033;
    EXPECT_FALSE(metric.ApplyScaleAndUnits(settings));
    // The 1:1 layer takes index 4 and grows by 72 / 71.12.
    EXPECT_EQ(metric.Layers()[0]->m_scaleIndex, 4);
    EXPECT_EQ(plan->m_points[0], P(72, 0));
    EXPECT_NEAR(plan->m_points[1].y / 65536.0, 28 * 72 / 71.12, 1e-4);
    // The 1:50 layer has no English scale and stays.
    EXPECT_EQ(metric.Layers()[1]->m_scaleIndex, 13);
    EXPECT_EQ(site->m_points[0], P(10, 10));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find("\"Site\""), std::string::npos);
    // The units are stored all the same.
    EXPECT_EQ(metric.UnitCode(), 0x404);
    EXPECT_TRUE(metric.EnglishUnits());
    EXPECT_EQ(metric.Resolution(), 72);
    EXPECT_EQ(metric.DefaultLayerScale(), 4);
    EXPECT_EQ(metric.LengthPrecision(), 3);
    EXPECT_EQ(metric.DefaultDimStandard().m_metric, 0);
    EXPECT_EQ(metric.DimUnit().m_scaleIndex, 4);
    EXPECT_EQ(metric.DimUnit().m_unitKind, CDimUnit::kFeetFractionalInches);
    EXPECT_TRUE(metric.IsModified());
}

TEST_F(DocumentShapes, NewDefaultScaleRescalesTheDefaultLayers)
{
    DocTestShape* a = AddTo(0, 100, 100);
    DocTestShape* b = AddTo(1, 100, 100);
    doc.Layers()[1]->m_scaleIndex = 12;
    ScaleUnitsSettings settings;
    settings.unitCode = doc.UnitCode();
    settings.defaultScale = 5;
    settings.angleFormat = -256;
    ASSERT_TRUE(doc.ApplyScaleAndUnits(settings));
    EXPECT_EQ(a->m_points[0], P(50, 50));
    EXPECT_EQ(doc.Layers()[0]->m_scaleIndex, 5);
    EXPECT_EQ(b->m_points[0], P(100, 100));
    EXPECT_EQ(doc.Layers()[1]->m_scaleIndex, 12);
    EXPECT_EQ(doc.AngleSnap().GetAngleFormat(), -256);

    // To a custom 1:4 from 1:2: the default layers follow the ratio.
    const int custom[] = {1, 4};
    settings.defaultScale = -1;
    settings.customRatio = custom;
    ASSERT_TRUE(doc.ApplyScaleAndUnits(settings));
    EXPECT_EQ(a->m_points[0], P(25, 25));
    EXPECT_EQ(doc.Layers()[0]->m_scaleIndex, -1);
    EXPECT_EQ(doc.CustomScaleDenominator(), 4);

    // Growth past the drawing area is refused with one message.
    AddTo(2, 300, 300);
    doc.Layers()[2]->m_scaleIndex = -1;
    ScriptedPrompts prompts;
    settings.defaultScale = 1;
    settings.customRatio = nullptr;
    EXPECT_FALSE(doc.ApplyScaleAndUnits(settings));
    EXPECT_EQ(prompts.messages, (std::vector<CString>{LoadString(1035)}));
    EXPECT_EQ(doc.Layers()[0]->m_scaleIndex, 1);
    EXPECT_EQ(a->m_points[0], P(1000, 1000));
    EXPECT_EQ(doc.Layers()[2]->m_scaleIndex, -1);
    EXPECT_EQ(doc.DefaultLayerScale(), 1);
}

// ---- the archive form with objects

QByteArray Save(CSolvaneDoc& d)
{
    CMemFile file;
    d.WriteArchiveFile(file);
    return file.Detach();
}

bool Read(CSolvaneDoc& d, const QByteArray& bytes)
{
    CMemFile file(bytes);
    return d.ReadArchiveFile(file);
}

TEST_F(DocumentShapes, ObjectsLinksAndLabelsRoundTrip)
{
    DocTestShape* a = AddTo(0, 0, 0);
    DocTestShape* b = AddTo(0, 20, 0);
    AddTo(2, 5, 5);
    auto* label = new CVQDimStr(true, nullptr);
    label->m_value = "12";
    doc.Layers()[0]->m_shapes.Add(label);
    a->SetAttachedLabel(label);
    doc.Layers()[0]->m_links.AddTail(new CLinkVertex(1, a, 1));
    doc.Layers()[0]->m_links.AddTail(new CLinkVertex(1, b, 0));
    doc.Layers()[0]->m_lastLinkKey = 1;
    const QByteArray bytes = Save(doc);

    CSolvaneDoc copy;
    ASSERT_TRUE(Read(copy, bytes));
    EXPECT_EQ(Save(copy), bytes);
    const CLayer* layer = copy.Layers()[0];
    ASSERT_EQ(layer->m_shapes.GetSize(), 3);
    const CVQShape* readA = layer->m_shapes[0];
    const auto* readLabel = dynamic_cast<const CVQDimStr*>(layer->m_shapes[2]);
    ASSERT_NE(readLabel, nullptr);
    EXPECT_EQ(readA->GetAttachedLabel(), readLabel);
    EXPECT_EQ(readLabel->m_pOwner, readA);
    EXPECT_EQ(readLabel->m_value, "12");
    ASSERT_EQ(layer->m_links.GetCount(), 2u);
    EXPECT_EQ(layer->m_links.GetAt(0)->Shape(), readA);
    EXPECT_EQ(layer->m_links.GetAt(1)->Shape(), layer->m_shapes[1]);
    EXPECT_EQ(layer->m_lastLinkKey, 1);
    EXPECT_EQ(copy.Layers()[2]->m_shapes.GetSize(), 1);
}

// A label belongs to exactly one object and the two name each other; a file
// in which they do not is refused whole, so that hiding or deleting one of
// them can never leave the other pointing at a freed object.
TEST_F(DocumentShapes, LabelsWhoseObjectsDisagreeRefuseTheFile)
{
    struct Case {
        const char* what;
        std::function<void(CVQShape& a, CVQShape& b, CVQDimStr& label, CVQDimStr& other)> spoil;
    };
    const Case cases[] = {
        {"two objects name the label, which names the second",
         [](CVQShape& a, CVQShape& b, CVQDimStr& label, CVQDimStr&) {
             a.SetAttachedLabel(&label);
             b.SetAttachedLabel(&label);
         }},
        {"two objects name the label, which names the first",
         [](CVQShape& a, CVQShape& b, CVQDimStr& label, CVQDimStr&) {
             b.SetAttachedLabel(&label);
             a.SetAttachedLabel(&label);
         }},
        {"the label names no object",
         [](CVQShape& a, CVQShape&, CVQDimStr& label, CVQDimStr&) {
             a.SetAttachedLabel(&label);
             label.m_pOwner = nullptr;
         }},
        {"the label names an object that has none",
         [](CVQShape& a, CVQShape& b, CVQDimStr& label, CVQDimStr&) {
             a.SetAttachedLabel(&label);
             label.m_pOwner = &b;
         }},
        {"the label names an object that has another label",
         [](CVQShape& a, CVQShape&, CVQDimStr& label, CVQDimStr& other) {
             a.SetAttachedLabel(&other);
             label.m_pOwner = &a;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSolvaneDoc author;
        MakeFactoryDocument(author, {"A"});
        CLayer* layer = author.Layers()[0];
        auto* a = new DocTestShape({P(0, 0), P(10, 10)});
        auto* b = new DocTestShape({P(20, 0), P(30, 10)});
        auto* label = new CVQArea(true, nullptr);
        auto* other = new CVQArea(true, nullptr);
        for (CVQShape* shape : std::initializer_list<CVQShape*>{a, b, label, other})
            layer->m_shapes.Add(shape);
        c.spoil(*a, *b, *label, *other);
        const QByteArray bytes = Save(author);

        CSolvaneDoc opened;
        MakeFactoryDocument(opened, {"Before"});
        ScriptedPrompts prompts;
        EXPECT_FALSE(Read(opened, bytes));
        EXPECT_TRUE(prompts.ShowedOneOpenFailure());
        ASSERT_EQ(opened.Layers().size(), 1u);
        EXPECT_EQ(opened.Layers()[0]->m_name, "Before");
    }

    // Each object with a label of its own reads.
    CSolvaneDoc author;
    MakeFactoryDocument(author, {"A"});
    auto* a = new DocTestShape({P(0, 0), P(10, 10)});
    auto* b = new DocTestShape({P(20, 0), P(30, 10)});
    auto* label = new CVQArea(true, nullptr);
    auto* other = new CVQArea(true, nullptr);
    for (CVQShape* shape : std::initializer_list<CVQShape*>{a, b, label, other})
        author.Layers()[0]->m_shapes.Add(shape);
    a->SetAttachedLabel(label);
    b->SetAttachedLabel(other);
    CSolvaneDoc opened;
    EXPECT_TRUE(Read(opened, Save(author)));
}

// A layer of plain objects only is checked in one quick pass; a label
// anywhere among many plain objects is still checked against its object.
TEST_F(DocumentShapes, ALabelAmongManyPlainObjectsIsStillChecked)
{
    constexpr int kPlain = 300;
    for (const int at : {0, kPlain / 2, kPlain}) {
        for (const bool spoiled : {false, true}) {
            SCOPED_TRACE(std::to_string(at) + (spoiled ? ", the label names an object that has none" : ""));
            CSolvaneDoc author;
            MakeFactoryDocument(author, {"A"});
            std::vector<CVQShape*> order;
            std::vector<DocTestShape*> plain;
            for (int i = 0; i < kPlain; ++i) {
                plain.push_back(new DocTestShape({P(i, 0), P(i + 1, 10)}));
                order.push_back(plain.back());
            }
            auto* label = new CVQArea(true, nullptr);
            order.insert(order.begin() + at, label);
            for (CVQShape* shape : order)
                author.Layers()[0]->m_shapes.Add(shape);
            DocTestShape* owner = plain[size_t((at + 7) % kPlain)];
            if (spoiled)
                label->m_pOwner = owner;
            else
                owner->SetAttachedLabel(label);
            const QByteArray bytes = Save(author);

            CSolvaneDoc opened;
            MakeFactoryDocument(opened, {"Before"});
            ScriptedPrompts prompts;
            EXPECT_EQ(Read(opened, bytes), !spoiled);
            EXPECT_EQ(prompts.ShowedOneOpenFailure(), spoiled);
            if (!spoiled) {
                ASSERT_EQ(opened.Layers().size(), 1u);
                const CLayer* layer = opened.Layers()[0];
                ASSERT_EQ(layer->m_shapes.GetSize(), kPlain + 1);
                const auto* readLabel = dynamic_cast<const CVQDimStr*>(layer->m_shapes[at]);
                ASSERT_NE(readLabel, nullptr);
                EXPECT_EQ(readLabel->m_pOwner->GetAttachedLabel(), readLabel);
            }
        }
    }
}

TEST_F(DocumentShapes, LayersOfSchemaOneHaveNoLinks)
{
    for (int i = 0; i < 3; ++i) {
        AddTo(i, i, i);
        // Written as no links and a key whose bytes are easy to find.
        doc.Layers()[size_t(i)]->m_lastLinkKey = 0x4B4E494C;
    }
    std::vector<CLayer*> layers = doc.TakeLayers();
    for (int i = 3; i < 5; ++i)
        delete layers[size_t(i)];
    layers.resize(3);
    for (CLayer* layer : layers)
        doc.AppendLayer(layer);
    QByteArray bytes = Save(doc);
    // The layer class under schema 1, and no links after each layer's objects.
    const QByteArray schema2("\xFF\xFF\x02\x00\x06\x00" "CLayer", 12);
    ASSERT_EQ(bytes.count(schema2), 1);
    bytes.replace(schema2, QByteArray("\xFF\xFF\x01\x00\x06\x00" "CLayer", 12));
    const QByteArray links("\x00\x00LINK", 6);
    ASSERT_EQ(bytes.count(links), 3);
    bytes.replace(links, QByteArray());

    CSolvaneDoc copy;
    ASSERT_TRUE(Read(copy, bytes));
    ASSERT_EQ(copy.Layers().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copy.Layers()[size_t(i)]->m_name, doc.Layers()[size_t(i)]->m_name);
        EXPECT_EQ(copy.Layers()[size_t(i)]->m_shapes.GetSize(), 1);
        EXPECT_EQ(copy.Layers()[size_t(i)]->m_lastLinkKey, 0);
        EXPECT_TRUE(copy.Layers()[size_t(i)]->m_links.IsEmpty());
    }
    // Saved again, the layers are schema 2 with their (empty) links.
    EXPECT_EQ(Save(copy).count(schema2), 1);
}

TEST_F(DocumentShapes, ReferencesToOtherLayersAreRefused)
{
    const QByteArray before = Save(doc);
    const auto refused = [&](CSolvaneDoc& source) {
        const QByteArray bytes = Save(source);
        ScriptedPrompts prompts;
        const bool read = Read(doc, bytes);
        EXPECT_EQ(Save(doc), before);
        return !read && prompts.ShowedOneOpenFailure();
    };
    {
        CSolvaneDoc source;
        MakeFactoryDocument(source, {"A", "B"});
        auto* shape = new DocTestShape({P(0, 0)});
        source.Layers()[0]->m_shapes.Add(shape);
        auto* label = new CVQDimStr(true, nullptr);
        source.Layers()[1]->m_shapes.Add(label);
        shape->SetAttachedLabel(label);
        EXPECT_TRUE(refused(source));
    }
    {
        CSolvaneDoc source;
        MakeFactoryDocument(source, {"A", "B"});
        auto* a = new DocTestShape({P(0, 0)});
        auto* b = new DocTestShape({P(1, 1)});
        source.Layers()[0]->m_shapes.Add(a);
        source.Layers()[1]->m_shapes.Add(b);
        source.Layers()[0]->m_links.AddTail(new CLinkVertex(1, a, 0));
        source.Layers()[0]->m_links.AddTail(new CLinkVertex(1, b, 0));
        EXPECT_TRUE(refused(source));
    }
    {
        // An empty place among a layer's objects.
        CSolvaneDoc source;
        MakeFactoryDocument(source, {"A"});
        source.Layers()[0]->m_shapes.Add(new DocTestShape({P(0, 0)}));
        source.Layers()[0]->m_shapes.Add(nullptr);
        EXPECT_TRUE(refused(source));
        source.Layers()[0]->m_shapes.RemoveAt(1);
    }
    {
        // A link to an object of no layer at all.
        CSolvaneDoc source;
        MakeFactoryDocument(source, {"A"});
        auto* a = new DocTestShape({P(0, 0)});
        source.Layers()[0]->m_shapes.Add(a);
        DocTestShape stray({P(5, 5)});
        source.Layers()[0]->m_links.AddTail(new CLinkVertex(1, a, 0));
        source.Layers()[0]->m_links.AddTail(new CLinkVertex(1, &stray, 0));
        EXPECT_TRUE(refused(source));
        source.Layers()[0]->m_links.DeleteAll();
    }
}

// A label whose owner stands on another layer, found while the layer's
// shapes hold no attached label at all.
TEST_F(DocumentShapes, LabelOwnedFromAnotherLayerIsRefused)
{
    const QByteArray before = Save(doc);
    CSolvaneDoc source;
    MakeFactoryDocument(source, {"A", "B"});
    auto* owner = new DocTestShape({P(0, 0)});
    source.Layers()[0]->m_shapes.Add(owner);
    source.Layers()[1]->m_shapes.Add(new DocTestShape({P(1, 1)}));
    source.Layers()[1]->m_shapes.Add(new CVQDimStr(true, owner));
    const QByteArray bytes = Save(source);
    ScriptedPrompts prompts;
    EXPECT_FALSE(Read(doc, bytes));
    EXPECT_TRUE(prompts.ShowedOneOpenFailure());
    EXPECT_EQ(Save(doc), before);
}

} // namespace

namespace {

// Deleting a list of objects: those the active layer holds go, once each
// however often they are listed, in one pass; listed objects of other layers
// stay where they are, and nothing is left marked on the objects that stay.
TEST_F(DocumentShapes, DeletingAListTakesTheActiveLayersObjectsOnce)
{
    struct Case {
        const char* what;
        std::vector<int> listed;   // indices into the objects below; 3 and 4 are on another layer
        std::vector<int> left;     // what the active layer still holds, in order
    };
    const Case cases[] = {
        {"nothing of the layer", {3, 4}, {0, 1, 2}},
        {"one", {1}, {0, 2}},
        {"all, one of them twice", {2, 0, 2, 1}, {}},
        {"mixed with another layer's", {4, 0, 3}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSolvaneDoc d;
        MakeFactoryDocument(d, {"A", "B"});
        std::vector<CVQShape*> objects;
        for (int i = 0; i < 5; ++i) {
            auto* shape = new DocTestShape({P(i * 20, 0), P(i * 20 + 10, 10)});
            d.Layers()[i < 3 ? 0 : 1]->m_shapes.Add(shape);
            objects.push_back(shape);
        }
        ASSERT_EQ(d.GetActiveLayer(), d.Layers()[0]);
        std::vector<CVQShape*> listed;
        for (const int i : c.listed)
            listed.push_back(objects[size_t(i)]);
        d.SetModifiedFlag(false);

        d.DeleteShapes(listed);

        std::vector<CVQShape*> left;
        for (const int i : c.left)
            left.push_back(objects[size_t(i)]);
        EXPECT_EQ(ShapesOf(d.Layers()[0]), left);
        EXPECT_EQ(ShapesOf(d.Layers()[1]), (std::vector<CVQShape*>{objects[3], objects[4]}));
        EXPECT_TRUE(d.IsModified());
        for (CVQShape* shape : d.Layers()[0]->m_shapes)
            EXPECT_EQ(shape->m_passMark, 0);
        for (CVQShape* shape : d.Layers()[1]->m_shapes)
            EXPECT_EQ(shape->m_passMark, 0);
    }
}

// Deleting all, most, about half or a scattered few of a large layer's
// objects (the layer indexed, as a large one is): the objects that stay
// keep their order and their place in the layer, the others are destroyed
// once each however often listed, and the layer's spatial index answers
// for what stays (and for an object added afterwards) what a plain walk
// of the layer does.
TEST_F(DocumentShapes, DeletingManyKeepsTheRestInOrderAndFound)
{
    struct Case {
        const char* what;
        std::function<bool(int)> doomed;
        bool listedTwice;
    };
    const Case cases[] = {
        {"all", [](int) { return true; }, false},
        {"all but every ninth", [](int i) { return i % 9 != 4; }, false},
        {"most, each listed twice", [](int i) { return i % 7 != 0; }, true},
        {"every other one", [](int i) { return i % 2 == 1; }, false},
        {"a scattered few", [](int i) { return i % 11 == 3; }, false},
        {"none", [](int) { return false; }, false},
    };
    constexpr int kObjects = 6000;
    constexpr int kColumns = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSolvaneDoc d;
        MakeFactoryDocument(d, {"A"});
        CVQShapeArray& array = d.GetActiveLayer()->m_shapes;
        ASSERT_GE(kObjects, CVQShapeArray::s_indexMinimum);
        std::vector<CVQShape*> listed;
        std::vector<CVQShape*> kept;
        int testShapesDoomed = 0;
        for (int i = 0; i < kObjects; ++i) {
            // Lines the index files in its grid, and every tenth an object
            // it keeps on the list every query returns.
            const double x = (i % kColumns) * 15.0, y = (i / kColumns) * 15.0;
            const LongPoint to = P(x + 10 + (i % 3) * 20, y + 10 + (i % 5) * 10);
            CVQShape* shape = nullptr;
            if (i % 10 == 0) {
                shape = new DocTestShape({P(x, y), to});
                testShapesDoomed += c.doomed(i) ? 1 : 0;
            } else {
                shape = new CVQLineShape(P(x, y), to, 0);
            }
            array.Add(shape);
            (c.doomed(i) ? listed : kept).push_back(shape);
        }
        if (c.listedTwice)
            listed.insert(listed.end(), listed.begin(), listed.end());
        // A first query builds the index, which the deletion then has to keep up.
        std::vector<CVQShape*> found;
        ASSERT_TRUE(array.QueryRect(LongRect{P(0, 0).x, P(0, 0).y, P(30, 30).x, P(30, 30).y}, found));
        const int destroyedBefore = DocTestShape::s_destroyed;

        d.DeleteShapes(listed);

        EXPECT_EQ(ShapesOf(d.GetActiveLayer()), kept);
        EXPECT_EQ(DocTestShape::s_destroyed - destroyedBefore, testShapesDoomed);
        for (const CVQShape* shape : kept) {
            EXPECT_TRUE(shape->IsHeldByLayer());
            EXPECT_EQ(shape->m_passMark, 0);
        }
        // One more object in front, then the index against the walk.
        auto* added = new DocTestShape({P(100, 100), P(140, 130)});
        array.InsertAt(0, added);
        kept.insert(kept.begin(), added);
        int answered = 0;
        for (const LongRect& rect : {LongRect{P(0, 0).x, P(0, 0).y, P(60, 45).x, P(60, 45).y},
                                     LongRect{P(95, 95).x, P(95, 95).y, P(150, 120).x, P(150, 120).y},
                                     LongRect{P(300, 200).x, P(300, 200).y, P(420, 330).x, P(420, 330).y},
                                     LongRect{P(1150, 1000).x, P(1150, 1000).y, P(1240, 1130).x, P(1240, 1130).y}}) {
            std::vector<CVQShape*> near;
            if (!array.QueryRect(rect, near))
                continue;
            ++answered;
            std::vector<CVQShape*> walked;
            for (CVQShape* shape : kept) {
                LongRect reach;
                if (!CShapeIndex::ReachOf(*shape, reach)
                    || (reach.left <= rect.right && rect.left <= reach.right && reach.top <= rect.bottom
                        && rect.top <= reach.bottom))
                    walked.push_back(shape);
            }
            EXPECT_EQ(near, walked);
        }
        if (kept.size() >= size_t(CVQShapeArray::s_indexMinimum)) {
            EXPECT_GT(answered, 0);
        }
    }
}

// Every object of a large layer deleted at once: they leave the layer at
// once and are all freed (on another thread, which the test waits for),
// whatever the index had filed; the layer goes on filing new objects.
TEST_F(DocumentShapes, DeletingAWholeLargeLayerFreesEveryObject)
{
    const int objects = int(LayerDisposal::kAsideMinimum) + 100;
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed);
        CSolvaneDoc d;
        MakeFactoryDocument(d, {"A"});
        CVQShapeArray& array = d.GetActiveLayer()->m_shapes;
        std::vector<CVQShape*> listed;
        int testShapes = 0;
        for (int i = 0; i < objects; ++i) {
            // Lines the index files in its grid, and every tenth an object
            // it keeps on the list every query returns, whose end is counted.
            const double x = (i % 300) * 4.0, y = (i / 300) * 4.0;
            if (i % 10 == 0) {
                listed.push_back(new DocTestShape({P(x, y), P(x + 3, y + 2)}));
                ++testShapes;
            } else {
                listed.push_back(new CVQLineShape(P(x, y), P(x + 3, y + 2), 0));
                listed.back()->UpdateExtents();
            }
            array.Add(listed.back());
        }
        std::vector<CVQShape*> found;
        if (indexed) {
            ASSERT_TRUE(array.QueryRect(LongRect{P(0, 0).x, P(0, 0).y, P(30, 30).x, P(30, 30).y}, found));
        }
        const int destroyedBefore = DocTestShape::s_destroyed;
        d.DeleteShapes(listed);
        EXPECT_TRUE(array.IsEmpty());
        LayerDisposal::Wait();
        EXPECT_EQ(DocTestShape::s_destroyed - destroyedBefore, testShapes);
        auto* added = new CVQLineShape(P(10, 10), P(20, 20), 0);
        added->UpdateExtents();
        array.Add(added);
        const int savedMinimum = CVQShapeArray::s_indexMinimum;
        CVQShapeArray::s_indexMinimum = 0;
        found.clear();
        EXPECT_TRUE(array.QueryRect(LongRect{P(0, 0).x, P(0, 0).y, P(30, 30).x, P(30, 30).y}, found));
        CVQShapeArray::s_indexMinimum = savedMinimum;
        EXPECT_EQ(found, std::vector<CVQShape*>{added});
    }
}

}  // namespace
