// The grid's worker thread: a load is handed over whole to the window's
// thread, a newer request cancels an older one whose result never
// arrives, failures come back as results, and thumbnails come decoded to
// the size asked for. (Run once under ThreadSanitizer as well.)

#include "LibraryTestSupport.h"

#include "library/LibraryLoader.h"
#include "support/PipeWithWriter.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>

using namespace librarytest;

namespace {

// Takes what the worker posts.
class Receiver : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == CLibraryLoadedEvent::EventType()) {
            auto* loaded = static_cast<CLibraryLoadedEvent*>(event);
            requests.push_back(loaded->m_request);
            folders.push_back(loaded->m_folder);
            // Moving the library out matters because Qt deletes a posted event once it is
            // delivered, and the library would go with it. Each load adds one entry to all three
            // vectors, so the same index in each speaks of the same load. A failed load adds a
            // null pointer here.
            libraries.push_back(std::move(loaded->m_library));
            return true;
        }
        if (event->type() == CThumbnailsDecodedEvent::EventType()) {
            // One event may carry several thumbnails, so the tests wait on the number of
            // thumbnails and not of events.
            for (DecodedThumbnail& t : static_cast<CThumbnailsDecodedEvent*>(event)->m_thumbnails)
                thumbnails.push_back(std::move(t));
            return true;
        }
        return QObject::event(event);
    }
    std::vector<std::uint64_t> requests;
    std::vector<std::string> folders;
    std::vector<std::unique_ptr<CLibrary>> libraries;
    std::vector<DecodedThumbnail> thumbnails;
};

// Holds the worker at the start of each load until let go.
class Gate {
public:
    // Runs on the worker. The arrival is counted before sleeping, so the test thread can learn
    // that the worker is held here. Nothing sets m_open back, so after Open later calls pass
    // straight through.
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_arrived;
        m_changed.notify_all();
        // The predicate covers an Open that came before this wait, as well as spurious wake-ups.
        // Both directions share one condition variable, hence notify_all.
        m_changed.wait(lock, [this] { return m_open; });
    }
    void WaitForArrivals(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_arrived >= count; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_arrived = 0;
    bool m_open = false;
};

class Loader : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    std::string Path(const std::string& name) const { return Str(m_dir.path()) + "/" + name; }
    QTemporaryDir m_dir;
    // As a fixture member the receiver outlives the loader that each test body holds as a local,
    // so the worker never posts to a destroyed object.
    Receiver m_receiver;
};

TEST_F(Loader, HandsOverASortedLibraryWithItsThumbnailSizes)
{
    // Made in the order "b", "A", with ids in that order too. Finding "A" at index 0 below
    // therefore shows a sort by name, not by id or creation.
    MakeItem(Path("Lib.quorlibrary"), Id(1), "b", 30, 10, false);
    MakeItem(Path("Lib.quorlibrary"), Id(2), "A", 12, 34, false);
    CLibraryLoader loader(&m_receiver);
    const std::uint64_t request = loader.RequestLoad(Path("Lib.quorlibrary"));
    ASSERT_TRUE(WaitFor([&] { return !m_receiver.libraries.empty(); }));
    ASSERT_EQ(m_receiver.requests, std::vector<std::uint64_t>{request});
    const CLibrary& library = *m_receiver.libraries[0];
    EXPECT_TRUE(library.m_loaded);
    EXPECT_EQ(library.GetFolder(), Path("Lib.quorlibrary"));
    ASSERT_EQ(library.GetCount(), 2);
    EXPECT_EQ(library.GetItem(0)->GetName(), "A");
    EXPECT_EQ(library.GetItem(0)->GetCachedThumbnailSize(), (SIZE{12, 34}));
}

TEST_F(Loader, ANewerRequestCancelsTheLoadThatRuns)
{
    MakeItem(Path("First.quorlibrary"), Id(1), "first", 0, 0, false);
    MakeItem(Path("Second.quorlibrary"), Id(2), "second", 0, 0, false);
    // Declared before the loader so that it is destroyed after it: the worker may be asleep inside
    // the gate.
    Gate gate;
    CLibraryLoader loader(&m_receiver);
    // Atomic because the worker counts up while the test thread reads.
    std::atomic<int> loads{0};
    loader.m_beforeLoad = [&] {
        // The old value is 0 for the first load alone, so only that one is held and the second
        // runs through.
        if (loads++ == 0)
            gate.Wait();
    };
    loader.RequestLoad(Path("First.quorlibrary"));
    // Without this wait the second request might come before the worker had taken up the first,
    // and no running load would be cancelled.
    gate.WaitForArrivals(1);   // the first load is under way
    const std::uint64_t second = loader.RequestLoad(Path("Second.quorlibrary"));
    // Opened only after the second request, so the held load goes on when it is already out of
    // date.
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return !m_receiver.libraries.empty(); }));
    // The first load saw its cancel before posting: nothing of it is on
    // the way.
    QCoreApplication::processEvents();
    // Comparing the whole vector checks both that one result came and that it carries the second
    // number.
    ASSERT_EQ(m_receiver.requests, std::vector<std::uint64_t>{second});
    EXPECT_EQ(m_receiver.libraries[0]->GetItem(0)->GetName(), "second");
    EXPECT_EQ(loads, 2);
}

TEST_F(Loader, EndsWhileALoadRunsWithoutPostingIt)
{
    MakeItem(Path("Lib.quorlibrary"), Id(1), "item", 0, 0, false);
    Gate gate;
    {
        CLibraryLoader loader(&m_receiver);
        loader.m_beforeLoad = [&] { gate.Wait(); };
        loader.RequestLoad(Path("Lib.quorlibrary"));
        gate.WaitForArrivals(1);
        // The gate has to open before the block ends. The loader's destructor waits for the
        // worker, and a worker still asleep in the gate would never finish.
        gate.Open();
    }   // cancels and waits for the thread
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_receiver.libraries.empty());
}

TEST_F(Loader, AFailedLoadComesBackAsAResult)
{
    CLibraryLoader loader(&m_receiver);
    // Thrown on the worker thread, where an exception that nobody catches would end the whole
    // process.
    loader.m_beforeLoad = [] { throw std::runtime_error("the disk went away"); };
    loader.RequestLoad(Path("Lib.quorlibrary"));
    ASSERT_TRUE(WaitFor([&] { return !m_receiver.requests.empty(); }));
    // A null library is the mark of failure; the request number and folder still arrive, so the
    // receiver can tell which load failed.
    EXPECT_EQ(m_receiver.libraries[0], nullptr);
    EXPECT_EQ(m_receiver.folders[0], Path("Lib.quorlibrary"));
    // The thread serves on.
    loader.m_beforeLoad = nullptr;
    // This test never made the folder, yet a load that does not throw still gives a library
    // object.
    loader.RequestLoad(Path("Lib.quorlibrary"));
    ASSERT_TRUE(WaitFor([&] { return m_receiver.requests.size() == 2; }));
    ASSERT_NE(m_receiver.libraries[1], nullptr);
}

TEST_F(Loader, ThumbnailsComeDecodedToTheSizeAsked)
{
    // Both pictures are twice as wide as high, like the 86 x 43 asked for, so scaling 300 x 150
    // down fits exactly and no side is cut short.
    const std::string big = MakeItem(Path("Lib.quorlibrary"), Id(1), "big", 300, 150, false);
    const std::string small = MakeItem(Path("Lib.quorlibrary"), Id(2), "small", 40, 20, false);
    CLibraryLoader loader(&m_receiver);
    const std::uint64_t request = loader.RequestLoad(Path("Lib.quorlibrary"));
    ASSERT_TRUE(WaitFor([&] { return !m_receiver.libraries.empty(); }));
    loader.RequestThumbnails(request, {{Id(1), big + "/QuorLibraryItem_Thumbnail.jpg", QSize(86, 43)},
                                       {Id(2), small + "/QuorLibraryItem_Thumbnail.jpg", QSize(86, 43)},
                                       {Id(3), Path("missing.jpg"), QSize(86, 43)}});
    ASSERT_TRUE(WaitFor([&] { return m_receiver.thumbnails.size() == 3; }));
    EXPECT_EQ(m_receiver.thumbnails[0].id, Id(1));
    EXPECT_EQ(m_receiver.thumbnails[0].image.size(), QSize(86, 43));
    // Never larger than stored.
    EXPECT_EQ(m_receiver.thumbnails[1].image.size(), QSize(40, 20));
    // The missing file still yields an entry, with a null image. Were it left out, the wait for
    // three thumbnails would fail.
    EXPECT_TRUE(m_receiver.thumbnails[2].image.isNull());
    // The middle of 86 x 43 pixels. The colour is checked by bounds, not exactly, since JPEG is
    // lossy.
    const QRgb centre = m_receiver.thumbnails[0].image.pixel(43, 21);
    EXPECT_GT(qRed(centre), 200);
    EXPECT_LT(qGreen(centre), 60);

    // Requests for an older load are not served.
    loader.RequestThumbnails(request + 1, {{Id(1), big + "/QuorLibraryItem_Thumbnail.jpg", QSize(10, 10)}});
    // The batch names request + 1, a number no load here was given, so it must leave no work
    // queued.
    EXPECT_FALSE(loader.HasThumbnailWork());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_receiver.thumbnails.size(), 3u);
}

// A pipe in the library's folder under a thumbnail's name is passed over,
// never waited on; a picture file beside it is decoded.
TEST(ThumbnailDecoding, APipeUnderAPicturesNameIsPassedOver)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(qRgb(200, 10, 10));
    QByteArray png;
    // The PNG is encoded in memory so that the file and the pipe offer identical bytes and differ
    // only in kind.
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    const QString plain = dir.filePath("plain.png");
    {
        // The inner block closes the file, which flushes its bytes to disk before the decoder
        // opens it.
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(png), png.size());
    }
    EXPECT_EQ(CLibraryLoader::DecodeThumbnail(plain.toStdString(), QSize(8, 6)).size(), QSize(8, 6));
    const QString pipe = dir.filePath("pipe.png");
    PipeWithWriter writer(pipe, png);
    ASSERT_TRUE(writer.Made());
    // The plain file with these bytes decoded above, so a null image here comes from refusing the
    // pipe and not from bad data.
    EXPECT_TRUE(CLibraryLoader::DecodeThumbnail(pipe.toStdString(), QSize(8, 6)).isNull());
}

}  // namespace
