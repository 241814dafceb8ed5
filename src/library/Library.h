#pragma once
// One loaded library folder: the items found under it, sorted by name, and
// the search filter over them. The folder may be a library, a collection
// of libraries, or the library root; items of every library under it come
// into one list.
//
// The grid addresses items by displayed position: with a filter text,
// position i is the i-th item whose name holds the text; without one it is
// item i. Adding and deleting items brings the filter up to date at once.
//
// A library is built by the loader thread and then handed to the window's
// thread, which alone uses it from then on; RequestSave and Release take
// its lock for callers that share one between threads.

#include "library/LibraryItem.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class CLibrary {
public:
    CLibrary();
    ~CLibrary();
    CLibrary(const CLibrary&) = delete;
    CLibrary& operator=(const CLibrary&) = delete;

    const std::string& GetFolder() const { return m_folder; }
    void SetFolder(std::string folder) { m_folder = std::move(folder); }

    // ---- loading (any thread; cancel, when given and set, stops the walk
    // early, leaving what was found so far)
    // Adds the items under the folder: a library's own, or those of every
    // library below a collection folder. A missing folder adds nothing.
    void Load(const std::string& folder, const std::atomic<bool>* cancel = nullptr);
    // Adds the items of one library folder that are not there yet and
    // reads the names of all of them again.
    void LoadItems(const std::string& folder, const std::atomic<bool>* cancel = nullptr);
    // Load of every sub-folder.
    void LoadFolderTree(const std::string& folder, const std::atomic<bool>* cancel = nullptr);
    // Sorts the items by name, letters without regard to case; items of
    // equal names keep their order.
    void SortByName();

    // ---- changes
    // Takes the item with its picture (the item's thumbnail bitmap): gives
    // it a new identifier and a thumbnail of at most 300 x 300 on white,
    // and appends it. Its files are written by the next Save. Throws
    // CLibraryError (InvalidBitmap) for an item without a picture, which is
    // then deleted.
    CLibraryItem* AddItem(std::unique_ptr<CLibraryItem> item);
    // Writes every item into its item folder, for a library folder only:
    // the folder (one level), its items folder and the item folders are
    // made where missing. Throws CLibraryError: LibraryGone, writing
    // nothing, when the folder of a library that was loaded no longer
    // exists (it is not made again: its items would come back as names
    // without pictures or drawings); CannotCreateFolder when a folder
    // cannot be made; or the first failure of an item's save (the other
    // items are still saved). A new item is written
    // under a name no load takes and then renamed to its own, so that a
    // write cut short leaves no part of an item.
    void Save();
    // Save of the one item alone (the item is the library's).
    void SaveOne(CLibraryItem& item);
    void RequestSave();
    // Deletes the library under its lock.
    static void Release(std::unique_ptr<CLibrary> library);
    // Deletes the items' folders and the items. An identifier not found
    // (or found already) is skipped. Each item folder is first renamed out
    // of the items in one step, then deleted, so that a delete cut short
    // leaves each item whole or gone. Answers the identifiers of the items
    // whose folders could not be taken out: those items stay.
    std::vector<std::string> DeleteItems(const std::vector<std::string>& ids);
    // Deletes every item.
    void RemoveAll();

    // ---- finding
    // The position in the item array of the item with the identifier
    // (compared without regard to case), or -1; null for none.
    int FindIndexById(const std::string& id) const;
    CLibraryItem* FindItemById(const std::string& id) const;
    // Appends the identifiers of the displayed positions; throws
    // CInvalidArgException for a position outside the displayed count.
    void GetIdsOf(const std::vector<int>& positions, std::vector<std::string>& out) const;

    // ---- filter and displayed positions
    void RebuildFilter(const std::string& text);
    int GetCount() const;
    // Throws CInvalidArgException outside 0 .. GetCount() - 1.
    CLibraryItem* GetItem(int position) const;

    // ---- the item array itself
    int GetItemCount() const { return int(m_items.size()); }
    CLibraryItem* GetItemAt(int index) const { return m_items.at(std::size_t(index)).get(); }

    // Set once the loader has finished with the library.
    std::atomic<bool> m_loaded{false};

private:
    static std::string Key(const std::string& id);
    // Throws when the library folder is gone; makes a missing items folder.
    void CheckFolder() const;
    void SaveItem(CLibraryItem& item, const std::string& itemsFolder);
    void Append(std::unique_ptr<CLibraryItem> item);

    std::vector<std::unique_ptr<CLibraryItem>> m_items;
    // The items by identifier in lower case.
    std::unordered_map<std::string, CLibraryItem*> m_byId;
    std::string m_filterText;
    std::vector<int> m_filter;
    std::mutex m_lock;
    std::string m_folder;
};
