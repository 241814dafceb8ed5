// An array whose objects all go out at once (a delete of everything) and come
// back (its undo): the same list put back holds the objects again with the
// spatial index and the count of texts they had, and the array's contents
// mark is the one it had before, while every change after still gets a mark
// never given before; a list changed meanwhile, or an array not empty, is
// handled as plain insertions or refused.

#include "model/VQRectangle.h"
#include "model/VQShapeArray.h"
#include "model/VQText.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

struct Objects {
    // Front to back: text, rect, text, rect, ... at different places.
    explicit Objects(int n)
    {
        for (int i = 0; i < n; ++i) {
            if (i % 2 == 0)
                owned.push_back(std::make_unique<CVQText>());
            else
                owned.push_back(std::make_unique<CVQRectangle>(CVQRectangle::kCornerDrawn));
            const Fixed at = IntToFixed(10 * i);
            owned.back()->SetExtents(LongRect{at, at, at + IntToFixed(5), at + IntToFixed(5)});
        }
    }
    std::vector<std::unique_ptr<CVQShape>> owned;
};

std::vector<CVQShape*> Near(const CVQShapeArray& array, const LongRect& rect)
{
    std::vector<CVQShape*> found;
    if (!array.QueryRect(rect, found))
        return array.Objects();
    return found;
}

class ShapeArrayTakeAll : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedMinimum = CVQShapeArray::s_indexMinimum;
        CVQShapeArray::s_indexMinimum = 0;
    }
    void TearDown() override { CVQShapeArray::s_indexMinimum = m_savedMinimum; }
    int m_savedMinimum = 0;
};

TEST_F(ShapeArrayTakeAll, TheSameListComesBackWithItsIndexTextsAndMark)
{
    Objects objects(9);
    CVQShapeArray array;
    for (auto& object : objects.owned)
        array.Add(object.get());
    const LongRect middle{IntToFixed(28), IntToFixed(28), IntToFixed(52), IntToFixed(52)};
    const std::vector<CVQShape*> nearBefore = Near(array, middle);
    ASSERT_FALSE(nearBefore.empty());
    const std::vector<CVQShape*> list = array.Objects();
    const CVQShapeArray::ContentsMark before = array.GetContentsMark();

    std::vector<CVQShape*> taken;
    CVQShapeArray::HeldIndex index;
    array.TakeAll(taken, index);
    EXPECT_TRUE(array.IsEmpty());
    EXPECT_EQ(array.GetTextCount(), 0);
    EXPECT_EQ(taken, list);
    EXPECT_NE(array.GetContentsMark(), before);
    for (const CVQShape* shape : taken)
        EXPECT_FALSE(shape->IsHeldByLayer());
    // Changes meanwhile, each given a mark of its own.
    Objects other(1);
    array.Add(other.owned[0].get());
    const CVQShapeArray::ContentsMark meanwhile = array.GetContentsMark();
    array.RemoveAll();
    EXPECT_NE(array.GetContentsMark(), meanwhile);

    array.PutBackAll(taken, index);
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(array.Objects(), list);
    EXPECT_EQ(array.GetContentsMark(), before);
    EXPECT_EQ(array.GetTextCount(), 5);
    for (const CVQShape* shape : array) {
        EXPECT_TRUE(shape->IsHeldByLayer());
        // Filed before any query asks.
        EXPECT_TRUE(array.IndexFiles(shape));
    }
    EXPECT_EQ(Near(array, middle), nearBefore);
    // The next change is told from every contents the array had.
    array.Add(other.owned[0].get());
    EXPECT_NE(array.GetContentsMark(), before);
    EXPECT_NE(array.GetContentsMark(), meanwhile);
    array.RemoveAll();
}

TEST_F(ShapeArrayTakeAll, AnotherListOrAnotherArrayTakesTheObjectsAsInsertions)
{
    struct Row {
        const char* name;
        bool dropOne;     // the list loses its last object before it goes back
        bool otherArray;  // it goes into an array of its own
    };
    for (const Row row : {Row{"a changed list", true, false}, Row{"into another array", false, true},
                          Row{"a changed list into another array", true, true}}) {
        SCOPED_TRACE(row.name);
        Objects objects(9);
        CVQShapeArray array;
        for (auto& object : objects.owned)
            array.Add(object.get());
        const LongRect middle{IntToFixed(28), IntToFixed(28), IntToFixed(52), IntToFixed(52)};
        (void)Near(array, middle);
        const CVQShapeArray::ContentsMark before = array.GetContentsMark();
        std::vector<CVQShape*> taken;
        CVQShapeArray::HeldIndex index;
        array.TakeAll(taken, index);
        if (row.dropOne)
            taken.pop_back();
        const std::vector<CVQShape*> list = taken;
        CVQShapeArray other;
        CVQShapeArray& into = row.otherArray ? other : array;
        into.PutBackAll(taken, index);
        EXPECT_EQ(into.Objects(), list);
        EXPECT_NE(into.GetContentsMark(), before);
        int texts = 0;
        for (const CVQShape* shape : list)
            texts += shape->IsKindOf(RUNTIME_CLASS(CVQText)) ? 1 : 0;
        EXPECT_EQ(into.GetTextCount(), texts);
        for (const CVQShape* shape : list)
            EXPECT_TRUE(shape->IsHeldByLayer());
        // Queries answer what an array the list was added to answers.
        const std::vector<CVQShape*> found = Near(into, middle);
        into.RemoveAll();
        CVQShapeArray added;
        for (CVQShape* shape : list)
            added.Add(shape);
        EXPECT_EQ(found, Near(added, middle));
        added.RemoveAll();
    }
}

TEST_F(ShapeArrayTakeAll, AnArrayNotEmptyRefusesTheListAndChangesNothing)
{
    Objects objects(4);
    Objects more(1);
    CVQShapeArray array;
    for (auto& object : objects.owned)
        array.Add(object.get());
    std::vector<CVQShape*> taken;
    CVQShapeArray::HeldIndex index;
    array.TakeAll(taken, index);
    const std::vector<CVQShape*> list = taken;
    array.Add(more.owned[0].get());
    const CVQShapeArray::ContentsMark mark = array.GetContentsMark();
    EXPECT_THROW(array.PutBackAll(taken, index), CInvalidArgException);
    EXPECT_EQ(taken, list);
    EXPECT_EQ(array.GetSize(), 1);
    EXPECT_EQ(array.GetContentsMark(), mark);
    // The index held is let go of while its objects live; they go into an
    // array afresh.
    index.Drop();
    array.RemoveAll();
    array.PutBackAll(taken, index);
    EXPECT_EQ(array.Objects(), list);
    for (const CVQShape* shape : list)
        EXPECT_TRUE(shape->IsHeldByLayer());
    array.RemoveAll();
}

}  // namespace
