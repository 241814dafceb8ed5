// A library of 5,000 items (name files and 300 x 150 JPEG thumbnails in
// their item folders), as the Library window meets it:
//  - listing: the plain walk of the same folders (the items folder and every
//    item folder listed), the baseline;
//  - load: what the grid's worker does before it hands the library over
//    (the walk, every name file, every thumbnail's frame header, the sort),
//    as x_listing against a listing timed just before it in the same
//    iteration, so that both meet the same cache and the same machine load;
//  - open: from choosing the folder to the first painted grid, laid out in
//    a 1280 x 800 window, through the worker and the hand-over (x_listing,
//    likewise);
//  - scroll: three pages down and the repaint while its thumbnails are still to
//    be decoded, against the same repaint once they are all there
//    (x_decoded: near 1 means scrolling does not wait for the worker).

#include "library/FolderFunctions.h"
#include "library/Library.h"
#include "library/LibraryDoc.h"
#include "library/LibraryListView.h"
#include "library/LibraryLoader.h"
#include "library/LibraryStorage.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int kItems = 5000;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

struct Fixture {
    QTemporaryDir dir;
    std::string library;
};

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

Fixture& TheFixture()
{
    static Fixture fixture = [] {
        Fixture f;
        f.library = f.dir.path().toStdString() + "/Bench.quorlibrary";
        const QString items = QString::fromStdString(f.library) + QStringLiteral("/QuorLibrary_Items/");
        QDir().mkpath(items);
        // A handful of pictures, so that thumbnails differ.
        std::vector<QByteArray> jpegs;
        for (int k = 0; k < 8; ++k) {
            QImage image(300, 150, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(k * 45, 160, 220));
            for (int y = 20; y < 130; ++y)
                for (int x = 40 + k * 10; x < 120 + k * 15; ++x)
                    image.setPixel(x, y, 0xFF203040u);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setQuality(100);
            writer.write(image);
            jpegs.push_back(bytes);
        }
        for (int i = 0; i < kItems; ++i) {
            const QString folder = items + QString::fromStdString(NewUuidString());
            QDir().mkdir(folder);
            WriteFile(folder + QStringLiteral("/QuorLibraryItem_Name.txt"),
                      QStringLiteral("Item %1").arg((i * 7919) % kItems, 4, 10, QLatin1Char('0')).toUtf8());
            WriteFile(folder + QStringLiteral("/QuorLibraryItem_Thumbnail.jpg"), jpegs[std::size_t(i % 8)]);
            WriteFile(folder + QStringLiteral("/QuorLibraryItem_VQ60.vq60"), QByteArray(2048, 'v'));
        }
        return f;
    }();
    return fixture;
}

int ListAll(const std::string& library)
{
    std::vector<std::string> paths, names;
    ListSubfolders(library + "/QuorLibrary_Items", paths, names);
    int files = 0;
    for (const std::string& folder : paths) {
        std::vector<std::string> filePaths, fileNames;
        ListFolderFiles(folder, filePaths, fileNames);
        files += int(fileNames.size());
    }
    return files;
}

// Waits as the window's event loop does: asleep until an event comes (the
// tick wakes it at least every 50 ms), so that the wait takes no processor
// from the worker it waits for.
template <class Condition>
void WaitWhile(Condition busy)
{
    QTimer tick;
    tick.start(50);
    while (busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ListingSeconds(const std::string& library)
{
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ListAll(library));
    return Seconds(start);
}

void BM_Listing(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state)
        state.SetIterationTime(ListingSeconds(f.library));
}
BENCHMARK(BM_Listing)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state)
{
    Fixture& f = TheFixture();
    double total = 0;
    double listing = 0;
    for (auto _ : state) {
        listing += ListingSeconds(f.library);
        const auto start = std::chrono::steady_clock::now();
        CLibrary library;
        library.SetFolder(f.library);
        library.Load(f.library);
        library.SortByName();
        const double s = Seconds(start);
        if (library.GetCount() != kItems)
            state.SkipWithError("items missing");
        total += s;
        state.SetIterationTime(s);
    }
    state.counters["x_listing"] = total / listing;
}
BENCHMARK(BM_Load)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenWindow(benchmark::State& state)
{
    Fixture& f = TheFixture();
    CLibraryDoc doc;
    double total = 0;
    double listing = 0;
    for (auto _ : state) {
        CLibraryListView grid(doc);
        grid.resize(kWidth, kHeight);
        grid.show();
        QCoreApplication::processEvents();
        listing += ListingSeconds(f.library);
        const auto start = std::chrono::steady_clock::now();
        grid.SetLibrary(f.library);
        WaitWhile([&] { return grid.IsBusy(); });
        grid.viewport()->repaint();
        const double s = Seconds(start);
        if (!grid.GetLibrary() || grid.GetLibrary()->GetCount() != kItems)
            state.SkipWithError("items missing");
        total += s;
        state.SetIterationTime(s);
    }
    state.counters["x_listing"] = total / listing;
}
BENCHMARK(BM_OpenWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ScrollPage(benchmark::State& state)
{
    Fixture& f = TheFixture();
    CLibraryDoc doc;
    CLibraryListView grid(doc);
    grid.resize(kWidth, kHeight);
    grid.show();
    grid.SetLibrary(f.library);
    WaitWhile([&] { return grid.IsBusy(); });
    QScrollBar* bar = grid.verticalScrollBar();
    const int page = bar->pageStep();
    double fresh = 0;
    double decoded = 0;
    long pages = 0;
    for (auto _ : state) {
        // A page not seen yet (nor fetched ahead with its neighbours): its
        // thumbnails are asked for, not waited for.
        if (bar->value() + 4 * page > bar->maximum())
            bar->setValue(0);
        auto start = std::chrono::steady_clock::now();
        bar->setValue(bar->value() + 3 * page);
        grid.viewport()->repaint();
        const double s = Seconds(start);
        state.SetIterationTime(s);
        fresh += s;
        state.PauseTiming();
        // Once the worker has delivered them, the same repaint again.
        QElapsedTimer wait;
        wait.start();
        WaitWhile([&] { return grid.GetLoader().HasThumbnailWork() && wait.elapsed() < 10000; });
        QCoreApplication::processEvents();
        start = std::chrono::steady_clock::now();
        grid.viewport()->repaint();
        decoded += Seconds(start);
        ++pages;
        state.ResumeTiming();
    }
    state.counters["x_decoded"] = fresh / decoded;
    state.counters["thumbnail_MB"] = double(grid.GetDecodedThumbnailBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ScrollPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
