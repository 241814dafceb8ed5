// Folder walks and deletion: listings in name order, links neither listed
// nor followed, and a deletion that never leaves the folder it was given.

#include "LibraryTestSupport.h"

#include "library/FolderFunctions.h"
#include "support/Unprivileged.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace librarytest;

namespace {

class FolderFunctions : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    std::string Path(const std::string& name) const { return Str(m_dir.path()) + "/" + name; }
    QTemporaryDir m_dir;
};

TEST_F(FolderFunctions, ListingsKeepFoldersAndFilesApartInNameOrderWithoutLinks)
{
    MakeFolder(Path("top/beta"));
    MakeFolder(Path("top/Alpha"));
    MakeFolder(Path("top/gamma/inner"));
    WriteBytes(Path("top/b.txt"), "x");
    WriteBytes(Path("top/A.txt"), "x");
    MakeFolder(Path("elsewhere"));
    ASSERT_EQ(symlink(Path("elsewhere").c_str(), Path("top/linked").c_str()), 0);
    ASSERT_EQ(symlink(Path("top/A.txt").c_str(), Path("top/file-link").c_str()), 0);

    std::vector<std::string> paths, names;
    ListSubfolders(Path("top"), paths, names);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(paths.front(), Path("top/Alpha"));
    paths.clear();
    names.clear();
    ListFolderFiles(Path("top"), paths, names);
    EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "b.txt"}));

    // Missing folders list nothing; the arrays are appended to.
    ListFolderFiles(Path("missing"), paths, names);
    EXPECT_EQ(names.size(), 2u);
}

TEST_F(FolderFunctions, SubfoldersAreFoldersOnly)
{
    const struct {
        const char* folder;
        bool has;
    } cases[] = {{"files-only", false}, {"empty-sub", true}, {"link-only", false}, {"missing", false}};
    MakeFolder(Path("files-only"));
    WriteBytes(Path("files-only/a"), "x");
    MakeFolder(Path("empty-sub/sub"));
    MakeFolder(Path("link-only"));
    ASSERT_EQ(symlink(m_dir.path().toUtf8().constData(), Path("link-only/up").c_str()), 0);
    for (const auto& c : cases)
        EXPECT_EQ(FolderHasSubfolders(Path(c.folder)), c.has) << c.folder;
}

TEST_F(FolderFunctions, DeletionRemovesLinksWithoutFollowingThem)
{
    // Outside the tree: a folder with a file, and a file.
    MakeFolder(Path("keep"));
    WriteBytes(Path("keep/precious.txt"), "keep me");
    WriteBytes(Path("keep-file.txt"), "keep me too");
    // The tree, with links to both planted at two depths, one named like an item.
    MakeFolder(Path("tree/0000abcd-0000-4000-8000-000000000001"));
    WriteBytes(Path("tree/0000abcd-0000-4000-8000-000000000001/QuorLibraryItem_Name.txt"), "Chair");
    ASSERT_EQ(symlink(Path("keep").c_str(), Path("tree/0000abcd-0000-4000-8000-000000000002").c_str()), 0);
    ASSERT_EQ(symlink(Path("keep").c_str(), Path("tree/0000abcd-0000-4000-8000-000000000001/deeper").c_str()), 0);
    ASSERT_EQ(symlink(Path("keep-file.txt").c_str(), Path("tree/file-link").c_str()), 0);

    EXPECT_TRUE(DeleteFolderTree(Path("tree/")));
    EXPECT_FALSE(PathExists(Path("tree")));
    EXPECT_EQ(ReadBytes(Path("keep/precious.txt")), "keep me");
    EXPECT_EQ(ReadBytes(Path("keep-file.txt")), "keep me too");

    // A link given as the folder goes itself; what it points at stays.
    ASSERT_EQ(symlink(Path("keep").c_str(), Path("alias").c_str()), 0);
    EXPECT_TRUE(DeleteFolderTree(Path("alias")));
    struct stat st {};
    EXPECT_NE(lstat(Path("alias").c_str(), &st), 0);
    EXPECT_EQ(ReadBytes(Path("keep/precious.txt")), "keep me");
}

// A folder the user may not change stops the deletion there and nowhere
// else. Run as an unprivileged user: the superuser may change any folder.
TEST_F(FolderFunctions, DeletionGoesOnPastWhatCannotBeDeleted)
{
    MakeFolder(Path("tree/locked"));
    MakeFolder(Path("tree/open"));
    WriteBytes(Path("tree/locked/stuck.txt"), "x");
    WriteBytes(Path("tree/open/gone.txt"), "x");
    WriteBytes(Path("tree/gone.txt"), "x");
    ASSERT_TRUE(unprivileged::GiveTo(Str(m_dir.path())));
    ASSERT_EQ(chmod(Path("tree/locked").c_str(), 0555), 0);
    std::string why;
    const int deleted = unprivileged::Run([this] { return DeleteFolderTree(Path("tree")) ? 1 : 0; }, why);
    chmod(Path("tree/locked").c_str(), 0755);
    if (deleted < 0)
        GTEST_SKIP() << why;
    EXPECT_EQ(deleted, 0) << "the deletion says it did not delete everything";
    EXPECT_TRUE(PathExists(Path("tree/locked/stuck.txt")));
    EXPECT_FALSE(PathExists(Path("tree/open")));
    EXPECT_FALSE(PathExists(Path("tree/gone.txt")));
}

TEST_F(FolderFunctions, DeletionStopsAtDepthAndKeepsWhatHoldsTheRest)
{
    // Deeper than a deletion goes: that branch stays whole, the rest goes.
    std::string deep = Path("tree/deep");
    for (int i = 0; i < 205; ++i)
        deep += "/d";
    MakeFolder(deep);
    WriteBytes(deep + "/bottom.txt", "x");
    MakeFolder(Path("tree/other"));
    WriteBytes(Path("tree/other/gone.txt"), "x");
    EXPECT_FALSE(DeleteFolderTree(Path("tree")));
    EXPECT_TRUE(PathExists(deep + "/bottom.txt"));
    EXPECT_FALSE(PathExists(Path("tree/other")));
}

TEST(FolderPaths, TrailingSeparatorsAndNonFolders)
{
    EXPECT_EQ(TrimSeparators("/a/b///"), "/a/b");
    EXPECT_EQ(TrimSeparators("///"), "/");
    EXPECT_EQ(TrimSeparators(""), "");
    EXPECT_FALSE(DeleteFolderTree(""));
    EXPECT_FALSE(DeleteFolderTree("/"));
}

}  // namespace
