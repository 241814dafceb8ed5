// A layer's object array keeps how many of its objects are texts, so that
// the Text menu's Select All Text can ask without walking a large layer:
// the count must match the objects after every kind of insertion and
// removal, and after loading.

#include "model/VQRectangle.h"
#include "model/VQShapeArray.h"
#include "model/VQText.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

int CountTexts(const CVQShapeArray& array)
{
    int n = 0;
    for (const CVQShape* shape : array)
        n += shape && shape->IsKindOf(RUNTIME_CLASS(CVQText)) ? 1 : 0;
    return n;
}

// The array written to the file, or read from it.
void Archive(CVQShapeArray& array, CMemFile& file, CArchive::Mode mode)
{
    CArchive ar(&file, mode);
    array.Serialize(ar);
    ar.Close();
}

class ShapeArrayTextCount : public ::testing::Test {
public:
    void TearDown() override { m_array.RemoveAll(); }

    CVQShape* Text()
    {
        m_owned.push_back(std::make_unique<CVQText>());
        return m_owned.back().get();
    }
    CVQShape* Rect()
    {
        m_owned.push_back(std::make_unique<CVQRectangle>(CVQRectangle::kCornerDrawn));
        return m_owned.back().get();
    }
    // Front to back: text, rect, text, rect, text.
    void Fill()
    {
        for (int i = 0; i < 5; ++i)
            m_array.Add(i % 2 == 0 ? Text() : Rect());
    }

    std::vector<std::unique_ptr<CVQShape>> m_owned;
    CVQShapeArray m_array;
};

TEST_F(ShapeArrayTextCount, EveryChangeKeepsTheCountOfTexts)
{
    struct Row {
        const char* name;
        std::function<void(ShapeArrayTextCount&)> change;
        int texts;
    };
    const Row rows[] = {
        {"add a text", [](ShapeArrayTextCount& t) { t.m_array.Add(t.Text()); }, 4},
        {"insert a text in front", [](ShapeArrayTextCount& t) { t.m_array.InsertAt(0, t.Text()); }, 4},
        {"insert a rectangle", [](ShapeArrayTextCount& t) { t.m_array.InsertAt(2, t.Rect()); }, 3},
        {"remove a text", [](ShapeArrayTextCount& t) { t.m_array.RemoveAt(0); }, 2},
        {"remove a rectangle", [](ShapeArrayTextCount& t) { t.m_array.RemoveAt(1); }, 3},
        {"remove a run", [](ShapeArrayTextCount& t) { t.m_array.RemoveAt(1, 3); }, 2},
        {"a text replaced by a rectangle", [](ShapeArrayTextCount& t) { t.m_array.SetAt(2, t.Rect()); }, 2},
        {"a rectangle replaced by a text", [](ShapeArrayTextCount& t) { t.m_array.SetAt(1, t.Text()); }, 4},
        {"an empty place filled", [](ShapeArrayTextCount& t) {
             t.m_array.SetAt(0, nullptr);
             t.m_array.SetAt(0, t.Text());
         }, 3},
        {"remove the texts", [](ShapeArrayTextCount& t) {
             t.m_array.RemoveIf([](const CVQShape* s) { return s->IsKindOf(RUNTIME_CLASS(CVQText)); });
         }, 0},
        {"remove all", [](ShapeArrayTextCount& t) { t.m_array.RemoveAll(); }, 0},
        {"splice in two texts, drop a text and a rectangle", [](ShapeArrayTextCount& t) {
             t.m_array.Splice({{0, t.Text()}, {2, nullptr}, {3, nullptr}, {5, t.Text()}});
         }, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_array.RemoveAll();
        Fill();
        ASSERT_EQ(m_array.GetTextCount(), 3);
        row.change(*this);
        EXPECT_EQ(m_array.GetTextCount(), row.texts);
        EXPECT_EQ(m_array.GetTextCount(), CountTexts(m_array));
    }
}

TEST_F(ShapeArrayTextCount, ALoadedArrayCountsItsTexts)
{
    Fill();
    CMemFile file;
    Archive(m_array, file, CArchive::store);
    file.SeekToBegin();
    CVQShapeArray loaded;
    Archive(loaded, file, CArchive::load);
    EXPECT_EQ(loaded.GetSize(), 5);
    EXPECT_EQ(loaded.GetTextCount(), 3);
    std::vector<std::unique_ptr<CVQShape>> objects;
    for (CVQShape* shape : loaded)
        objects.emplace_back(shape);
    loaded.RemoveAll();
    EXPECT_EQ(loaded.GetTextCount(), 0);
}

// Loading appends the objects read in their order, each held by the array
// and counted, whether the array was empty, held objects already, or had
// its spatial index made (which then files the new ones as well).
TEST_F(ShapeArrayTextCount, LoadingAppendsTheObjectsInOrderHeldAndCounted)
{
    struct Row {
        const char* name;
        int before;
        bool indexed;
    };
    const Row rows[] = {
        {"into an empty array", 0, false},
        {"after objects already held", 3, false},
        {"after objects, with the index made", 3, true},
    };
    const int savedMinimum = CVQShapeArray::s_indexMinimum;
    CVQShapeArray::s_indexMinimum = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_array.RemoveAll();
        Fill();
        CMemFile file;
        Archive(m_array, file, CArchive::store);
        file.SeekToBegin();
        CVQShapeArray loaded;
        for (int i = 0; i < row.before; ++i)
            loaded.Add(i % 2 == 0 ? Rect() : Text());
        std::vector<CVQShape*> found;
        if (row.indexed)
            (void)loaded.QueryRect(LongRect{-1, -1, 1, 1}, found);
        Archive(loaded, file, CArchive::load);
        std::vector<std::unique_ptr<CVQShape>> objects;
        for (int i = row.before; i < loaded.GetSize(); ++i)
            objects.emplace_back(loaded[i]);
        ASSERT_EQ(loaded.GetSize(), row.before + 5);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(loaded[row.before + i]->GetRuntimeClass(), m_array[i]->GetRuntimeClass()) << i;
            EXPECT_TRUE(loaded[row.before + i]->IsHeldByLayer()) << i;
        }
        EXPECT_EQ(loaded.GetTextCount(), CountTexts(loaded));
        EXPECT_EQ(loaded.GetTextCount(), 3 + row.before / 2);
        // Every object in the array has its place in the stacking order.
        if (row.indexed) {
            std::int64_t last = -1;
            for (int i = 0; i < loaded.GetSize(); ++i) {
                std::int64_t key = 0;
                ASSERT_TRUE(loaded.GetOrderKey(loaded[i], key)) << i;
                EXPECT_GT(key, last) << i;
                last = key;
            }
        }
        loaded.RemoveAll();
        for (const auto& object : objects)
            EXPECT_FALSE(object->IsHeldByLayer());
    }
    CVQShapeArray::s_indexMinimum = savedMinimum;
}

}  // namespace
