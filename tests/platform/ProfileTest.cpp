/*
 * Checks that integers, strings and binary values written to the profile come back unchanged, and
 * that absent or mismatched entries give the caller's default. The functions under test share one
 * process-wide path, which the fixture points into a temporary folder before each of its tests and
 * resets afterwards. The round-trip tests write first, then switch to a fresh copy of the file and
 * read from that, so they test what reached the disk and not what is held in memory.
 */
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

namespace {

// Every test writes to a settings file of its own in a scratch folder.
class Profile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath("Quorvelin/Solvane.ini");  // the folder does not exist yet
        SetProfilePath(m_path);
    }
    // The path is global, so it must not go on pointing into a folder that is deleted along with
    // the fixture.
    void TearDown() override { SetProfilePath({}); }

    // Reads the file afresh under another name, so nothing comes from the
    // settings cache of this process.
    void ReopenFromDisk()
    {
        // QFile::copy refuses to overwrite, so the counter gives each reopening in a test a new
        // name.
        const QString copy = m_dir.filePath(QStringLiteral("copy%1.ini").arg(m_copies++));
        // The copy holds only what is already on disk, so a write that was still pending would be
        // missing from it. After the switch, further writes would go to the copy and no longer to
        // m_path.
        ASSERT_TRUE(QFile::copy(m_path, copy));
        SetProfilePath(copy);
    }

    QTemporaryDir m_dir;
    QString m_path;
    int m_copies = 0;
};

TEST(ProfileLocation, DefaultFileHonoursTestMode)
{
    SetProfilePath({});
    const QString path = ProfilePath();
    EXPECT_TRUE(path.endsWith("/Quorvelin/Solvane.ini")) << path.toStdString();
    // This test only checks test mode and does not turn it on, so it must be enabled before the
    // test runs. Without it the default path would be the user's real settings file.
    EXPECT_TRUE(QStandardPaths::isTestModeEnabled());
    EXPECT_NE(path, QDir::homePath() + "/.config/Quorvelin/Solvane.ini");
    EXPECT_TRUE(path.startsWith(QDir::homePath() + "/.qttest/")) << path.toStdString();
}

TEST_F(Profile, AbsentValuesGiveDefaults)
{
    EXPECT_EQ(GetProfileInt("Settings", "Missing", 42), 42);
    EXPECT_EQ(GetProfileString("Settings", "Missing", "fallback"), "fallback");
    EXPECT_EQ(GetProfileString("Settings", "Missing"), "");
    EXPECT_TRUE(GetProfileBinary("Settings", "Missing").isEmpty());
    EXPECT_FALSE(QFile::exists(m_path));  // reading creates nothing
}

TEST_F(Profile, IntegersRoundTrip)
{
    // The default used when reading back is 7, which is not in this list, so a lost entry cannot
    // pass for a stored one.
    const int values[] = {0, 1, -1, 255, 0x7FFF, INT_MAX, INT_MIN};
    int i = 0;
    for (int value : values)
        ASSERT_TRUE(WriteProfileInt("ApplicationDefaults", QStringLiteral("Value%1").arg(i++), value));
    ReopenFromDisk();
    i = 0;
    for (int value : values)
        EXPECT_EQ(GetProfileInt("ApplicationDefaults", QStringLiteral("Value%1").arg(i++), 7), value);
}

TEST_F(Profile, StringsRoundTrip)
{
    // These are texts that an INI file could change or split: the empty string, outer spaces,
    // commas, comment signs, quotes, backslashes, line breaks, non-ASCII characters, and one that
    // looks like the QSettings notation for a byte array.
    const QString values[] = {
        "",
        "plain",
        "  spaces around  ",
        "comma, separated, list",
        "@ByteArray(not binary)",
        "key = value; comment # hash",
        "\"quoted\" and \\backslash\\",
        "line\nbreak\ttab",
        QString::fromUtf8("\xE5\x9B\xB3\xE9\x9D\xA2 \xC3\xA9 \xE2\x82\xAC"),
        "/home/user/drawings/plan.s55",
    };
    int i = 0;
    for (const QString& value : values)
        ASSERT_TRUE(WriteProfileString("Recent File List", QStringLiteral("File%1").arg(i++), value));
    ReopenFromDisk();
    i = 0;
    // The default "absent" tells a stored empty string from a missing entry.
    for (const QString& value : values)
        EXPECT_EQ(GetProfileString("Recent File List", QStringLiteral("File%1").arg(i++), "absent"), value);
}

TEST_F(Profile, BinaryValuesRoundTripExactly)
{
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(char(b));
    // The explicit lengths matter: without one, QByteArray would stop at the first zero byte and
    // this value would be empty.
    const QByteArray withNul("\x00\xFF\x00\xFF\x00", 5);
    const QByteArray text("\r\n=[x];\"@", 9);
    ASSERT_TRUE(WriteProfileBinary("DocumentDefaults", "Every", everyByte));
    ASSERT_TRUE(WriteProfileBinary("DocumentDefaults", "Nul", withNul));
    ASSERT_TRUE(WriteProfileBinary("DocumentDefaults", "Text", text));
    // This read comes before the reopening, so the value is checked under the path it was written
    // to as well as from the copy.
    EXPECT_EQ(GetProfileBinary("DocumentDefaults", "Nul"), withNul);
    ReopenFromDisk();
    EXPECT_EQ(GetProfileBinary("DocumentDefaults", "Every"), everyByte);
    EXPECT_EQ(GetProfileBinary("DocumentDefaults", "Nul"), withNul);
    EXPECT_EQ(GetProfileBinary("DocumentDefaults", "Text"), text);
}

TEST_F(Profile, SectionsAreIndependentAndKeptInTheFile)
{
    ASSERT_TRUE(WriteProfileInt("MainWindow", "Width", 800));
    ASSERT_TRUE(WriteProfileInt("Settings", "Width", 3));
    ASSERT_TRUE(WriteProfileInt("Settings", "Width", 4));  // overwrites
    ReopenFromDisk();
    EXPECT_EQ(GetProfileInt("MainWindow", "Width", 0), 800);
    EXPECT_EQ(GetProfileInt("Settings", "Width", 0), 4);
    // Width exists in two other sections, yet Palette gives the default: a lookup does not stray
    // outside its section.
    EXPECT_EQ(GetProfileInt("Palette", "Width", -5), -5);

    // m_path still names the file the writes went to; only the active profile path moved to the
    // copy.
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray ini = file.readAll();
    EXPECT_TRUE(ini.contains("[MainWindow]")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("[Settings]")) << ini.toStdString();
}

TEST_F(Profile, MismatchedKindsGiveDefaults)
{
    ASSERT_TRUE(WriteProfileString("Settings", "Word", "abc"));
    ASSERT_TRUE(WriteProfileString("Settings", "Number", "12"));
    ASSERT_TRUE(WriteProfileBinary("Settings", "Blob", QByteArray("\x01\x02", 2)));
    ReopenFromDisk();
    EXPECT_EQ(GetProfileInt("Settings", "Word", 9), 9);
    // Text that is a whole number reads as an integer, so "12" gives 12 while "abc" above gives
    // the default 9.
    EXPECT_EQ(GetProfileInt("Settings", "Number", 9), 12);
    EXPECT_EQ(GetProfileString("Settings", "Blob", "none"), "none");
    EXPECT_TRUE(GetProfileBinary("Settings", "Word").isEmpty());
    EXPECT_EQ(GetProfileString("Settings", "Number"), "12");
}

TEST_F(Profile, WritesFailWhenTheFileCannotBeMade)
{
    QFile blocker(m_dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SetProfilePath(m_dir.filePath("blocker/Quorvelin/Solvane.ini"));  // a file stands where a folder must be
    EXPECT_FALSE(WriteProfileInt("Settings", "Value", 1));
    EXPECT_FALSE(WriteProfileString("Settings", "Text", "x"));
    // The one-byte length makes this a real value of a single zero byte, not an empty array.
    EXPECT_FALSE(WriteProfileBinary("Settings", "Blob", QByteArray("\x00", 1)));
}

} // namespace
