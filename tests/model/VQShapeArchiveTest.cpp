// The common archive form of shapes, the attached label shared by identity,
// and the deep copy.

#include "document/VersionDoc.h"
#include "model/TestShapes.h"
#include "model/VQArea.h"
#include "model/VQShape.h"
#include "model/VQShapeArray.h"
#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A shape with every common member away from its default.
void Fill(CVQShape& shape)
{
    // The negative datum and extents cover signed values; the empty string and the one of 300
    // characters cover both forms of the string length.
    shape.m_pen.m_kind = kPaintPattern;
    shape.m_pen.m_flags = 0x23;
    shape.m_pen.m_endMarks = 0x51;
    shape.m_pen.m_widthCode = 161;
    shape.m_pen.m_value = 75;
    shape.m_pen.m_opacity = 128;
    shape.m_rotation = 0x1E0000;
    shape.m_datumCode = 2;
    shape.m_datum = {0x10000, -0x20000};
    shape.m_extents = {-5, -6, 0x70000, 0x80000};
    shape.m_locked = 1;
    shape.SetInfo("Door", "", "F3 text", CString(300, 'x'), "5");
}

// The bytes of Fill's members after the class record.
Bytes FilledMembers(bool withOpacity)
{
    Bytes b;
    // The pen is four single bytes and its value as a double word. The opacity follows as another
    // double word except in the version 1 form, which makes 12 bytes or 8.
    b.b(kPaintPattern).b(0x23).b(0x51).b(161).d(75);
    if (withOpacity)
        b.d(128);
    b.d(0x1E0000).w(2).d(0x10000).d(DWORD(-0x20000));
    b.d(DWORD(-5)).d(DWORD(-6)).d(0x70000).d(0x80000).b(1);
    // A string carries its length in one byte. 300 does not fit, so 0xFF is written first and the
    // true length follows as a word.
    b.str("Door").str("").str("F3 text").b(0xFF).w(300).raw(std::string(300, 'x')).str("5");
    return b;
}

TEST(VQShapeArchive, CommonMembersHaveTheirByteForm)
{
    CVQShape shape;
    Fill(shape);
    const QByteArray bytes = Store([&](CArchive& ar) { ar.WriteObject(&shape); });
    Bytes expected = Bytes().newClass("CVQShape");
    // The closing zero word is the reference to the attached label, null here. FilledMembers runs
    // twice, but both results live until the end of the statement, so the pointer from the first
    // stays valid for raw.
    expected.raw(FilledMembers(true).data.constData(), size_t(FilledMembers(true).data.size())).w(0);
    EXPECT_EQ(bytes, expected.data);
}

TEST(VQShapeArchive, AVersion1DocumentHasNoPenOpacity)
{
    CVQShape shape;
    Fill(shape);
    CVersionDoc doc;
    doc.Tables().m_archiveVersion = 1;
    const QByteArray bytes = Store([&](CArchive& ar) {
        // The version comes from the archive's document, so the document has to be set before
        // Serialize runs.
        ar.m_pDocument = &doc;
        shape.Serialize(ar);
    });
    EXPECT_EQ(bytes, (FilledMembers(false).w(0).data));
}

TEST(VQShapeArchive, ReadsBackAndStoresTheSameBytes)
{
    TestPolyShape shape({P(1, 2), P(3, -4)});
    Fill(shape);
    const QByteArray once = Store([&](CArchive& ar) { ar.WriteObject(&shape); });
    CVQShape* read = nullptr;
    Load(once, [&](CArchive& ar) { ar >> read; });
    ASSERT_NE(read, nullptr);
    std::unique_ptr<CVQShape> owned(read);
    EXPECT_EQ(read->GetRuntimeClass(), RUNTIME_CLASS(TestPolyShape));
    EXPECT_EQ(read->m_pen, shape.m_pen);
    EXPECT_EQ(read->m_datum, shape.m_datum);
    // Fill's extents do not fit the two points of this shape. Finding them again shows that
    // reading takes the stored extents and does not recalculate them.
    EXPECT_EQ(read->m_extents, shape.m_extents);
    EXPECT_EQ(read->GetInfoArray(), shape.GetInfoArray());
    EXPECT_EQ(read->m_locked, 1);
    const QByteArray twice = Store([&](CArchive& ar) { ar.WriteObject(read); });
    // Storing the read shape again also covers what is not compared above, such as the rotation
    // and the points.
    EXPECT_EQ(twice, once);
}

TEST(VQShapeArchive, OnlyALockedByteOfOneLocks)
{
    for (const BYTE stored : {BYTE(0), BYTE(1), BYTE(2), BYTE(0xFF)}) {
        CVQShape shape;
        shape.m_locked = 1;
        QByteArray bytes = Store([&](CArchive& ar) { shape.Serialize(ar); });
        // pen 12 bytes, rotation 4, datum code 2, datum 8, extents 16
        bytes[12 + 4 + 2 + 8 + 16] = char(stored);
        CVQShape read;
        Load(bytes, [&](CArchive& ar) { read.Serialize(ar); });
        // 0, 2 and 0xFF each load as unlocked, and the raw 2 or 0xFF is not kept in the member.
        EXPECT_EQ(read.m_locked, stored == 1 ? 1 : 0) << int(stored);
    }
}

TEST(VQShapeArchive, NewShapeHasTheDocumentedDefaults)
{
    CVQShape shape;
    EXPECT_EQ(shape.m_rotation, 0);
    EXPECT_EQ(shape.m_datumCode, CVQShape::kDatumCenter);
    EXPECT_EQ(shape.m_datum, kZeroLongPoint);
    EXPECT_EQ(shape.m_extents, kZeroLongRect);
    EXPECT_EQ(shape.m_locked, 0);
    for (const CString& field : shape.GetInfoArray())
        EXPECT_TRUE(field.empty());
    EXPECT_EQ(shape.GetAttachedLabel(), nullptr);
    EXPECT_EQ(shape.m_pen, PenModel());
}

// A layer-like record: an array of shapes in which both a shape and its area
// label stand, in either order.
TEST(VQShapeArchive, ALabelInTheLayerAndOnItsShapeIsReadBackAsOneObject)
{
    // An archive writes an object in full the first time and afterwards as a reference by number.
    // Shape and label point at each other, so either may be met first, and both orders have to end
    // in the same pair.
    for (const bool labelFirst : {false, true}) {
        auto* shape = new TestPolyShape({P(0, 0), P(10, 0), P(10, 10)}, true);
        auto* label = new CVQArea(true, shape);
        label->m_value = "50.00 in\xB2";
        shape->SetAttachedLabel(label);
        CVQShapeArray layer;
        layer.Add(labelFirst ? static_cast<CVQShape*>(label) : shape);
        layer.Add(labelFirst ? static_cast<CVQShape*>(shape) : label);

        const QByteArray bytes = Store([&](CArchive& ar) { layer.Serialize(ar); });
        // The array does not own its shapes, so it is emptied first and the two are deleted by
        // hand. Deleting the shape leaves its label alive, which is why the label needs a delete
        // too.
        layer.RemoveAll();
        delete shape;
        delete label;

        CVQShapeArray read;
        std::vector<CObject*> unowned;
        Load(bytes, [&](CArchive& ar) {
            read.Serialize(ar);
            ar.Close();
            unowned = ar.UnownedObjects();
        });
        ASSERT_EQ(read.GetSize(), 2);
        auto* readShape = dynamic_cast<TestPolyShape*>(read[labelFirst ? 1 : 0]);
        auto* readLabel = dynamic_cast<CVQArea*>(read[labelFirst ? 0 : 1]);
        ASSERT_NE(readShape, nullptr);
        ASSERT_NE(readLabel, nullptr);
        EXPECT_EQ(readShape->GetAttachedLabel(), readLabel) << labelFirst;
        EXPECT_EQ(readLabel->m_pOwner, readShape) << labelFirst;
        EXPECT_EQ(readShape->GetShownAreaLabel(), readLabel);
        EXPECT_EQ(readLabel->m_value, "50.00 in\xB2");
        EXPECT_TRUE(unowned.empty());
        EXPECT_TRUE(readLabel->IsHeldByLayer());
        // The pointers are copied out because RemoveAll empties the array without deleting the
        // shapes.
        const std::vector<CVQShape*> shapes(read.begin(), read.end());
        read.RemoveAll();
        for (CVQShape* s : shapes)
            delete s;
    }
}

TEST(VQShapeArchive, ALabelThatIsNotADimensionTextIsRefused)
{
    // A shape whose label reference names a plain shape.
    CVQShape inner;
    QByteArray innerBytes = Store([&](CArchive& ar) { inner.Serialize(ar); });
    innerBytes.chop(2);   // its own null label
    Bytes bytes = Bytes().newClass("CVQShape");
    bytes.raw(innerBytes.constData(), size_t(innerBytes.size()));
    // The top bit marks a class the archive has already named, and 1 is its index: the CVQShape
    // recorded at the start. An attached label must be a CVQDimStr, so this class is refused.
    bytes.w(0x8001);   // the label: a new CVQShape
    EXPECT_EQ(LoadError(bytes, [](CArchive& ar) { delete ar.ReadObject<CVQShape>(); }),
              CArchiveException::badClass);
}

TEST(VQShapeArchive, ADamagedShapeFailsWithoutLeavingAnythingBehind)
{
    CVQShape shape;
    Fill(shape);
    const QByteArray bytes = Store([&](CArchive& ar) { ar.WriteObject(&shape); });
    // Tries each length from nothing up to one byte short of complete. When ReadObject throws, the
    // delete around it is not reached, so freeing a half-read shape is up to the reading code.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut)
        EXPECT_EQ(LoadError(bytes.left(cut), [](CArchive& ar) { delete ar.ReadObject<CVQShape>(); }),
                  CArchiveException::endOfFile)
            << cut;
}

// ---- the deep copy

TEST(VQShapeCopy, CopiesEveryMemberAndGivesTheCopyALabelOfItsOwn)
{
    TestPolyShape shape({P(0, 0), P(4, 0), P(4, 3)}, true);
    Fill(shape);
    shape.m_pen.m_kind = kPaintColor;
    shape.m_pen.m_value = 0x123456;
    auto* label = new CVQArea(true, &shape);
    label->m_value = "6";
    shape.SetAttachedLabel(label);

    std::unique_ptr<CVQShape> copy = shape.CreateCopy();
    ASSERT_NE(copy, nullptr);
    auto* polyCopy = dynamic_cast<TestPolyShape*>(copy.get());
    ASSERT_NE(polyCopy, nullptr);
    EXPECT_EQ(polyCopy->m_points, shape.m_points);
    EXPECT_EQ(copy->m_pen, shape.m_pen);
    EXPECT_EQ(copy->m_pen.m_opacity, 128);   // no document: opacity travels
    EXPECT_EQ(copy->GetInfoArray(), shape.GetInfoArray());

    CVQDimStr* copiedLabel = copy->GetAttachedLabel();
    ASSERT_NE(copiedLabel, nullptr);
    EXPECT_NE(copiedLabel, label);
    EXPECT_EQ(copiedLabel->m_pOwner, copy.get());
    EXPECT_EQ(copiedLabel->m_value, "6");
    EXPECT_FALSE(copiedLabel->IsHeldByLayer());
    EXPECT_EQ(label->m_pOwner, &shape);

    // A plain delete of a shape leaves its label alive, so the copy is released from the
    // unique_ptr and goes through DeleteCopy. The original is on the stack, and only its label has
    // to be deleted.
    CVQShape::DeleteCopy(copy.release());
    shape.DeleteAttachedLabel();
}

// The owner of a copied label is not copied with it: the copy has no owner,
// never one that the copy freed on its way.
TEST(VQShapeCopy, ACopyOfALabelHasNoOwner)
{
    TestPolyShape shape({P(0, 0), P(4, 0), P(4, 3)}, true);
    auto* label = new CVQArea(true, &shape);
    label->m_value = "6";
    shape.SetAttachedLabel(label);

    std::unique_ptr<CVQShape> copy = label->CreateCopy();
    auto* copiedLabel = dynamic_cast<CVQArea*>(copy.get());
    ASSERT_NE(copiedLabel, nullptr);
    EXPECT_EQ(copiedLabel->m_pOwner, nullptr);
    EXPECT_EQ(copiedLabel->GetShownAreaLabel(), nullptr);
    EXPECT_EQ(copiedLabel->m_value, "6");
    // The original pair is untouched.
    EXPECT_EQ(label->m_pOwner, &shape);
    EXPECT_EQ(shape.GetAttachedLabel(), label);

    copy.reset();
    shape.DeleteAttachedLabel();
}

TEST(VQShapeCopy, ACopyOfAnOwnBitmapPenHasItsOwnBitmap)
{
    CVQShape shape;
    shape.m_pen.SetOwnBitmap(BitmapTable::Add(Dib::Create(8, 8, 1)));
    // Counted after the original's bitmap was added. The copy adds one entry, and the end of the
    // inner block, which destroys the copy, takes it away again.
    const size_t before = BitmapTable::Count();
    {
        std::unique_ptr<CVQShape> copy = shape.CreateCopy();
        EXPECT_EQ(copy->m_pen.m_kind, kPaintBitmap);
        EXPECT_NE(copy->m_pen.OwnBitmap(), shape.m_pen.OwnBitmap());
        EXPECT_EQ(BitmapTable::Count(), before + 1);
    }
    EXPECT_EQ(BitmapTable::Count(), before);
}

// ---- the attached label

TEST(VQShapeLabel, AttachingPointsTheLabelBackAndDetachingHandsItOver)
{
    CVQShape shape;
    auto* label = new CVQArea(true, nullptr);
    EXPECT_EQ(shape.SetAttachedLabel(label), label);
    EXPECT_EQ(label->m_pOwner, &shape);
    EXPECT_EQ(shape.SetAttachedLabel(label), label);   // the same label again stays
    EXPECT_EQ(shape.GetAttachedLabel(), label);

    // A label standing in a layer may be attached; it is not destroyed.
    CVQShapeArray layer;
    auto* inLayer = new CVQArea(true, nullptr);
    layer.Add(inLayer);
    shape.SetAttachedLabel(inLayer);   // destroys the first label, held by no layer
    EXPECT_EQ(inLayer->m_pOwner, &shape);
    // Detaching gives the label back undestroyed, so the test has to delete it, after the layer
    // has let go of it.
    EXPECT_EQ(shape.DetachLabel(), inLayer);
    EXPECT_EQ(shape.GetAttachedLabel(), nullptr);
    layer.RemoveAll();
    delete inLayer;
}

TEST(VQShapeLabel, ShownOnlyWhileTheLabelIsAttached)
{
    TestPolyShape shape({P(0, 0), P(1, 0), P(0, 1)}, true);
    EXPECT_FALSE(shape.HasAreaLabel());
    EXPECT_EQ(shape.GetShownAreaLabel(), nullptr);
    // Built with false, the label belongs to the shape but is not shown: HasAreaLabel only asks
    // whether there is one, while GetShownAreaLabel also needs m_attached.
    auto* label = new CVQArea(false, nullptr);
    shape.SetAttachedLabel(label);
    EXPECT_TRUE(shape.HasAreaLabel());
    EXPECT_EQ(shape.GetShownAreaLabel(), nullptr);
    EXPECT_EQ(label->GetShownAreaLabel(), nullptr);
    label->m_attached = 1;
    EXPECT_EQ(shape.GetShownAreaLabel(), label);
    EXPECT_EQ(label->GetShownAreaLabel(), &shape);   // a label answers its owner
    shape.DeleteAttachedLabel();
    EXPECT_EQ(shape.GetAttachedLabel(), nullptr);

    CVQShape open;   // no area: an attached label is not an area label
    open.SetAttachedLabel(new CVQArea(true, nullptr));
    EXPECT_FALSE(open.HasAreaLabel());
    open.DeleteAttachedLabel();
}

TEST(VQShapeLabelDeathTest, DestroyingALabelALayerHoldsIsRefused)
{
    CVQShape shape;
    CVQShapeArray layer;
    auto* label = new CVQArea(true, nullptr);
    layer.Add(label);
    shape.SetAttachedLabel(label);
    // EXPECT_DEATH runs its statement in a child process, so the label is still attached here
    // afterwards. Setting null would destroy the old label as well, hence the same refusal.
    EXPECT_DEATH(shape.DeleteAttachedLabel(), "IsHeldByLayer");
    EXPECT_DEATH(shape.SetAttachedLabel(nullptr), "IsHeldByLayer");
    shape.DetachLabel();
    layer.RemoveAll();
    delete label;
}

// ---- the layer's array

TEST(VQShapeArray, GetPrevWalksFromTheBackToTheFront)
{
    CVQShape a, b, c;
    CVQShapeArray array;
    array.Add(&a);
    array.Add(&b);
    array.Add(&c);
    std::vector<CVQShape*> order;
    // The position is the index plus one: it starts at the size, 3, yields the element at index 2
    // and drops by one, so 0 ends the loop.
    for (int position = array.GetSize(); position != 0;)
        order.push_back(array.GetPrev(position));
    EXPECT_EQ(order, (std::vector<CVQShape*>{&c, &b, &a}));

    // With three shapes the valid positions are 1 to 3. A refused position must leave the caller's
    // variable as it was.
    for (int bad : {0, -1, 4}) {
        int position = bad;
        EXPECT_THROW(array.GetPrev(position), CInvalidArgException) << bad;
        EXPECT_EQ(position, bad);
    }
    array.RemoveAll();
}

TEST(VQShapeArray, TellsShapesWhileItHoldsThem)
{
    CVQShape a, b;
    {
        CVQShapeArray first, second;
        first.InsertAt(0, &a);
        // Inserting at 0 pushes a to index 1, which is why RemoveAt(1) below takes out a and
        // leaves b.
        first.InsertAt(0, &b);
        EXPECT_EQ(first[0], &b);
        second.Add(&a);
        first.RemoveAt(1);
        EXPECT_TRUE(a.IsHeldByLayer());   // still in the second
        // SetAt lets go of a and takes hold of b, which now stands in both arrays. A simple flag
        // would not do for this: a, removed from the first array, still had to count as held by
        // the second.
        second.SetAt(0, &b);
        EXPECT_FALSE(a.IsHeldByLayer());
        EXPECT_TRUE(b.IsHeldByLayer());
        EXPECT_EQ(first.Find(&b), 0);
        EXPECT_EQ(first.Find(&a), -1);
        EXPECT_THROW(first.RemoveAt(1), CInvalidArgException);
        first.RemoveAll();
        second.RemoveAll();
    }
    EXPECT_FALSE(a.IsHeldByLayer());
    EXPECT_FALSE(b.IsHeldByLayer());
}

} // namespace
