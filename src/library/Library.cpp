#include "library/Library.h"

#include "library/FolderFunctions.h"
#include "library/LibraryError.h"
#include "library/LibraryStorage.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QPainter>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

namespace {

bool Cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

}  // namespace

namespace {

// Item folders on their way in or out carry these prefixes: no UUID, so a
// load passes them over, whole or not.
constexpr char kNewItemPrefix[] = ".new-";
constexpr char kGoneItemPrefix[] = ".gone-";

bool RenamePath(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// How long a new item's folder is left alone whatever its lock: its writer
// makes the folder before it can lock it, and a load in another thread or
// program must not sweep it away in between.
constexpr time_t kSweepAfterSeconds = 60;

// Deletes what an earlier write or delete that was cut short left in an
// items folder. A new item that a write of this or another program is still
// building holds its folder's lock, or was touched within the last minute,
// and stays.
void SweepItemsFolder(const std::string& itemsFolder)
{
    std::vector<std::string> paths;
    std::vector<std::string> names;
    ListSubfolders(itemsFolder, paths, names);
    const time_t now = ::time(nullptr);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].rfind(kNewItemPrefix, 0) != 0 && names[i].rfind(kGoneItemPrefix, 0) != 0)
            continue;
        struct stat status {};
        if (::lstat(paths[i].c_str(), &status) != 0 || now - status.st_mtime < kSweepAfterSeconds)
            continue;
        const FolderLock unused(paths[i]);
        if (unused.Held())
            DeleteFolderTree(paths[i]);
    }
}

}  // namespace

CLibrary::CLibrary() = default;

CLibrary::~CLibrary()
{
    RemoveAll();
}

std::string CLibrary::Key(const std::string& id)
{
    std::string key = id;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

void CLibrary::Append(std::unique_ptr<CLibraryItem> item)
{
    m_byId.emplace(Key(item->m_id), item.get());
    m_items.push_back(std::move(item));
}

void CLibrary::Load(const std::string& folder, const std::atomic<bool>* cancel)
{
    const std::string path = TrimSeparators(folder);
    if (Cancelled(cancel) || !IsDirectory(path))
        return;
    if (IsLibraryFolder(path))
        LoadItems(path, cancel);
    else
        LoadFolderTree(path, cancel);
}

void CLibrary::LoadFolderTree(const std::string& folder, const std::atomic<bool>* cancel)
{
    const std::string path = TrimSeparators(folder);
    if (!IsDirectory(path))
        return;
    std::vector<std::string> paths;
    std::vector<std::string> names;
    ListSubfolders(path, paths, names);
    for (const std::string& sub : paths) {
        if (Cancelled(cancel))
            return;
        Load(sub, cancel);
    }
}

void CLibrary::LoadItems(const std::string& folder, const std::atomic<bool>* cancel)
{
    const std::string path = TrimSeparators(folder);
    const std::string itemsFolder = path + '/' + kItemsFolderName;
    if (!IsDirectory(path) || !IsDirectory(itemsFolder))
        return;
    // A write or a delete killed half-way left its hidden folder: it goes
    // when the library opens, not only when an item is deleted later.
    SweepItemsFolder(itemsFolder);
    std::vector<std::string> paths;
    std::vector<std::string> names;
    ListSubfolders(itemsFolder, paths, names);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (Cancelled(cancel))
            return;
        if (!IsUuidText(names[i]))
            continue;
        CLibraryItem* found = FindItemById(names[i]);
        std::unique_ptr<CLibraryItem> added;
        if (!found) {
            added = std::make_unique<CLibraryItem>();
            added->m_id = names[i];
            added->m_folder = paths[i];
        }
        CLibraryItem* item = found ? found : added.get();
        try {
            item->LoadName();
            // The loader reads the size for the layout, so that the
            // window's thread need not.
            item->GetThumbnailSize();
        } catch (const CLibraryError&) {
            continue;   // the folder went meanwhile: a new item is dropped
        }
        if (added)
            Append(std::move(added));
    }
}

void CLibrary::SortByName()
{
    struct Keyed {
        QString name;
        std::unique_ptr<CLibraryItem> item;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_items.size());
    for (auto& item : m_items)
        keyed.push_back(Keyed{QString::fromStdString(item->GetName()), std::move(item)});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        m_items[i] = std::move(keyed[i].item);
    RebuildFilter(m_filterText);
}

CLibraryItem* CLibrary::AddItem(std::unique_ptr<CLibraryItem> item)
{
    item->m_id = NewUuidString();
    std::unique_ptr<Gdiplus::Bitmap> picture = item->DetachThumbnail();
    const int w = picture ? picture->GetWidth() : 0;
    const int h = picture ? picture->GetHeight() : 0;
    if (w <= 0 || h <= 0)
        throw CLibraryError(CLibraryError::Kind::InvalidBitmap, std::string());
    double s = std::min(double(kThumbnailSide) / w, double(kThumbnailSide) / h);
    if (s > 1)
        s = 1;
    const int width = std::max(1, int(w * s));
    const int height = std::max(1, int(h * s));
    QImage thumbnail(width, height, QImage::Format_ARGB32);
    thumbnail.fill(0xFFFFFFFFu);
    {
        QPainter painter(&thumbnail);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QRectF(0, 0, width, height), picture->Image());
    }
    item->SetThumbnail(std::make_unique<Gdiplus::Bitmap>(std::move(thumbnail)));
    CLibraryItem* added = item.get();
    Append(std::move(item));
    RebuildFilter(m_filterText);
    return added;
}

void CLibrary::CheckFolder() const
{
    if (!IsLibraryFolder(m_folder))
        return;
    // A library folder deleted while it was shown is not made again: its
    // items would come back as names without pictures or drawings. A new
    // library's folder is made, one level only.
    const std::string folder = TrimSeparators(m_folder);
    if (!IsDirectory(folder)) {
        if (m_loaded)
            throw CLibraryError(CLibraryError::Kind::LibraryGone, folder);
        if (!QDir().mkdir(QString::fromStdString(folder)))
            throw CLibraryError(CLibraryError::Kind::CannotCreateFolder, folder);
    }
    const std::string itemsFolder = folder + '/' + kItemsFolderName;
    if (!IsDirectory(itemsFolder) && !QDir().mkdir(QString::fromStdString(itemsFolder)))
        throw CLibraryError(CLibraryError::Kind::CannotCreateFolder, itemsFolder);
}

void CLibrary::SaveItem(CLibraryItem& item, const std::string& itemsFolder)
{
    if (!IsUuidText(item.m_id)) {
        m_byId.erase(Key(item.m_id));
        item.m_id = NewUuidString();
        m_byId.emplace(Key(item.m_id), &item);
    }
    const std::string target = itemsFolder + '/' + item.m_id;
    // Named before anything is written, so that a failure names it.
    item.NameFromDrawing();
    if (IsDirectory(target)) {
        item.m_folder = target;
        item.Save();
        return;
    }
    // A new item is written whole under a name no load takes, then given
    // its own name in one step: a write cut short leaves no half item.
    const std::string building = itemsFolder + '/' + kNewItemPrefix + item.m_id;
    if (PathExists(building))
        DeleteFolderTree(building);
    // The message names the item and the folder that refused it, not the
    // item's id.
    if (!QDir().mkdir(QString::fromStdString(building)))
        throw CLibraryError(CLibraryError::Kind::NotWritten, itemsFolder, WhyFolderRefusesWrites(itemsFolder))
            .ForItem(item.GetName());
    // Held while the item is built: a library opening meanwhile leaves it.
    const FolderLock buildingLock(building);
    item.m_folder = building;
    try {
        item.Save();
    } catch (...) {
        DeleteFolderTree(building);
        item.m_folder = target;
        throw;
    }
    if (!RenamePath(building, target)) {
        DeleteFolderTree(building);
        item.m_folder = target;
        throw CLibraryError(CLibraryError::Kind::NotWritten, itemsFolder, WhyFolderRefusesWrites(itemsFolder))
            .ForItem(item.GetName());
    }
    item.m_folder = target;
}

void CLibrary::Save()
{
    if (!IsLibraryFolder(m_folder))
        return;
    CheckFolder();
    const std::string itemsFolder = TrimSeparators(m_folder) + '/' + kItemsFolderName;
    std::optional<CLibraryError> failure;
    for (auto& item : m_items) {
        try {
            SaveItem(*item, itemsFolder);
        } catch (const CLibraryError& e) {
            if (!failure)
                failure = e;
        }
    }
    if (failure)
        throw *failure;
}

void CLibrary::SaveOne(CLibraryItem& item)
{
    if (!IsLibraryFolder(m_folder))
        return;
    CheckFolder();
    SaveItem(item, TrimSeparators(m_folder) + '/' + kItemsFolderName);
}

void CLibrary::RequestSave()
{
    std::lock_guard<std::mutex> hold(m_lock);
    Save();
}

void CLibrary::Release(std::unique_ptr<CLibrary> library)
{
    if (!library)
        return;
    {
        std::lock_guard<std::mutex> hold(library->m_lock);
    }
    library.reset();
}

int CLibrary::FindIndexById(const std::string& id) const
{
    const CLibraryItem* item = FindItemById(id);
    if (!item)
        return -1;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return int(i);
    return -1;
}

CLibraryItem* CLibrary::FindItemById(const std::string& id) const
{
    const auto it = m_byId.find(Key(id));
    return it == m_byId.end() ? nullptr : it->second;
}

std::vector<std::string> CLibrary::DeleteItems(const std::vector<std::string>& ids)
{
    std::vector<std::string> kept;
    std::vector<std::string> swept;
    for (const std::string& id : ids) {
        const int index = FindIndexById(id);
        if (index < 0)
            continue;
        CLibraryItem* item = m_items[std::size_t(index)].get();
        if (IsDirectory(item->m_folder)) {
            // Out of the items in one step, then deleted: a delete cut
            // short leaves the item whole or gone, never a part of it.
            const std::string itemsFolder = ParentOf(TrimSeparators(item->m_folder));
            if (!itemsFolder.empty() && std::find(swept.begin(), swept.end(), itemsFolder) == swept.end()) {
                swept.push_back(itemsFolder);
                SweepItemsFolder(itemsFolder);
            }
            const std::string gone = itemsFolder + '/' + kGoneItemPrefix + item->m_id;
            if (itemsFolder.empty() || (PathExists(gone) && !DeleteFolderTree(gone)) ||
                !RenamePath(TrimSeparators(item->m_folder), gone)) {
                kept.push_back(item->m_id);
                continue;
            }
            DeleteFolderTree(gone);
        }
        m_byId.erase(Key(item->m_id));
        m_items.erase(m_items.begin() + index);
    }
    RebuildFilter(m_filterText);
    return kept;
}

void CLibrary::RemoveAll()
{
    m_byId.clear();
    m_filter.clear();
    for (auto& item : m_items) {
        try {
            item.reset();
        } catch (...) {
        }
    }
    m_items.clear();
}

void CLibrary::GetIdsOf(const std::vector<int>& positions, std::vector<std::string>& out) const
{
    for (int position : positions)
        out.push_back(GetItem(position)->m_id);
}

void CLibrary::RebuildFilter(const std::string& text)
{
    m_filter.clear();
    if (!text.empty()) {
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (ContainsNoCase(m_items[i]->GetName(), text))
                m_filter.push_back(int(i));
    }
    m_filterText = text;
}

int CLibrary::GetCount() const
{
    return m_filterText.empty() ? int(m_items.size()) : int(m_filter.size());
}

CLibraryItem* CLibrary::GetItem(int position) const
{
    if (position < 0 || position >= GetCount())
        throw CInvalidArgException();
    const std::size_t index = m_filterText.empty() ? std::size_t(position) : std::size_t(m_filter[std::size_t(position)]);
    return m_items[index].get();
}
