// The paper a classic drawing (.s55 or .vqd) names in its print record
// becomes the printer settings' custom paper when the drawing is read: its
// width is the rectangle's right less its left, its length its bottom less
// its top, each from points into tenths of a millimetre. Paper longer than
// wide and wider than long both keep which side is which.

#include "S55TestFile.h"
#include "document/PrinterSettings.h"
#include "vqd/VqdTestFile.h"

#include <gtest/gtest.h>

namespace {

struct PaperCase {
    const char* what;
    // The print record's paper rectangle in points, as the file holds it.
    std::int16_t top, left, bottom, right;
    int width, length;   // tenths of a millimetre
};

const PaperCase kPapers[] = {
    {"letter, upright, off the origin", 10, 20, 10 + 792, 20 + 612, 2159, 2794},
    {"A4 across", 0, 0, 595, 842, 2970, 2099},
    {"a strip, from negative corners", -30, -40, 70, 1400, 5080, 353},
};

// The file's header with the paper rectangle put in (16-bit, big-endian:
// top, left, bottom, right from offset 24).
Bytes WithPaper(Bytes file, const PaperCase& paper)
{
    const std::int16_t sides[4] = {paper.top, paper.left, paper.bottom, paper.right};
    for (int i = 0; i < 4; ++i) {
        file[std::size_t(24 + 2 * i)] = std::uint8_t(std::uint16_t(sides[i]) >> 8);
        file[std::size_t(25 + 2 * i)] = std::uint8_t(std::uint16_t(sides[i]));
    }
    return file;
}

void ExpectPaper(const CSolvaneDoc& read, const PaperCase& paper)
{
    EXPECT_EQ(read.PrinterSettings().GetPaperSize(), 0) << "not a custom paper";
    EXPECT_EQ(read.PrinterSettings().GetPaperWidth(), paper.width);
    EXPECT_EQ(read.PrinterSettings().GetPaperLength(), paper.length);
}

TEST(ClassicPaper, TheFilesPaperRectangleBecomesTheCustomPaper)
{
    for (const PaperCase& paper : kPapers) {
        SCOPED_TRACE(paper.what);
        {
            SCOPED_TRACE(".s55");
            const Bytes file = WithPaper(BuildDrawing({LayerBlock{{}, 0}}), paper);
            CSolvaneDoc read;
            NewDrawing(read);
            FileProblem problem;
            ASSERT_TRUE(ReadBytes(read, file, problem)) << int(problem.m_cause);
            ExpectPaper(read, paper);
        }
        {
            SCOPED_TRACE(".vqd");
            const Bytes file = WithPaper(vqdtest::BuildDrawing({}, 0), paper);
            CSolvaneDoc read;
            NewDrawing(read);
            FileProblem problem;
            ASSERT_TRUE(vqdtest::ReadBytes(read, file, problem)) << int(problem.m_cause);
            ExpectPaper(read, paper);
        }
    }
}

} // namespace
