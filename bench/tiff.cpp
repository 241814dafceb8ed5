// Decoding a large LZW-compressed RGB TIFF (4000 x 3000) with our reader,
// beside libtiff's tiffcp decoding the same file to an uncompressed copy in
// the same run. The counter "solvane_over_tiffcp" is our time divided by
// tiffcp's (lower is better; tiffcp's time includes starting the process and
// writing its 36 MB output). Skips when tiffcp is not installed.
//
// Also: reading a chain of 20 000 directories of 256 x 256 grey images that
// share one strip, beside reading a file of one such directory. The counter
// "chain_over_one" is the chain's time divided by the one image's; only the
// last directory walked is decoded, so it stays far below the number of
// directories.

#include "exchange/TiffReader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

bool HaveTiffcp()
{
    return std::system("command -v tiffcp >/dev/null 2>&1") == 0;
}

void Put16(std::vector<BYTE>& out, unsigned v)
{
    out.push_back(BYTE(v));
    out.push_back(BYTE(v >> 8));
}

void Put32(std::vector<BYTE>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(v >> (8 * i)));
}

// An uncompressed little-endian RGB file of one strip: smooth gradients with
// a little noise, so that LZW has work to do on both.
bool WriteUncompressedRgb(const std::string& path)
{
    const std::uint32_t dataBytes = std::uint32_t(kWidth) * kHeight * 3;
    std::vector<BYTE> file;
    file.reserve(dataBytes + 256);
    file.insert(file.end(), {'I', 'I', 42, 0});
    Put32(file, 8 + dataBytes + 6); // the directory after the data and the BitsPerSample values
    std::uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int(seed >> 29); // 0..7
            const bool band = ((x / 200) + (y / 150)) % 2 == 0;
            file.push_back(BYTE(x * 255 / kWidth + (band ? noise : 0)));
            file.push_back(BYTE(y * 255 / kHeight));
            file.push_back(BYTE(band ? 200 : (x + y) / 32));
        }
    const std::uint32_t bitsAt = std::uint32_t(file.size());
    Put16(file, 8);
    Put16(file, 8);
    Put16(file, 8);
    struct E {
        unsigned tag, type;
        std::uint32_t count, value;
    };
    const E entries[] = {
        {256, 4, 1, kWidth}, {257, 4, 1, kHeight}, {258, 3, 3, bitsAt}, {259, 3, 1, 1}, {262, 3, 1, 2},
        {273, 4, 1, 8},      {277, 3, 1, 3},       {278, 4, 1, kHeight}, {279, 4, 1, dataBytes},
    };
    Put16(file, unsigned(std::size(entries)));
    for (const E& e : entries) {
        Put16(file, e.tag);
        Put16(file, e.type);
        Put32(file, e.count);
        Put32(file, e.value);
    }
    Put32(file, 0);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return bool(out);
}

// The test file, made once per run in a folder that is removed at exit.
struct BenchFiles {
    std::filesystem::path folder;
    std::string lzw;
    std::string copy;
    bool ready = false;

    BenchFiles()
    {
        if (!HaveTiffcp())
            return;
        char name[] = "/tmp/solvane-bench-tiff-XXXXXX";
        if (!mkdtemp(name))
            return;
        folder = name;
        const std::string raw = (folder / "raw.tif").string();
        lzw = (folder / "lzw.tif").string();
        copy = (folder / "copy.tif").string();
        if (!WriteUncompressedRgb(raw))
            return;
        const std::string command = "tiffcp -c lzw -r 16 '" + raw + "' '" + lzw + "'";
        ready = std::system(command.c_str()) == 0;
        std::filesystem::remove(raw);
    }
    ~BenchFiles()
    {
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
};

BenchFiles& Files()
{
    static BenchFiles files;
    return files;
}

double g_solvaneSeconds = 0;

void BM_SolvaneReadTIFFBitmap(benchmark::State& state)
{
    if (!Files().ready) {
        state.SkipWithError("tiffcp is not installed; nothing to compare with");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Dib dib;
        int w = 0, h = 0;
        if (!ReadTIFFBitmap(Files().lzw, dib, w, h)) {
            state.SkipWithError("the reader failed on the test file");
            return;
        }
        benchmark::DoNotOptimize(dib.bits.data());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_solvaneSeconds = total / double(state.iterations());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kWidth * kHeight * 3);
    state.counters["file_MB"] = double(std::filesystem::file_size(Files().lzw)) / 1e6;
}
BENCHMARK(BM_SolvaneReadTIFFBitmap)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_TiffcpDecode(benchmark::State& state)
{
    if (!Files().ready) {
        state.SkipWithError("tiffcp is not installed");
        return;
    }
    const std::string command = "tiffcp -c none '" + Files().lzw + "' '" + Files().copy + "'";
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("tiffcp failed");
            return;
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double tiffcpSeconds = total / double(state.iterations());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kWidth * kHeight * 3);
    if (g_solvaneSeconds > 0 && tiffcpSeconds > 0)
        state.counters["solvane_over_tiffcp"] = g_solvaneSeconds / tiffcpSeconds;
}
BENCHMARK(BM_TiffcpDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

constexpr int kChainSide = 256;

// A little-endian file of `directories` directories chained one after
// another, each a kChainSide x kChainSide 8-bit grey image whose one strip
// is the same block of bytes.
std::vector<BYTE> SharedStripChain(int directories)
{
    const std::uint32_t stripBytes = kChainSide * kChainSide;
    std::vector<BYTE> file = {'I', 'I', 42, 0};
    Put32(file, 8 + stripBytes);
    for (std::uint32_t i = 0; i < stripBytes; ++i)
        file.push_back(BYTE(i * 7));
    struct E {
        unsigned tag, type;
        std::uint32_t value;
    };
    const E entries[] = {{256, 3, kChainSide}, {257, 3, kChainSide}, {258, 3, 8},         {259, 3, 1},
                         {262, 3, 1},          {273, 4, 8},          {279, 4, stripBytes}};
    for (int d = 0; d < directories; ++d) {
        Put16(file, unsigned(std::size(entries)));
        for (const E& e : entries) {
            Put16(file, e.tag);
            Put16(file, e.type);
            Put32(file, 1);
            Put32(file, e.value);
        }
        const bool last = d + 1 == directories;
        Put32(file, last ? 0 : std::uint32_t(file.size() + 4));
    }
    return file;
}

double g_oneDirectorySeconds = 0;

void ReadRepeatedly(benchmark::State& state, const std::vector<BYTE>& file, double& seconds)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Dib dib;
        int w = 0, h = 0;
        if (!ReadTIFFBitmap(file, dib, w, h)) {
            state.SkipWithError("the reader failed on the test file");
            return;
        }
        benchmark::DoNotOptimize(dib.bits.data());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    seconds = total / double(state.iterations());
}

void BM_OneDirectory(benchmark::State& state)
{
    const std::vector<BYTE> file = SharedStripChain(1);
    ReadRepeatedly(state, file, g_oneDirectorySeconds);
}
BENCHMARK(BM_OneDirectory)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);

void BM_ChainOf20000Directories(benchmark::State& state)
{
    const std::vector<BYTE> file = SharedStripChain(20000);
    double seconds = 0;
    ReadRepeatedly(state, file, seconds);
    if (g_oneDirectorySeconds > 0 && seconds > 0)
        state.counters["chain_over_one"] = seconds / g_oneDirectorySeconds;
}
BENCHMARK(BM_ChainOf20000Directories)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);

} // namespace

BENCHMARK_MAIN();
