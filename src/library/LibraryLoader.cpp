#include "library/LibraryLoader.h"

#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

// Lives on the window's thread and takes the loader's notices there.
class CLoaderRelay : public QObject {
public:
    explicit CLoaderRelay(CLibraryLoader& loader) : m_loader(loader) {}
    static QEvent::Type NoticeType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    bool event(QEvent* event) override
    {
        if (event->type() != NoticeType())
            return QObject::event(event);
        m_loader.SendReady();
        return true;
    }

private:
    CLibraryLoader& m_loader;
};

namespace {

// Decoded thumbnails go to the window in batches of this many, so that a
// screenful arrives in a few repaints rather than one each.
constexpr std::size_t kThumbnailBatch = 12;

}  // namespace

QEvent::Type CLibraryLoadedEvent::EventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

CLibraryLoadedEvent::CLibraryLoadedEvent(std::uint64_t request, std::string folder, std::unique_ptr<CLibrary> library,
                                         std::optional<CLibraryError> error)
    : QEvent(EventType()), m_request(request), m_folder(std::move(folder)), m_library(std::move(library)),
      m_error(std::move(error))
{
}

QEvent::Type CThumbnailsDecodedEvent::EventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

CThumbnailsDecodedEvent::CThumbnailsDecodedEvent(std::uint64_t request, std::vector<DecodedThumbnail> thumbnails)
    : QEvent(EventType()), m_request(request), m_thumbnails(std::move(thumbnails))
{
}

CLibraryLoader::CLibraryLoader(QObject* receiver)
    : m_receiver(receiver), m_pRelay(std::make_unique<CLoaderRelay>(*this))
{
    // Registered here, on the window's thread, before any worker asks.
    CLibraryLoadedEvent::EventType();
    CThumbnailsDecodedEvent::EventType();
    CLoaderRelay::NoticeType();
}

CLibraryLoader::~CLibraryLoader()
{
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_bStop = true;
        m_cancelLoad = true;
        m_thumbnails.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // Notices still posted go with the relay; results with the loader.
    m_pRelay.reset();
    m_ready.clear();
}

void CLibraryLoader::Deliver(std::unique_ptr<QEvent> result)
{
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_ready.push_back(std::move(result));
    }
    QCoreApplication::postEvent(m_pRelay.get(), new QEvent(CLoaderRelay::NoticeType()));
}

void CLibraryLoader::SendReady()
{
    std::vector<std::unique_ptr<QEvent>> ready;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        ready.swap(m_ready);
    }
    // The receiver may ask for more meanwhile: the lock is not held here.
    for (std::unique_ptr<QEvent>& result : ready)
        QCoreApplication::sendEvent(m_receiver, result.get());
}

void CLibraryLoader::EnsureThread()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
}

std::uint64_t CLibraryLoader::RequestLoad(const std::string& folder)
{
    std::uint64_t request = 0;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        request = ++m_lastRequest;
        m_load.emplace(request, folder);
        m_cancelLoad = true;
        m_thumbnails.clear();
        EnsureThread();
    }
    m_wake.notify_all();
    return request;
}

void CLibraryLoader::RequestThumbnails(std::uint64_t request, std::vector<ThumbnailRequest> thumbnails)
{
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        if (request != m_lastRequest)
            return;
        m_thumbnailRequest = request;
        m_thumbnails.assign(std::make_move_iterator(thumbnails.begin()), std::make_move_iterator(thumbnails.end()));
        if (!m_thumbnails.empty())
            EnsureThread();
    }
    m_wake.notify_all();
}

bool CLibraryLoader::HasThumbnailWork() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_bDecoding || !m_thumbnails.empty();
}

QImage CLibraryLoader::DecodeThumbnail(const std::string& path, const QSize& fit)
{
    // Opened as every reader opens a file: a pipe or a device in the
    // library's folder is passed over, never waited on.
    QFile file(QString::fromStdString(path));
    FileProblem refused;
    if (!OpenRegularFile(file, refused))
        return QImage();
    QImageReader reader(&file);
    const QSize stored = reader.size();
    if (stored.isValid() && fit.isValid() && !fit.isEmpty()) {
        const QSize wanted = stored.scaled(fit, Qt::KeepAspectRatio).boundedTo(stored);
        if (wanted.width() > 0 && wanted.height() > 0 && wanted != stored)
            reader.setScaledSize(wanted);
    }
    QImage image = reader.read();
    if (image.isNull())
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void CLibraryLoader::Load(std::uint64_t request, const std::string& folder)
{
    std::unique_ptr<CLibrary> library;
    std::optional<CLibraryError> error;
    try {
        if (m_beforeLoad)
            m_beforeLoad();
        library = std::make_unique<CLibrary>();
        library->SetFolder(folder);
        library->Load(folder, &m_cancelLoad);
        library->SortByName();
        library->m_loaded = true;
    } catch (const CLibraryError& e) {
        library.reset();
        error = e;
    } catch (...) {
        // Whatever else went wrong (memory, the file system) is reported as
        // a load that failed; the thread goes on serving.
        library.reset();
    }
    if (m_cancelLoad)
        return;   // a newer request is waiting: this one's result is stale
    Deliver(std::make_unique<CLibraryLoadedEvent>(request, folder, std::move(library), std::move(error)));
}

void CLibraryLoader::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStop || m_load || !m_thumbnails.empty(); });
        if (m_bStop)
            return;
        if (m_load) {
            const auto [request, folder] = *m_load;
            m_load.reset();
            m_cancelLoad = false;
            lock.unlock();
            Load(request, folder);
            lock.lock();
            continue;
        }
        // A batch of thumbnails, decoded without the lock so that the
        // window can replace what waits meanwhile.
        const std::uint64_t request = m_thumbnailRequest;
        std::vector<DecodedThumbnail> batch;
        m_bDecoding = true;
        while (!m_thumbnails.empty() && batch.size() < kThumbnailBatch && !m_bStop && !m_load &&
               request == m_thumbnailRequest) {
            ThumbnailRequest next = std::move(m_thumbnails.front());
            m_thumbnails.pop_front();
            lock.unlock();
            QImage image = DecodeThumbnail(next.path, next.fit);
            lock.lock();
            batch.push_back(DecodedThumbnail{std::move(next.id), next.fit, std::move(image)});
        }
        m_bDecoding = false;
        if (!batch.empty() && !m_bStop) {
            lock.unlock();
            Deliver(std::make_unique<CThumbnailsDecodedEvent>(request, std::move(batch)));
            lock.lock();
        }
    }
}
