#include "platform/ResourcePicture.h"
#include "support/ChildTestRun.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

QStringList PngsIn(const QString& folder)
{
    QStringList paths;
    QDirIterator it(folder, {QStringLiteral("*.png")}, QDir::Files);
    while (it.hasNext())
        paths.append(it.next());
    paths.sort();
    return paths;
}

QByteArray BytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The image-format plugins this process has loaded, from its memory map.
QStringList LoadedImagePlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QStringList found;
    if (!maps.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int at = line.indexOf("/imageformats/");
        if (at >= 0 && !found.contains(QString::fromUtf8(line.mid(at))))
            found.append(QString::fromUtf8(line.mid(at)));
    }
    return found;
}

// Every built-in picture reads as the toolkit's general reader reads it:
// the same size, format, pixels and text (a cursor's hot spot is a text).
TEST(ResourcePicture, EveryBuiltInPictureReadsAsTheGeneralReaderReadsIt)
{
    for (const char* folder : {":/images", ":/bitmaps", ":/cursors"}) {
        const QStringList paths = PngsIn(QString::fromLatin1(folder));
        EXPECT_GT(paths.size(), 10) << folder;
        for (const QString& path : paths) {
            SCOPED_TRACE(path.toStdString());
            const QImage expected(path);
            ASSERT_FALSE(expected.isNull());
            for (const QImage& read : {ReadResourcePng(path), ReadPngBytes(BytesOf(path))}) {
                EXPECT_EQ(read.format(), expected.format());
                EXPECT_EQ(read.size(), expected.size());
                EXPECT_EQ(read, expected);
                EXPECT_EQ(read.textKeys(), expected.textKeys());
                for (const QString& key : expected.textKeys())
                    EXPECT_EQ(read.text(key), expected.text(key)) << key.toStdString();
            }
        }
    }
}

TEST(ResourcePicture, AnythingButAPngIsRefused)
{
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QByteArray png = Encoded(picture, "PNG");
    ASSERT_FALSE(ReadPngBytes(png).isNull());
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"nothing", QByteArray()},
        {"junk", QByteArray("this is not a picture at all")},
        {"a BMP", Encoded(picture, "BMP")},
        {"a PPM", Encoded(picture, "PPM")},
        {"a PNG cut short", png.left(png.size() / 2)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(ReadPngBytes(c.bytes).isNull()) << c.what;
    EXPECT_TRUE(ReadResourcePng(QStringLiteral(":/images/no-such-picture.png")).isNull());
}

// Run in a process of its own by the test below: reads every built-in
// picture, then reports the image-format plugins loaded by then; then reads
// one the general way, which loads them where they are installed, so that
// the report is shown to see them.
TEST(ResourcePicture, DISABLED_ReadInAProcessOfItsOwn)
{
    for (const char* folder : {":/images", ":/bitmaps", ":/cursors"}) {
        for (const QString& path : PngsIn(QString::fromLatin1(folder))) {
            ReadResourcePng(path);
            ReadPngBytes(BytesOf(path));
        }
    }
    std::printf("after-ours:%s\n", qPrintable(LoadedImagePlugins().join(QLatin1Char(','))));
    QImage general;
    general.loadFromData(BytesOf(PngsIn(QStringLiteral(":/bitmaps")).value(0)), "PNG");
    std::printf("after-general:%s\n", qPrintable(LoadedImagePlugins().join(QLatin1Char(','))));
    std::fflush(stdout);
}

TEST(ResourcePicture, NoImagePluginIsLoadedToReadThem)
{
    QProcess process;
    // The copy runs the one case its command line names, whatever share of
    // the tests this run has.
    QProcessEnvironment env = childtest::Environment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(),
                  {"--gtest_also_run_disabled_tests", "--gtest_filter=ResourcePicture.DISABLED_ReadInAProcessOfItsOwn"});
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(process.exitCode(), 0);
    QString ours;
    QString general;
    bool sawOurs = false;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        if (line.startsWith("after-ours:")) {
            ours = line.mid(11);
            sawOurs = true;
        } else if (line.startsWith("after-general:")) {
            general = line.mid(14);
        }
    }
    ASSERT_TRUE(sawOurs);
    EXPECT_TRUE(ours.isEmpty()) << ours.toStdString();
    // Where image-format plugins are installed, the general reader loads
    // them: the report above would have seen ours do it.
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats"));
    if (!plugins.entryList({QStringLiteral("*.so")}, QDir::Files).isEmpty()) {
        EXPECT_FALSE(general.isEmpty());
    }
}

}  // namespace
