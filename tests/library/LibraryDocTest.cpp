// The list of libraries: "Library.txt" in its byte form, adding and
// removing entries, names and the root, and no list file anywhere but the
// user's own settings folder.

#include "LibraryTestSupport.h"

#include "ids/LibraryIds.h"
#include "library/FolderFunctions.h"
#include "library/LibraryDoc.h"
#include "library/LibraryError.h"
#include "platform/Exceptions.h"
#include "platform/View.h"

using namespace librarytest;

namespace {

// Notes the hints its document sends.
class HintRecorder : public CView {
public:
    // Hints are kept in the order they arrive, so a test can check both which were sent and how
    // many; the sender and the object are ignored.
    void OnUpdate(CView*, long hint, void*) override { hints.push_back(hint); }
    std::vector<long> hints;
};

// Each test gets its own temporary folder and a document whose list is empty until the test adds
// or loads entries. Only the settings folder is made here; the root is named but not created.
class LibraryList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_doc.SetFolders(Path("settings"), Path("root"));
        MakeFolder(Path("settings"));
    }
    std::string Path(const std::string& name) const { return Str(m_dir.path()) + "/" + name; }
    // Raw bytes, so that comparisons see the exact line ends.
    QByteArray ListFile() const { return ReadBytes(Path("settings/Library.txt")); }
    QTemporaryDir m_dir;
    CLibraryDoc m_doc;
};

TEST_F(LibraryList, AddingWritesOneCrLfLineEachAndCreatesLibraryFolders)
{
    // A plain folder has to exist before it is added, whereas the ".quorlibrary" one below is
    // created by the call.
    MakeFolder(Path("Plain"));
    EXPECT_TRUE(m_doc.AddLibrary(Path("Tables.quorlibrary")));
    EXPECT_TRUE(IsDirectory(Path("Tables.quorlibrary/QuorLibrary_Items")));
    EXPECT_TRUE(m_doc.AddLibrary(Path("Plain") + "//"));
    // Nothing is made inside a plain folder.
    std::vector<std::string> paths, names;
    ListSubfolders(Path("Plain"), paths, names);
    EXPECT_TRUE(names.empty());
    // Entries stand in the order they were added, the last one ends in CR LF too, and the "//"
    // given with Plain is not stored.
    EXPECT_EQ(ListFile(), QByteArray::fromStdString(Path("Tables.quorlibrary") + "\r\n" + Path("Plain") + "\r\n"));

    // Listed already (a trailing "/" makes no difference): nothing changes.
    EXPECT_FALSE(m_doc.AddLibrary(Path("Tables.quorlibrary") + "/"));
    EXPECT_EQ(m_doc.GetLibraryCount(), 2);

    // A fresh document reads the same list back.
    CLibraryDoc again;
    again.SetFolders(Path("settings"), Path("root"));
    again.LoadLibraryList();
    ASSERT_EQ(again.GetLibraryCount(), 2);
    EXPECT_EQ(again.GetLibraryPath(1), Path("Plain"));
}

TEST_F(LibraryList, MissingFoldersDropOutAtLoadAndLeaveTheFileAtTheNextSave)
{
    MakeFolder(Path("A"));
    MakeFolder(Path("B.quorlibrary"));
    // Gone is never created, and the last line ends in a bare LF, which the load has to accept as
    // well.
    WriteBytes(Path("settings/Library.txt"),
               QByteArray::fromStdString(Path("A") + "\r\n" + Path("Gone") + "\r\n" + Path("B.quorlibrary") + "\n"));
    m_doc.LoadLibraryList();
    ASSERT_EQ(m_doc.GetLibraryCount(), 2);
    EXPECT_EQ(m_doc.GetLibraryPath(0), Path("A"));
    EXPECT_EQ(m_doc.GetLibraryPath(1), Path("B.quorlibrary"));
    // Saving writes the two entries left in memory, so the line for Gone disappears and B's LF
    // becomes CR LF.
    m_doc.SaveLibraryList();
    EXPECT_EQ(ListFile(), QByteArray::fromStdString(Path("A") + "\r\n" + Path("B.quorlibrary") + "\r\n"));
}

TEST_F(LibraryList, NamesPathsAndTheRoot)
{
    // The extension is cut whatever its letter case, and a path without a slash is taken whole:
    // "NoSlash.quorlibrary" gives "NoSlash".
    const struct {
        const char* path;
        const char* name;
    } cases[] = {{"/x/A/Chairs.QuorLibrary", "Chairs"}, {"/x/A/Collection", "Collection"},
                 {"NoSlash.quorlibrary", "NoSlash"}, {"plain", "plain"}};
    for (const auto& c : cases)
        EXPECT_EQ(CLibraryDoc::LibraryNameOf(c.path), c.name) << c.path;
    // Index -1 stands for the root, which is no entry of the list. With the list empty, 0 is
    // already out of range and throws.
    EXPECT_EQ(m_doc.GetLibraryPath(-1), Path("root"));
    EXPECT_TRUE(IsDirectory(Path("root")));
    EXPECT_THROW(m_doc.GetLibraryPath(0), CInvalidArgException);
}

TEST_F(LibraryList, RemovingTheSelectedLibraryKeepsItsFolderAndTellsTheViews)
{
    HintRecorder view;
    m_doc.AddView(&view);
    m_doc.AddLibrary(Path("One.quorlibrary"));
    m_doc.AddLibrary(Path("Two.quorlibrary"));
    m_doc.SetSelectedIndex(0);
    m_doc.RemoveSelectedLibrary();
    EXPECT_EQ(m_doc.GetLibraryCount(), 1);
    EXPECT_EQ(ListFile(), QByteArray::fromStdString(Path("Two.quorlibrary") + "\r\n"));
    EXPECT_TRUE(IsDirectory(Path("One.quorlibrary")));
    // The view was attached before both additions, so a single hint means that only the removal
    // sent one.
    EXPECT_EQ(view.hints, std::vector<long>{kHintLibraryListChanged});
    // The view is local and the fixture's document outlives it, so it is detached before it goes
    // out of scope.
    m_doc.RemoveView(&view);
}

TEST_F(LibraryList, WithoutASettingsFolderNoListFileIsSoughtOrWritten)
{
    CLibraryDoc doc;
    doc.SetFolders(std::string(), Path("root"));
    doc.LoadLibraryList();
    EXPECT_EQ(doc.GetLibraryCount(), 0);
    // The folder exists, so the addition can fail only when the list is saved.
    MakeFolder(Path("Lib"));
    try {
        doc.AddLibrary(Path("Lib"));
        ADD_FAILURE() << "a list was saved without a place for it";
    } catch (const CLibraryError& e) {
        EXPECT_EQ(e.m_kind, CLibraryError::Kind::ListNotWritten);
    }
    // The entry does not stay in memory when the save fails.
    EXPECT_EQ(doc.GetLibraryCount(), 0);
    // An empty folder name joined to the file name could point at the filesystem root or the
    // working directory; neither may receive a list.
    EXPECT_FALSE(PathExists("/Library.txt"));
    EXPECT_FALSE(PathExists("Library.txt"));
}

TEST_F(LibraryList, ALibraryThatCannotBeMadeIsNotListed)
{
    // A regular file stands where the parent folder would be, so creating the library beneath it
    // must fail.
    WriteBytes(Path("file"), "x");
    try {
        m_doc.AddLibrary(Path("file/Inside.quorlibrary"));
        ADD_FAILURE() << "listed a library that cannot exist";
    } catch (const CLibraryError& e) {
        EXPECT_EQ(e.m_kind, CLibraryError::Kind::CannotCreateFolder);
    }
    EXPECT_EQ(m_doc.GetLibraryCount(), 0);
    EXPECT_TRUE(ListFile().isEmpty());
}

}  // namespace
