#pragma once
// The item grid's worker thread. It loads library folders (the items and
// their names, sorted, with each thumbnail's size) and decodes thumbnails
// at the size the grid shows them, so that neither freezes the window. It
// touches no window: each result is handed to the receiver, a QObject of
// the window's thread, as an event (CLibraryLoadedEvent,
// CThumbnailsDecodedEvent). The worker leaves a result with the loader
// under its lock and posts a bare notice; on the window's thread the
// notice takes the results out under the same lock and sends them on, so
// that a result is complete before the window sees it. Notices of a loader
// that is gone are dropped with it.
//
// Only the newest load counts: a new request cancels the one running,
// whose partial result is thrown away, and each result carries the number
// of its request so that the receiver can tell a late one. Thumbnail
// requests replace those still waiting: the grid asks for what it shows.
//
// The thread starts with the first request and ends with the loader, which
// cancels what runs and waits for it.

#include "library/Library.h"
#include "library/LibraryError.h"

#include <QEvent>
#include <QImage>
#include <QSize>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QObject;
class CLoaderRelay;

// A finished load of the folder. The library is null when the load
// failed; m_error then holds the library's own failure, when it was one.
class CLibraryLoadedEvent : public QEvent {
public:
    static QEvent::Type EventType();
    CLibraryLoadedEvent(std::uint64_t request, std::string folder, std::unique_ptr<CLibrary> library,
                        std::optional<CLibraryError> error);

    std::uint64_t m_request;
    std::string m_folder;
    std::unique_ptr<CLibrary> m_library;
    std::optional<CLibraryError> m_error;
};

// A thumbnail wanted: the item's identifier, its thumbnail file and the
// size to decode it to (it keeps its proportions inside that size, and is
// never decoded larger than it is stored).
struct ThumbnailRequest {
    std::string id;
    std::string path;
    QSize fit;
};

struct DecodedThumbnail {
    std::string id;
    QSize fit;       // as requested
    QImage image;    // null when the file cannot be read
};

class CThumbnailsDecodedEvent : public QEvent {
public:
    static QEvent::Type EventType();
    CThumbnailsDecodedEvent(std::uint64_t request, std::vector<DecodedThumbnail> thumbnails);

    std::uint64_t m_request;   // the load the thumbnails belong to
    std::vector<DecodedThumbnail> m_thumbnails;
};

class CLibraryLoader {
public:
    explicit CLibraryLoader(QObject* receiver);
    ~CLibraryLoader();
    CLibraryLoader(const CLibraryLoader&) = delete;
    CLibraryLoader& operator=(const CLibraryLoader&) = delete;

    // Starts loading the folder, cancelling any load before it and the
    // thumbnails still waiting; answers the request's number.
    std::uint64_t RequestLoad(const std::string& folder);
    // The thumbnails for the load's request, in the order given, in place
    // of those still waiting.
    void RequestThumbnails(std::uint64_t request, std::vector<ThumbnailRequest> thumbnails);
    // Whether a thumbnail request waits or is being decoded.
    bool HasThumbnailWork() const;

    // Decodes one thumbnail file to fit the size (any thread).
    static QImage DecodeThumbnail(const std::string& path, const QSize& fit);

    // Tests: runs before each load's walk starts, on the worker thread.
    std::function<void()> m_beforeLoad;

private:
    friend class CLoaderRelay;
    void Run();
    void EnsureThread();
    void Load(std::uint64_t request, const std::string& folder);
    // Worker: leaves the result and tells the window's thread.
    void Deliver(std::unique_ptr<QEvent> result);
    // Window's thread: sends the results left so far to the receiver.
    void SendReady();

    QObject* m_receiver;
    std::unique_ptr<CLoaderRelay> m_pRelay;
    std::vector<std::unique_ptr<QEvent>> m_ready;   // results not yet sent
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_bStop = false;
    std::uint64_t m_lastRequest = 0;
    std::optional<std::pair<std::uint64_t, std::string>> m_load;   // waiting
    std::atomic<bool> m_cancelLoad{false};
    std::uint64_t m_thumbnailRequest = 0;
    std::deque<ThumbnailRequest> m_thumbnails;
    bool m_bDecoding = false;
};
