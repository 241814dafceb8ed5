// The information strings of an object: an object without information pays
// for no strings, whether made, copied or read from an archive, and the
// strings behave as the array of five they stand for.

#include "model/InfoFields.h"
#include "model/VQLineShape.h"
#include "model/VQShape.h"
#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(InfoFields, ReadingEmptyStringsTakesNoMemoryAndWritingThemKeepsThem)
{
    CVQShape shape;
    const CVQShape& reader = shape;
    EXPECT_EQ(reader.GetInfoArray()[4], "");
    for (const CString& field : reader.GetInfoArray())
        EXPECT_TRUE(field.empty());
    EXPECT_EQ(shape.GetInfoArray().HeapBytes(), 0u);

    shape.SetInfo("Desk", "", "", "", "oak");
    EXPECT_NE(shape.GetInfoArray().HeapBytes(), 0u);
    CString f1, f2, f3, f4, f5;
    shape.GetInfo(f1, f2, f3, f4, f5);
    EXPECT_EQ(f1, "Desk");
    EXPECT_EQ(f5, "oak");
    EXPECT_EQ(f3, "");

    // Emptied again, the block goes.
    shape.SetInfo("", "", "", "", "");
    EXPECT_EQ(shape.GetInfoArray().HeapBytes(), 0u);
}

TEST(InfoFields, CopiesAreIndependentAndCompareByContents)
{
    InfoFields a;
    a[1] = "two";
    InfoFields b = a;
    b[1] = "changed";
    EXPECT_EQ(a[1], "two");
    EXPECT_FALSE(a == b);
    b[1] = "two";
    EXPECT_TRUE(a == b);

    // Written but empty equals never written.
    InfoFields written;
    written[3] = "";
    EXPECT_TRUE(written == InfoFields());
    written.Compact();
    EXPECT_EQ(written.HeapBytes(), 0u);

    const InfoFields::Strings plain = a;
    EXPECT_EQ(plain[1], "two");
    EXPECT_TRUE(InfoFields(plain) == a);
}

TEST(InfoFields, ObjectsReadFromAnArchiveKeepTheirStringsAndOnlyThenPayForThem)
{
    struct Case {
        InfoFields::Strings strings;
        bool block;
    };
    const Case cases[] = {
        {{"", "", "", "", ""}, false},
        {{"name", "", "", "", ""}, true},
        {{"", "", "", "", "last"}, true},
        {{"a", "b", "c", "d", "e"}, true},
    };
    for (const Case& c : cases) {
        CVQLineShape line(LongPoint{0, 0}, LongPoint{0x10000, 0x20000}, 0);
        line.SetInfoArray(c.strings);
        const QByteArray bytes = Store([&](CArchive& ar) { ar.WriteObject(&line); });
        // Storing only reads the strings: an object without information
        // does not come out of a save or an undo snapshot paying for five.
        EXPECT_EQ(line.GetInfoArray().HeapBytes() != 0, c.block) << c.strings[0];
        CVQShape* read = nullptr;
        Load(bytes, [&](CArchive& ar) { ar >> read; });
        ASSERT_NE(read, nullptr);
        std::unique_ptr<CVQShape> owned(read);
        EXPECT_TRUE(read->GetInfoArray() == InfoFields(c.strings)) << c.strings[0];
        EXPECT_EQ(read->GetInfoArray().HeapBytes() != 0, c.block) << c.strings[0];
        EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(read); }), bytes);
    }
}

// A line object of a large drawing: it was 268 bytes, 160 of them five
// empty strings; what is left is its geometry, pen and bookkeeping.
TEST(InfoFields, ALineObjectStaysSmall)
{
    EXPECT_EQ(sizeof(InfoFields), sizeof(void*));
    EXPECT_LE(sizeof(CVQLineShape), 128u);
}

}  // namespace
