// Pictures read through the picture library, which the program loads on the
// first picture rather than at its start: every kind still reads, and a
// library that cannot be loaded is reported with its cause, not a crash.

#include "exchange/PictureLibrary.h"
#include "platform/FileProblem.h"
#include "platform/Language.h"
#include "platform/LoadedLibrary.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <elf.h>
#include <link.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class PictureLibraryRead : public ::testing::Test {
protected:
    QString Picture(const char* name, int width, int height, const char* format, QRgb colour)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        // The top left corner apart (one whole block of a JPEG), so that a
        // picture read upside down or mirrored shows.
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x)
                image.setPixel(x, y, qRgb(255, 255, 255));
        }
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(path, format)) << name;
        return path;
    }
    QString File(const char* name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
};

bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance && qAlpha(a) == 255;
}

// Each kind comes in at its size, the right way up, with its colours.
TEST_F(PictureLibraryRead, EveryKindReads)
{
    const struct {
        const char* name;
        const char* format;
        int tolerance;   // JPEG is lossy
    } kinds[] = {
        {"a.png", "PNG", 0}, {"b.bmp", "BMP", 0}, {"c.jpg", "JPEG", 24}, {"d.ppm", "PPM", 0}, {"e.JPEG", "JPEG", 24},
    };
    const QRgb colour = qRgb(10, 200, 30);
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QString path = Picture(kind.name, 24, 16, kind.format, colour);
        QImage image;
        std::string problem;
        ASSERT_EQ(LoadPictureWithLibrary(path, 1000, 1000000, image, &problem), PictureLoad::Loaded) << problem;
        EXPECT_TRUE(problem.empty());
        ASSERT_EQ(image.size(), QSize(24, 16));
        EXPECT_TRUE(Near(image.pixel(2, 2), qRgb(255, 255, 255), kind.tolerance));
                EXPECT_TRUE(Near(image.pixel(21, 13), colour, kind.tolerance));
        EXPECT_TRUE(Near(image.pixel(2, 13), colour, kind.tolerance));
        EXPECT_TRUE(Near(image.pixel(21, 2), colour, kind.tolerance));
    }
}

// What cannot be read says which of the causes it is.
TEST_F(PictureLibraryRead, RefusalsSayWhy)
{
    const QString big = Picture("big.png", 40, 10, "PNG", qRgb(1, 2, 3));
    const struct {
        QString path;
        int maxSide;
        long long maxPixels;
        PictureLoad expected;
    } cases[] = {
        {File("notes.qqq", "plain text"), 1000, 1000000, PictureLoad::Unknown},
        {File("junk.png", "not a picture"), 1000, 1000000, PictureLoad::Unreadable},
        {File("cut.png", QByteArray("\x89PNG\r\n\x1a\n", 8)), 1000, 1000000, PictureLoad::Unreadable},
        {m_dir.filePath("missing.png"), 1000, 1000000, PictureLoad::Unreadable},
        {big, 39, 1000000, PictureLoad::TooLarge},
        {big, 40, 399, PictureLoad::TooLarge},
        {big, 40, 400, PictureLoad::Loaded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QImage image;
        EXPECT_EQ(LoadPictureWithLibrary(c.path, c.maxSide, c.maxPixels, image), c.expected);
        EXPECT_EQ(image.isNull(), c.expected != PictureLoad::Loaded);
    }
}

// A library that is not there, or is not the picture library, is reported
// with the loader's own words each time it is asked for, and nothing else
// happens.
TEST_F(PictureLibraryRead, ALibraryThatCannotBeLoadedIsReported)
{
    const QString path = Picture("a.png", 4, 4, "PNG", qRgb(1, 2, 3));
    const struct {
        const char* file;
        const char* words;   // what the cause must name
    } cases[] = {
        {"libsolvane-no-such-picture-library.so.3", "libsolvane-no-such-picture-library.so.3"},
        {"/nonexistent-folder/libfreeimage.so.3", "/nonexistent-folder/libfreeimage.so.3"},
        // A library that loads but lacks the functions.
        {"libzstd.so.1", "FreeImage_"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        LoadedLibrary library(c.file);
        for (int attempt = 0; attempt < 2; ++attempt) {
            QImage image(2, 2, QImage::Format_RGB32);
            std::string problem;
            EXPECT_EQ(LoadPictureWithLibrary(library, path, 1000, 1000000, image, &problem),
                      PictureLoad::LibraryMissing);
            EXPECT_NE(problem.find(c.words), std::string::npos) << problem;
            EXPECT_EQ(image.size(), QSize(2, 2));
        }
    }
}

// The message names the file and the loader's cause, in both languages.
TEST(PictureLibraryMessage, NamesTheFileAndTheCause)
{
    FileProblem problem(FileProblem::Cause::PictureLibraryMissing);
    problem.m_kind = "libfreeimage.so.3: cannot open shared object file: No such file or directory";
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Japanese}) {
        SetInterfaceLanguage(language);
        const QString text = FileProblemText(FileAction::Open, QStringLiteral("/home/u/plan 2.png"), problem);
        EXPECT_TRUE(text.contains(QStringLiteral("plan 2.png"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString(problem.m_kind))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("FreeImage"))) << text.toStdString();
    }
    SetInterfaceLanguage(UiLanguage::English);
}

// The libraries the program starts with: every object loaded in this process
// and the libraries each of them needs.
std::vector<std::string> NeededLibraries()
{
    std::vector<std::string> needed;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& out = *static_cast<std::vector<std::string>*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type != PT_DYNAMIC)
                    continue;
                const auto* dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                const char* strings = nullptr;
                for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d) {
                    if (d->d_tag == DT_STRTAB)
                        strings = reinterpret_cast<const char*>(d->d_un.d_ptr);
                }
                if (!strings)
                    continue;
                for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d) {
                    if (d->d_tag == DT_NEEDED)
                        out.emplace_back(strings + d->d_un.d_val);
                }
            }
            return 0;
        },
        &needed);
    return needed;
}

// Nothing the program is linked with needs the picture library: it comes
// with the first picture, not with every start.
TEST(PictureLibraryLoading, IsNotNeededAtStart)
{
    const std::vector<std::string> needed = NeededLibraries();
    // The walk sees the libraries of the program itself.
    EXPECT_NE(std::find(needed.begin(), needed.end(), "libsolvane_core.so"), needed.end());
    std::string base = PictureLibrary().File();
    base = base.substr(base.rfind('/') + 1);
    base = base.substr(0, base.find(".so"));
    ASSERT_FALSE(base.empty());
    for (const std::string& library : needed)
        EXPECT_NE(library.rfind(base, 0), 0u) << library << " is linked";
}

}  // namespace
