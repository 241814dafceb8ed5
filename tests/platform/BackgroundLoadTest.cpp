#include "platform/BackgroundLoad.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

bool IsLoaded(const QString& path)
{
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// A platform plugin of the toolkit that the tests (on the offscreen one)
// never load themselves.
QString UnusedPlugin()
{
    return QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqminimal.so");
}

// The files that load are loaded once Wait returns; those that cannot be
// (missing, not a library) are passed over without stopping the others.
TEST(BackgroundLoad, LoadsWhatLoadsAndPassesOverTheRest)
{
    const QString plugin = UnusedPlugin();
    ASSERT_TRUE(QFileInfo::exists(plugin));
    ASSERT_FALSE(IsLoaded(plugin));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString junk = dir.filePath("junk.so");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    file.close();

    CBackgroundLoad load({dir.filePath("missing.so"), junk, plugin});
    EXPECT_EQ(load.Wait(), 1);
    EXPECT_TRUE(IsLoaded(plugin));
    EXPECT_FALSE(IsLoaded(junk));
    // Waiting again answers the same.
    EXPECT_EQ(load.Wait(), 1);
}

TEST(BackgroundLoad, NothingToLoad)
{
    CBackgroundLoad load({});
    EXPECT_EQ(load.Wait(), 0);
}

// The print-support plugins are those the toolkit's loader finds: files of
// the plugin folders' "printsupport" folder.
TEST(BackgroundLoad, PrintSupportPluginsAreThoseOfThePluginFolders)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/printsupport");
    const QStringList installed = QDir(folder).entryList({QStringLiteral("*.so")}, QDir::Files);
    const QStringList found = CBackgroundLoad::PrintSupportPlugins();
    for (const QString& name : installed)
        EXPECT_TRUE(found.contains(QDir(folder).filePath(name))) << name.toStdString();
    for (const QString& path : found) {
        EXPECT_TRUE(path.endsWith(QStringLiteral(".so"))) << path.toStdString();
        EXPECT_EQ(QFileInfo(path).dir().dirName(), QStringLiteral("printsupport"));
    }
}

}  // namespace
