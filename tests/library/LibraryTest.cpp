// Libraries and items on disk: loading, sorting, filtering, adding,
// saving and deleting, with library folders made in a temporary root.

#include "LibraryTestSupport.h"

#include "ids/LibraryIds.h"
#include "library/FolderFunctions.h"
#include "library/Library.h"
#include "library/LibraryError.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Resources.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace librarytest;

namespace {

class Libraries : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    std::string Path(const std::string& name) const { return Str(m_dir.path()) + "/" + name; }
    std::vector<std::string> Names(const CLibrary& library) const
    {
        std::vector<std::string> names;
        for (int i = 0; i < library.GetCount(); ++i)
            names.push_back(library.GetItem(i)->GetName());
        return names;
    }
    QTemporaryDir m_dir;
};

// A folder last touched an hour ago, as what a write or delete cut short
// long ago left behind.
static void LeftAnHourAgo(const std::string& path)
{
    const struct timeval hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimes(path.c_str(), hourAgo), 0) << path;
}

TEST_F(Libraries, LoadFindsItemFoldersOnly)
{
    const std::string chairs = Path("Chairs.quorlibrary");
    MakeItem(chairs, Id(1), "Armchair");
    MakeItem(chairs, Id(2), "Stool");
    MakeFolder(chairs + "/QuorLibrary_Items/not-an-item");
    WriteBytes(chairs + "/QuorLibrary_Items/" + Id(3), "a file named like an item");
    MakeFolder(Path("Empty.quorlibrary"));   // no items folder

    CLibrary library;
    library.Load(chairs + "/");
    library.SortByName();
    EXPECT_EQ(Names(library), (std::vector<std::string>{"Armchair", "Stool"}));
    EXPECT_EQ(library.GetItem(0)->m_id, Id(1));
    EXPECT_EQ(library.GetItem(0)->m_folder, chairs + "/QuorLibrary_Items/" + Id(1));
    EXPECT_EQ(library.GetItem(0)->GetCachedThumbnailSize(), (SIZE{40, 20}));   // read by the load

    CLibrary empty;
    empty.Load(Path("Empty.quorlibrary"));
    empty.Load(Path("Missing.quorlibrary"));
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST_F(Libraries, ACollectionLoadsEveryLibraryBelowItOnce)
{
    MakeItem(Path("root/Chairs.quorlibrary"), Id(1), "Chair");
    MakeItem(Path("root/Sets/Tables.quorlibrary"), Id(2), "Table");
    // The same identifier again elsewhere: the first one found stays.
    MakeItem(Path("root/Sets/Tables.quorlibrary"), Id(1), "Other chair");
    // A library's own sub-folders are not searched for libraries.
    MakeItem(Path("root/Chairs.quorlibrary/Inner.quorlibrary"), Id(4), "Hidden");

    CLibrary library;
    library.Load(Path("root"));
    library.SortByName();
    EXPECT_EQ(Names(library), (std::vector<std::string>{"Chair", "Table"}));
    EXPECT_EQ(library.FindItemById(Id(1))->m_folder, Path("root/Chairs.quorlibrary/QuorLibrary_Items/") + Id(1));

    // Loading again adds nothing and reads the names afresh.
    WriteBytes(Path("root/Chairs.quorlibrary/QuorLibrary_Items/") + Id(1) + "/QuorLibraryItem_Name.txt", "Chair 2");
    library.Load(Path("root"));
    EXPECT_EQ(library.GetItemCount(), 2);
    EXPECT_EQ(library.FindItemById(Id(1))->GetName(), "Chair 2");
}

TEST_F(Libraries, ALoadStopsWhenCancelled)
{
    MakeItem(Path("Chairs.quorlibrary"), Id(1), "Chair");
    std::atomic<bool> cancel{true};
    CLibrary library;
    library.Load(Path("Chairs.quorlibrary"), &cancel);
    EXPECT_EQ(library.GetItemCount(), 0);
}

TEST_F(Libraries, SortIgnoresCaseAndKeepsEqualNamesInOrder)
{
    const std::string lib = Path("Sort.quorlibrary");
    const char* names[] = {"banana", "Apple", "cherry", "apple", ("\xC3\x89" "clair"), "eclair"};
    for (int i = 0; i < 6; ++i)
        MakeItem(lib, Id(i + 1), names[i], 0, 0, false);
    CLibrary library;
    library.Load(lib);
    library.SortByName();
    const std::vector<std::string> sorted = Names(library);
    ASSERT_EQ(sorted.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(sorted.begin(), sorted.begin() + 4),
              (std::vector<std::string>{"Apple", "apple", "banana", "cherry"}));

    // Capitals and small letters sort together, not capitals first.
    const std::string mixed = Path("Mixed.quorlibrary");
    const char* mixedNames[] = {"Zebra", "apple", "Mango", "banana"};
    for (int i = 0; i < 4; ++i)
        MakeItem(mixed, Id(50 + i), mixedNames[i], 0, 0, false);
    CLibrary byName;
    byName.Load(mixed);
    byName.SortByName();
    EXPECT_EQ(Names(byName), (std::vector<std::string>{"apple", "banana", "Mango", "Zebra"}));

    // A long run already in order, or in reverse, sorts without trouble.
    const std::string many = Path("Many.quorlibrary");
    for (int i = 0; i < 400; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Item %03d", 399 - i);
        MakeItem(many, Id(100 + i), name, 0, 0, false);
    }
    CLibrary large;
    large.Load(many);
    large.SortByName();
    EXPECT_EQ(large.GetItem(0)->GetName(), "Item 000");
    EXPECT_EQ(large.GetItem(399)->GetName(), "Item 399");
}

TEST_F(Libraries, FilterFollowsAddsAndDeletes)
{
    const std::string lib = Path("Furniture.quorlibrary");
    MakeItem(lib, Id(1), "Cabinet");
    MakeItem(lib, Id(2), "Chair");
    MakeItem(lib, Id(3), "LAB table");
    CLibrary library;
    library.SetFolder(lib);
    library.Load(lib);
    library.SortByName();
    library.RebuildFilter("ab");
    EXPECT_EQ(Names(library), (std::vector<std::string>{"Cabinet", "LAB table"}));
    EXPECT_THROW(library.GetItem(2), CInvalidArgException);
    EXPECT_THROW(library.GetItem(-1), CInvalidArgException);

    // Deleting shifts the array; the displayed positions follow at once.
    EXPECT_TRUE(library.DeleteItems({Id(1), Id(1)}).empty());
    EXPECT_EQ(Names(library), (std::vector<std::string>{"LAB table"}));
    EXPECT_FALSE(PathExists(lib + "/QuorLibrary_Items/" + Id(1)));
    EXPECT_TRUE(PathExists(lib + "/QuorLibrary_Items/" + Id(2)));

    // An added item that matches shows at the end.
    auto item = std::make_unique<CLibraryItem>();
    item->SetName("Table lab");
    item->SetThumbnail(std::make_unique<Gdiplus::Bitmap>(QImage(10, 10, QImage::Format_ARGB32)));
    library.AddItem(std::move(item));
    EXPECT_EQ(Names(library), (std::vector<std::string>{"LAB table", "Table lab"}));
    library.RebuildFilter("");
    EXPECT_EQ(library.GetCount(), 3);
    std::vector<std::string> ids;
    library.GetIdsOf({2, 0}, ids);
    EXPECT_EQ(ids[1], Id(2));
    EXPECT_THROW(library.GetIdsOf({3}, ids), CInvalidArgException);
}

TEST_F(Libraries, AddedItemsGetANewIdentifierAndABoundedThumbnail)
{
    const struct {
        int w, h;
        int thumbW, thumbH;
    } cases[] = {{600, 150, 300, 75}, {100, 50, 100, 50}, {150, 900, 50, 300}, {300, 300, 300, 300},
                 {3000, 1, 300, 1}};
    CLibrary library;
    for (const auto& c : cases) {
        auto item = std::make_unique<CLibraryItem>();
        item->m_id = Id(1);
        QImage picture(c.w, c.h, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        item->SetThumbnail(std::make_unique<Gdiplus::Bitmap>(picture));
        CLibraryItem* added = library.AddItem(std::move(item));
        EXPECT_TRUE(IsUuidText(added->m_id));
        EXPECT_NE(added->m_id, Id(1));
        const QImage& thumbnail = added->GetThumbnail()->Image();
        EXPECT_EQ(thumbnail.size(), QSize(c.thumbW, c.thumbH)) << c.w << "x" << c.h;
        // On white: a transparent picture leaves it white and opaque.
        EXPECT_EQ(thumbnail.pixel(0, 0), 0xFFFFFFFFu);
    }
    auto empty = std::make_unique<CLibraryItem>();
    empty->SetThumbnail(std::make_unique<Gdiplus::Bitmap>(QImage()));
    try {
        library.AddItem(std::move(empty));
        ADD_FAILURE() << "a bitmap of no size was taken";
    } catch (const CLibraryError& e) {
        EXPECT_EQ(e.m_kind, CLibraryError::Kind::InvalidBitmap);
        EXPECT_STREQ(e.what(), "invalid bitmap");
    }
    EXPECT_EQ(library.GetItemCount(), 5);
}

TEST_F(Libraries, SaveWritesTheItemFilesInTheirByteForms)
{
    const std::string lib = Path("New.quorlibrary");
    CLibrary library;
    library.SetFolder(lib);
    auto item = std::make_unique<CLibraryItem>();
    item->SetName("Desk \xE6\xA4\x85");
    QImage picture(600, 150, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    item->SetThumbnail(std::make_unique<Gdiplus::Bitmap>(picture));
    item->SetDrawing(LineDrawing());
    CLibraryItem* added = library.AddItem(std::move(item));
    library.Save();

    const std::string folder = lib + "/QuorLibrary_Items/" + added->m_id;
    EXPECT_EQ(added->m_folder, folder);
    EXPECT_EQ(ReadBytes(folder + "/QuorLibraryItem_Name.txt"), QByteArray("Desk \xE6\xA4\x85"));   // no line end
    const QImage thumbnail(QString::fromStdString(folder + "/QuorLibraryItem_Thumbnail.jpg"));
    EXPECT_EQ(thumbnail.size(), QSize(300, 75));
    CSolvaneDoc read;
    read.OnNewDocument(nullptr);
    FileProblem problem;
    ASSERT_TRUE(ReadVQ60File(read, QString::fromStdString(folder + "/QuorLibraryItem_VQ60.vq60"), problem));
    EXPECT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 1);

    // A rename rewrites the name file alone: the picture and the drawing
    // stay as they were written.
    const QByteArray jpeg = ReadBytes(folder + "/QuorLibraryItem_Thumbnail.jpg");
    WriteBytes(folder + "/QuorLibraryItem_VQ60.vq60", "kept");
    added->SetName("Desk");
    added->Save();
    EXPECT_EQ(ReadBytes(folder + "/QuorLibraryItem_Name.txt"), QByteArray("Desk"));
    EXPECT_EQ(ReadBytes(folder + "/QuorLibraryItem_Thumbnail.jpg"), jpeg);
    EXPECT_EQ(ReadBytes(folder + "/QuorLibraryItem_VQ60.vq60"), QByteArray("kept"));

    // A library that is not a library folder writes nothing.
    CLibrary collection;
    collection.SetFolder(Path("Collection"));
    collection.Save();
    EXPECT_FALSE(PathExists(Path("Collection")));
}

TEST_F(Libraries, AnUnnamedItemTakesItsNameFromItsDrawing)
{
    CodePage::SetSystem(CodePage::Western);
    const std::string folder = MakeItem(Path("Names.quorlibrary"), Id(1), nullptr);
    CLibraryItem item;
    item.m_folder = folder;
    item.m_id = Id(1);
    item.LoadName();
    EXPECT_EQ(item.GetName(), "");
    item.LoadDocument();
    // The drawing's first object carries its first field in the code page.
    item.GetDrawing()->GetLayer(0)->m_shapes.GetAt(0)->SetInfo("Sof\xE1", "", "", "", "");
    item.Save();
    EXPECT_EQ(item.GetName(), "Sof\xC3\xA1");
    EXPECT_EQ(ReadBytes(folder + "/QuorLibraryItem_Name.txt"), QByteArray("Sof\xC3\xA1"));
}

TEST_F(Libraries, ItemFailuresAreThrownWithTheirCause)
{
    const std::string folder = MakeItem(Path("Bad.quorlibrary"), Id(1), "Bad", 40, 20, false);
    CLibraryItem item;
    item.m_folder = folder;
    // A missing drawing, then a damaged one: no drawing is kept, and a
    // later call tries again.
    const struct {
        const char* what;
        QByteArray bytes;
        FileProblem::Cause cause;
    } cases[] = {{"missing", QByteArray(), FileProblem::Cause::NotFound},
                 {"damaged", QByteArray("VQ60 but nothing more"), FileProblem::Cause::NotADrawing}};
    for (const auto& c : cases) {
        if (!c.bytes.isNull())
            WriteBytes(item.DrawingFilePath(), c.bytes);
        try {
            item.LoadDocument();
            ADD_FAILURE() << c.what << " drawing read";
        } catch (const CLibraryError& e) {
            EXPECT_EQ(e.m_kind, CLibraryError::Kind::InvalidFile) << c.what;
            EXPECT_STREQ(e.what(), "invalid file");
            if (c.cause == FileProblem::Cause::NotFound) {
                EXPECT_EQ(e.m_problem.m_cause, c.cause);
            }
            EXPECT_FALSE(LibraryErrorText(e).isEmpty());
        }
        EXPECT_EQ(item.GetDrawing(), nullptr) << c.what;
    }

    // The item's folder gone: its name can be neither read nor saved.
    ASSERT_TRUE(DeleteFolderTree(folder));
    for (auto action : {&CLibraryItem::LoadName, &CLibraryItem::Save}) {
        try {
            (item.*action)();
            ADD_FAILURE() << "a vanished folder was used";
        } catch (const CLibraryError& e) {
            EXPECT_EQ(e.m_kind, CLibraryError::Kind::InvalidPath);
            EXPECT_STREQ(e.what(), "invalid path: path should be a existing directory");
        }
    }
}

TEST_F(Libraries, ThumbnailsReadLazilyAndUnreadableOnesAreEmpty)
{
    const std::string lib = Path("Pics.quorlibrary");
    CLibraryItem good;
    good.m_folder = MakeItem(lib, Id(1), "Good", 64, 32);
    EXPECT_FALSE(good.HasThumbnail());
    EXPECT_EQ(good.GetThumbnailSize(), (SIZE{64, 32}));
    EXPECT_FALSE(good.HasThumbnail());   // the size came from the header
    EXPECT_EQ(good.GetThumbnail()->GetWidth(), 64);

    CLibraryItem broken;
    broken.m_folder = MakeItem(lib, Id(2), "Broken", 0);
    WriteBytes(broken.ThumbnailFilePath(), "not a picture");
    EXPECT_EQ(broken.GetThumbnailSize(), (SIZE{-1, -1}));
    ASSERT_NE(broken.GetThumbnail(), nullptr);
    EXPECT_FALSE(broken.GetThumbnail()->IsOk());
    EXPECT_EQ(broken.GetThumbnailSize(), (SIZE{0, 0}));
}

TEST_F(Libraries, SavingIntoAFolderThatCannotBeMadeSaysSo)
{
    WriteBytes(Path("blocker"), "a file where the folder's parent should be");
    CLibrary library;
    library.SetFolder(Path("blocker/Lib.quorlibrary"));
    auto item = std::make_unique<CLibraryItem>();
    item->SetThumbnail(std::make_unique<Gdiplus::Bitmap>(QImage(4, 4, QImage::Format_ARGB32)));
    library.AddItem(std::move(item));
    try {
        library.Save();
        ADD_FAILURE() << "saved where no folder can be";
    } catch (const CLibraryError& e) {
        EXPECT_EQ(e.m_kind, CLibraryError::Kind::CannotCreateFolder);
        EXPECT_STREQ(e.what(), "unable to create library folder");
    }
}

TEST_F(Libraries, ALibraryFolderDeletedWhileShownIsNotMadeAgain)
{
    const std::string lib = Path("Gone.quorlibrary");
    MakeItem(lib, Id(1), "Chair");
    MakeItem(lib, Id(2), "Stool");
    CLibrary library;
    library.SetFolder(lib);
    library.Load(lib);
    library.m_loaded = true;   // as the loader leaves it
    ASSERT_EQ(library.GetItemCount(), 2);
    ASSERT_TRUE(DeleteFolderTree(lib));

    auto item = std::make_unique<CLibraryItem>();
    item->SetThumbnail(std::make_unique<Gdiplus::Bitmap>(QImage(4, 4, QImage::Format_ARGB32)));
    item->SetDrawing(LineDrawing("Desk"));
    CLibraryItem* added = library.AddItem(std::move(item));
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0)
                library.Save();
            else
                library.SaveOne(*added);
            ADD_FAILURE() << "a deleted library was written again";
        } catch (const CLibraryError& e) {
            EXPECT_EQ(e.m_kind, CLibraryError::Kind::LibraryGone);
            EXPECT_EQ(e.m_path, lib);
        }
        EXPECT_FALSE(PathExists(lib)) << attempt;
    }
}

// A new item is written under a name no load takes and then renamed to
// its own; a delete renames the item out first. What a write or delete cut
// short leaves (a half-written or half-deleted folder under such a name)
// never loads as an item, and the next delete in the library clears it.
TEST_F(Libraries, ItemsAppearAndGoWhole)
{
    const std::string lib = Path("Whole.quorlibrary");
    const std::string items = lib + "/QuorLibrary_Items/";
    MakeItem(lib, Id(1), "Chair");
    MakeItem(lib, Id(2), "Stool");
    // A write cut short: name and picture, no drawing yet.
    MakeItem(lib, ".new-" + Id(3), "Half", 40, 20, false);
    // A delete cut short: the picture left.
    MakeFolder(items + ".gone-" + Id(4));
    WriteBytes(items + ".gone-" + Id(4) + "/QuorLibraryItem_Thumbnail.jpg", JpegBytes(10, 10));
    LeftAnHourAgo(items + ".new-" + Id(3));
    LeftAnHourAgo(items + ".gone-" + Id(4));

    CLibrary library;
    library.SetFolder(lib);
    library.Load(lib);
    library.SortByName();
    EXPECT_EQ(Names(library), (std::vector<std::string>{"Chair", "Stool"}));

    // A new item: whole under its own name, nothing else left behind.
    auto item = std::make_unique<CLibraryItem>();
    item->SetThumbnail(std::make_unique<Gdiplus::Bitmap>(QImage(4, 4, QImage::Format_ARGB32)));
    item->SetDrawing(LineDrawing("Desk"));
    CLibraryItem* added = library.AddItem(std::move(item));
    library.SaveOne(*added);
    EXPECT_EQ(added->m_folder, items + added->m_id);
    for (const char* file : {kItemNameFile, kItemThumbnailFile, kItemDrawingFile})
        EXPECT_TRUE(PathExists(items + added->m_id + "/" + file)) << file;
    EXPECT_FALSE(PathExists(items + ".new-" + added->m_id));

    // An item whose own name is taken by a file cannot be put in place:
    // the write fails whole and leaves nothing of it.
    auto blocked = std::make_unique<CLibraryItem>();
    blocked->SetThumbnail(std::make_unique<Gdiplus::Bitmap>(QImage(4, 4, QImage::Format_ARGB32)));
    blocked->SetDrawing(LineDrawing("Bench"));
    CLibraryItem* second = library.AddItem(std::move(blocked));
    WriteBytes(items + second->m_id, "in the way");
    EXPECT_THROW(library.SaveOne(*second), CLibraryError);
    EXPECT_FALSE(PathExists(items + ".new-" + second->m_id));
    EXPECT_EQ(ReadBytes(items + second->m_id), QByteArray("in the way"));

    // Deleting takes the item folders away whole and clears what earlier
    // cut-short writes and deletes left.
    const std::string addedId = added->m_id;
    EXPECT_TRUE(library.DeleteItems({Id(1), addedId}).empty());
    for (const std::string& gone : {Id(1), addedId, ".gone-" + Id(1), ".new-" + Id(3), ".gone-" + Id(4)})
        EXPECT_FALSE(PathExists(items + gone)) << gone;
    EXPECT_TRUE(PathExists(items + Id(2)));
    CLibrary again;
    again.Load(lib);
    ASSERT_EQ(again.GetItemCount(), 1);
    EXPECT_EQ(again.GetItemAt(0)->GetName(), "Stool");
}

TEST_F(Libraries, DeletingAnItemNeverFollowsALinkOutOfIt)
{
    const std::string lib = Path("Links.quorlibrary");
    const std::string folder = MakeItem(lib, Id(1), "Linked");
    MakeFolder(Path("outside"));
    WriteBytes(Path("outside/precious.txt"), "keep");
    ASSERT_EQ(symlink(Path("outside").c_str(), (folder + "/planted").c_str()), 0);
    // A link named like an item is no item.
    ASSERT_EQ(symlink(Path("outside").c_str(), (lib + "/QuorLibrary_Items/" + Id(2)).c_str()), 0);

    CLibrary library;
    library.Load(lib);
    ASSERT_EQ(library.GetItemCount(), 1);
    EXPECT_TRUE(library.DeleteItems({Id(1)}).empty());
    EXPECT_EQ(library.GetItemCount(), 0);
    EXPECT_FALSE(PathExists(folder));
    EXPECT_EQ(ReadBytes(Path("outside/precious.txt")), "keep");
}

}  // namespace

namespace {

// What a write or a delete killed half-way leaves in the items folder goes
// when the library opens; a new item that another writer is still building
// (its folder locked) is left to it.
TEST_F(Libraries, WhatACutShortWriteLeftGoesWhenTheLibraryOpens)
{
    const std::string lib = Path("Killed.quorlibrary");
    const std::string items = lib + "/" + kItemsFolderName + "/";
    MakeItem(lib, Id(1), "Chair");
    MakeItem(lib, ".new-" + Id(2), "Half", 40, 20, false);
    MakeFolder(items + ".gone-" + Id(3));
    WriteBytes(items + ".gone-" + Id(3) + "/" + kItemThumbnailFile, JpegBytes(10, 10));
    MakeItem(lib, ".new-" + Id(4), "Building", 40, 20, false);
    const FolderLock building(items + ".new-" + Id(4));
    ASSERT_TRUE(building.Held());
    // Left an hour ago, but for one made a moment ago, whose writer may not
    // yet hold its lock.
    MakeFolder(items + ".new-" + Id(5));
    for (const std::string& name : {".new-" + Id(2), ".gone-" + Id(3), ".new-" + Id(4)})
        LeftAnHourAgo(items + name);

    CLibrary library;
    library.SetFolder(lib);
    library.Load(lib);
    EXPECT_EQ(Names(library), std::vector<std::string>{"Chair"});
    const QStringList left = QDir(QString::fromStdString(items)).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(left, (QStringList{QString::fromStdString(".new-" + Id(4)), QString::fromStdString(".new-" + Id(5)),
                                 QString::fromStdString(Id(1))}));
}

// An item saved again, renamed, goes over its own folder: the same folder
// holds the new name and the picture and drawing it had, and nothing else
// is made beside it.
TEST_F(Libraries, AnItemSavedAgainGoesOverItsOwnFolder)
{
    const std::string lib = Path("Again.quorlibrary");
    const std::string items = lib + "/" + kItemsFolderName;
    CLibrary library;
    library.SetFolder(lib);
    auto item = std::make_unique<CLibraryItem>();
    item->SetName("Desk");
    item->SetThumbnail(std::make_unique<Gdiplus::Bitmap>(QImage(8, 8, QImage::Format_ARGB32)));
    item->SetDrawing(LineDrawing("Desk"));
    CLibraryItem* added = library.AddItem(std::move(item));
    library.Save();
    const std::string folder = items + "/" + added->m_id;
    ASSERT_EQ(added->m_folder, folder);
    const QByteArray drawing = ReadBytes(folder + "/" + kItemDrawingFile);
    const QByteArray picture = ReadBytes(folder + "/" + kItemThumbnailFile);
    ASSERT_FALSE(drawing.isEmpty());
    ASSERT_FALSE(picture.isEmpty());

    for (const char* name : {"Writing desk", "Bureau"}) {
        SCOPED_TRACE(name);
        added->SetName(name);
        EXPECT_NO_THROW(library.Save());
        EXPECT_NO_THROW(library.SaveOne(*added));
        EXPECT_EQ(added->m_folder, folder);
        EXPECT_EQ(ReadBytes(folder + "/" + kItemNameFile), QByteArray(name));
        EXPECT_EQ(ReadBytes(folder + "/" + kItemDrawingFile), drawing);
        EXPECT_EQ(ReadBytes(folder + "/" + kItemThumbnailFile), picture);
        EXPECT_EQ(QDir(QString::fromStdString(items)).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QString::fromStdString(added->m_id)});
    }
    CLibrary again;
    again.Load(lib);
    ASSERT_EQ(again.GetItemCount(), 1);
    EXPECT_EQ(again.GetItemAt(0)->GetName(), "Bureau");
}

// A write the user is not allowed, into an item's folder or into the
// library's items, says that permission was denied, names the item rather
// than its id, and leaves the item as the disk has it. Run as a user other
// than root, whom no permission stops.
TEST_F(Libraries, AWriteRefusedByPermissionSaysSoAndNamesTheItem)
{
    const std::string lib = Path("Locked.quorlibrary");
    const std::string items = lib + "/" + kItemsFolderName;
    const std::string folder = MakeItem(lib, Id(1), "Chair");
    // Others may walk to the library, as a user's home lets them.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    CLibrary library;
    library.SetFolder(lib);
    library.Load(lib);
    ASSERT_EQ(library.GetItemCount(), 1);
    CLibraryItem* chair = library.GetItemAt(0);
    auto fresh = std::make_unique<CLibraryItem>();
    fresh->SetName("Stool");
    fresh->SetThumbnail(std::make_unique<Gdiplus::Bitmap>(QImage(8, 8, QImage::Format_ARGB32)));
    fresh->SetDrawing(LineDrawing("Stool"));
    CLibraryItem* stool = library.AddItem(std::move(fresh));
    for (const std::string& f : {folder, items})
        ASSERT_EQ(::chmod(f.c_str(), 0555), 0);

    struct Outcome {
        bool thrown = false;
        CLibraryError::Kind kind = CLibraryError::Kind::InvalidPath;
        FileProblem::Cause cause = FileProblem::Cause::Unknown;
        QString text;
    };
    const auto attempt = [](const std::function<void()>& write) {
        Outcome out;
        try {
            write();
        } catch (const CLibraryError& e) {
            out.thrown = true;
            out.kind = e.m_kind;
            out.cause = e.m_problem.m_cause;
            out.text = LibraryErrorText(e);
        }
        return out;
    };
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    chair->SetName("Armchair");
    const Outcome renamed = attempt([&] { chair->Save(); });
    const Outcome added = attempt([&] { library.SaveOne(*stool); });
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    for (const std::string& f : {folder, items})
        ::chmod(f.c_str(), 0755);

    const struct {
        const char* what;
        const Outcome& outcome;
        const char* item;
        const char* refused;
    } cases[] = {{"rename", renamed, "Armchair", kItemNameFile}, {"new item", added, "Stool", kItemsFolderName}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.outcome.thrown);
        EXPECT_EQ(c.outcome.kind, CLibraryError::Kind::NotWritten);
        EXPECT_EQ(c.outcome.cause, FileProblem::Cause::AccessDenied);
        const QStringList lines = c.outcome.text.split('\n');
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], LoadQString(kStrNamedItemNotSaved).replace("%1", c.item));
        EXPECT_EQ(lines[1], LoadQString(62103).replace("%1", c.refused));
        EXPECT_FALSE(c.outcome.text.contains(QString::fromStdString(stool->m_id)));
        EXPECT_FALSE(c.outcome.text.contains(QString::fromStdString(Id(1))));
    }
    EXPECT_EQ(ReadBytes(folder + "/" + kItemNameFile), QByteArray("Chair"));
    EXPECT_EQ(QDir(QString::fromStdString(items)).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QString::fromStdString(Id(1))});
}

}  // namespace
