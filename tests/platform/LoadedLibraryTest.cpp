// A library opened when first needed: its functions when it is there, the
// loader's words when it or a function is not, and the first answer kept.

#include "platform/LoadedLibrary.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(LoadedLibrary, FunctionsOfALibraryThatIsThere)
{
    LoadedLibrary library("libzstd.so.1");
    EXPECT_TRUE(library.Problem().empty());
    unsigned (*version)() = nullptr;
    ASSERT_TRUE(library.Take(version, "ZSTD_versionNumber")) << library.Problem();
    EXPECT_GE(version(), 10000u);   // 1.x.y as 10000 + 100 y + x
    EXPECT_TRUE(library.Problem().empty());

    int (*missing)() = reinterpret_cast<int (*)()>(1);
    EXPECT_FALSE(library.Take(missing, "ZSTD_no_such_function"));
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(library.Problem().find("ZSTD_no_such_function"), std::string::npos) << library.Problem();
    // The library itself is still there.
    EXPECT_TRUE(library.Open());
    EXPECT_TRUE(library.Take(version, "ZSTD_versionNumber"));
}

TEST(LoadedLibrary, ALibraryThatIsNotThereIsTriedOnce)
{
    LoadedLibrary library("libsolvane-absent.so.7");
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(library.Open());
        EXPECT_EQ(library.Function("anything"), nullptr);
        EXPECT_NE(library.Problem().find("libsolvane-absent.so.7"), std::string::npos) << library.Problem();
    }
}

// Threads asking at once all get the one library's function.
TEST(LoadedLibrary, FirstUseFromManyThreads)
{
    LoadedLibrary library("libzstd.so.1");
    std::vector<void*> found(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < found.size(); ++i)
        threads.emplace_back([&, i] { found[i] = library.Function("ZSTD_versionNumber"); });
    for (std::thread& t : threads)
        t.join();
    for (void* f : found) {
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(f, found.front());
    }
}

}  // namespace
