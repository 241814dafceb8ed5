/*
 * Feeds short texts to a string table through AddFile and checks what the table then holds: the
 * text of each id, the number of entries and the list of faults. The name given with a text is the
 * label that fault messages repeat, followed by a line number. Entries and faults build up in a
 * table from one AddFile to the next, so each test, and each malformed line, starts with a new
 * one.
 */
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

QString Text(const StringTable& table, UINT id)
{
    const QString* text = table.Find(id);
    return text ? *text : QStringLiteral("<none>");
}

TEST(StringTable, ReadsEntriesCommentsAndBlankLines)
{
    StringTable table;
    table.AddFile("a.txt", "# a comment\n"
                           "\n"
                           "   \t \n"
                           "100\tFirst\n"
                           "101\tWith\ttab and # not a comment\n"
                           "102\t\n"
                           "65535\tLast id\r\n"
                           "0\tZero\n"
                           "00200\tLeading zeros");  // no line break at the end
    EXPECT_TRUE(table.Faults().isEmpty()) << table.Faults().join('\n').toStdString();
    EXPECT_EQ(table.Size(), 6u);
    EXPECT_EQ(Text(table, 100), "First");
    EXPECT_EQ(Text(table, 101), "With\ttab and # not a comment");
    EXPECT_EQ(Text(table, 102), "");
    EXPECT_EQ(Text(table, 65535), "Last id");  // CR LF line ends
    EXPECT_EQ(Text(table, 0), "Zero");
    EXPECT_EQ(Text(table, 200), "Leading zeros");
    EXPECT_EQ(table.Find(103), nullptr);
    // Ids come back in ascending order, though 0 and 200 were added last.
    EXPECT_EQ(table.Ids(), (std::vector<UINT>{0, 100, 101, 102, 200, 65535}));
}

TEST(StringTable, DecodesEscapesAndUtf8)
{
    StringTable table;
    // The mark is a literal of its own, as \xBF1 would be read as one longer hex escape.
    table.AddFile("a.txt", "\xEF\xBB\xBF"  // a byte-order mark before the first line
                           "1\tline\\nbreak\n"
                           "2\tcol\\tumn\n"
                           "3\tback\\\\slash\\\\n\n"
                           "4\t\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB \xC2\xB1\n");
    EXPECT_TRUE(table.Faults().isEmpty()) << table.Faults().join('\n').toStdString();
    EXPECT_EQ(Text(table, 1), "line\nbreak");
    EXPECT_EQ(Text(table, 2), "col\tumn");
    // Escapes pair up from the left: in \\n the two backslashes make one, and the n stays a
    // letter.
    EXPECT_EQ(Text(table, 3), "back\\slash\\n");
    EXPECT_EQ(Text(table, 4), QString::fromUtf8("\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB \xC2\xB1"));
}

TEST(StringTable, ReportsMalformedLines)
{
    struct Case {
        const char* line;
        const char* fault;
    };
    // 123456 fails on its length, while 65536 has a permitted length and fails on its value.
    const Case cases[] = {
        {"100 no tab", "no tab"},
        {"\tno id", "decimal digits"},
        {"12a\tletters in the id", "decimal digits"},
        {"-5\tsigned", "decimal digits"},
        {" 7\tspace before the id", "decimal digits"},
        {"123456\ttoo long", "decimal digits"},
        {"65536\ttoo large", "above 65535"},
        {"8\tunknown \\x escape", "unknown escape \\x"},
        {"9\tends in a backslash\\", "backslash ends"},
        {"10\tbad \xFF UTF-8", "not valid UTF-8"},
    };
    for (const auto& c : cases) {
        StringTable table;
        table.AddFile("t.txt", QByteArray("# header\n") + c.line + "\n");
        ASSERT_EQ(table.Faults().size(), 1) << c.line;
        EXPECT_TRUE(table.Faults()[0].startsWith("t.txt:2: ")) << table.Faults()[0].toStdString();
        EXPECT_TRUE(table.Faults()[0].contains(c.fault)) << table.Faults()[0].toStdString();
        EXPECT_EQ(table.Size(), 0u) << c.line;
    }
}

TEST(StringTable, DuplicateIdsAcrossFilesAreFaults)
{
    StringTable table;
    table.AddFile("one.txt", "5\tfirst\n6\tsix\n");
    table.AddFile("two.txt", "7\tseven\n\n5\tsecond\n");
    table.AddFile("two.txt", "6\tagain\n");
    ASSERT_EQ(table.Faults().size(), 2);
    EXPECT_EQ(table.Faults()[0], "two.txt:3: id 5 is already defined at one.txt:1");
    EXPECT_EQ(table.Faults()[1], "two.txt:1: id 6 is already defined at one.txt:2");
    EXPECT_EQ(Text(table, 5), "first");  // the first definition stays
    EXPECT_EQ(Text(table, 6), "six");
    // Ids 5, 6 and 7: a fault in two.txt does not cost it its good line.
    EXPECT_EQ(table.Size(), 3u);
}

} // namespace
