#include "library/Library.h"

#include "library/FolderFunctions.h"
#include "library/LibraryError.h"
#include "library/LibraryStorage.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace {

bool Cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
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

void CLibrary::Save()
{
    if (!IsLibraryFolder(m_folder))
        return;
    const std::string folder = TrimSeparators(m_folder);
    if (!IsDirectory(folder) && !QDir().mkpath(QString::fromStdString(folder)))
        throw CLibraryError(CLibraryError::Kind::CannotCreateFolder, folder);
    for (auto& item : m_items) {
        if (!IsUuidText(item->m_id)) {
            m_byId.erase(Key(item->m_id));
            item->m_id = NewUuidString();
            m_byId.emplace(Key(item->m_id), item.get());
        }
    }
    const std::string itemsFolder = folder + '/' + kItemsFolderName;
    QDir().mkdir(QString::fromStdString(itemsFolder));
    std::optional<CLibraryError> failure;
    for (auto& item : m_items) {
        item->m_folder = itemsFolder + '/' + item->m_id;
        QDir().mkdir(QString::fromStdString(item->m_folder));
        try {
            item->Save();
        } catch (const CLibraryError& e) {
            if (!failure)
                failure = e;
        }
    }
    if (failure)
        throw *failure;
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
    for (const std::string& id : ids) {
        const int index = FindIndexById(id);
        if (index < 0)
            continue;
        CLibraryItem* item = m_items[std::size_t(index)].get();
        if (IsDirectory(item->m_folder) && !DeleteFolderTree(item->m_folder)) {
            kept.push_back(item->m_id);
            continue;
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
