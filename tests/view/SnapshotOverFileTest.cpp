// A snapshot written over the bytes it is expected to equal must end up as
// the bytes a plain file would hold, whatever was written and wherever it
// first differs, and must share the expected bytes (taking no memory of its
// own) only when exactly those were written.

#include "undo/SnapshotOverFile.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <memory>
#include <string>
#include <vector>

namespace {

QByteArray Pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    unsigned state = unsigned(seed) * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

struct OverCase {
    const char* name;
    int expectedSize;
    int writtenSize;
    int differAt;     // -1: written equals expected where both have bytes
    int piece;        // bytes per Write
    bool shared;      // the expected bytes themselves come back
};

class SnapshotOverFile : public ::testing::TestWithParam<OverCase> {};

TEST_P(SnapshotOverFile, HoldsWhatWasWrittenAndSharesOnlyAnExactMatch)
{
    const OverCase c = GetParam();
    const QByteArray expected = Pattern(c.expectedSize, 1);
    QByteArray written = Pattern(c.writtenSize, 1);
    if (c.differAt >= 0)
        written[c.differAt] = char(written[c.differAt] ^ 0x5A);
    int filesMade = 0;
    CSnapshotOverFile file(expected, [&filesMade] {
        ++filesMade;
        return std::make_unique<CMemFile>(64);
    });
    for (int at = 0; at < written.size(); at += c.piece) {
        const int n = std::min(c.piece, int(written.size()) - at);
        file.Write(written.constData() + at, UINT(n));
        EXPECT_EQ(file.GetPosition(), ULONGLONG(at + n));
        EXPECT_EQ(file.GetLength(), ULONGLONG(at + n));
    }
    const std::unique_ptr<CMemFile> taken = file.Take();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->GetPosition(), 0u);
    EXPECT_EQ(taken->GetBytes().left(qsizetype(taken->GetLength())), written);
    EXPECT_EQ(taken->GetBytes().constData() == expected.constData(), c.shared);
    EXPECT_EQ(filesMade, c.shared ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotOverFile,
    ::testing::Values(OverCase{"Equal", 10000, 10000, -1, 4096, true},
                      OverCase{"EqualInOddPieces", 10000, 10000, -1, 333, true},
                      OverCase{"FirstByteDiffers", 10000, 10000, 0, 4096, false},
                      OverCase{"DiffersInTheMiddleOfAPiece", 10000, 10000, 5000, 4096, false},
                      OverCase{"LastByteDiffers", 10000, 10000, 9999, 333, false},
                      OverCase{"Shorter", 10000, 6000, -1, 4096, false},
                      OverCase{"Longer", 10000, 12000, -1, 4096, false},
                      OverCase{"LongerByALastPiece", 8192, 12288, -1, 4096, false},
                      OverCase{"NothingExpected", 0, 5000, -1, 1000, false},
                      OverCase{"NothingWrittenOverNothing", 0, 0, -1, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Going back in the file leaves the matched bytes in a file of their own,
// positioned where the seek put it.
TEST(SnapshotOverFileSeek, ASeekKeepsWhatWasWritten)
{
    const QByteArray expected = Pattern(3000, 2);
    CSnapshotOverFile file(expected, [] { return std::make_unique<CMemFile>(64); });
    file.Write(expected.constData(), 2000);
    EXPECT_TRUE(file.Matching());
    EXPECT_EQ(file.Seek(100, CFile::begin), 100u);
    EXPECT_FALSE(file.Matching());
    const char patch[4] = {'a', 'b', 'c', 'd'};
    file.Write(patch, 4);
    EXPECT_EQ(file.GetPosition(), 104u);
    EXPECT_EQ(file.GetLength(), 2000u);
    QByteArray wanted = expected.left(2000);
    wanted.replace(100, 4, QByteArray(patch, 4));
    const std::unique_ptr<CMemFile> taken = file.Take();
    EXPECT_EQ(taken->GetBytes().left(qsizetype(taken->GetLength())), wanted);
}

}  // namespace
