/*
 * Stores a small picture in a cache on disk and checks when a later lookup gives it back and when
 * it gives nothing. The fixture makes a folder with a source file in it; the tests call Store for
 * that source, disturb the source or the stored entry, and look it up again. The pixels come from
 * Picture(), not from the SVG text, so the source counts only as the file an entry belongs to.
 */
#include "platform/render/raster_cache.h"

#include "support/child_process.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace hk::test {
namespace {

namespace fs = std::filesystem;

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

class RasterCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        dir = fs::temp_directory_path() / ("hk_rasters_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        source = dir / "picture.svg";
        std::ofstream(source) << "<svg/>";
    }
    void TearDown() override { fs::remove_all(dir); }

    static Surface Picture() {
        Surface s(SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface);
        // No two pixels are alike, so swapped channels or shifted rows show up: pixel (4, 2) is
        // (200, 160, 7, 251). The pitch is in bytes, hence the division by 4.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = SDL_MapRGBA(s->format, Uint8(x * 50), Uint8(y * 80), 7, Uint8(255 - x));
        return s;
    }
    // Unpacks through the surface's own format, so a different channel order still compares equal;
    // the pixels must be 32 bits wide.
    static Uint32 Pixel(const SDL_Surface& s, int x, int y) {
        Uint8 r, g, b, a;
        SDL_GetRGBA(static_cast<const Uint32*>(s.pixels)[y * s.pitch / 4 + x], s.format, &r, &g, &b, &a);
        return Uint32(r) << 24 | Uint32(g) << 16 | Uint32(b) << 8 | a;
    }

    fs::path dir, source;
};

TEST_F(RasterCacheTest, APictureComesBackAsStoredUntilItsFileChanges) {
    RasterCache cache(dir / "cache");
    EXPECT_EQ(cache.Load(source), nullptr) << "nothing stored yet";
    const Surface picture = Picture();
    cache.Store(source, *picture);
    Surface loaded(cache.Load(source), SDL_FreeSurface);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->w, 5);
    ASSERT_EQ(loaded->h, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(Pixel(*loaded, x, y), Pixel(*picture, x, y)) << x << "," << y;

    std::ofstream(source) << "<svg width='2'/>";
    // A rewrite this soon could keep the same time on a coarse file clock, so the time is moved on
    // explicitly.
    fs::last_write_time(source, fs::last_write_time(source) + std::chrono::seconds(2));
    EXPECT_EQ(cache.Load(source), nullptr) << "an edited picture is rasterised again";
}

TEST_F(RasterCacheTest, ADamagedEntryIsIgnoredAndAnEmptyFolderSwitchesTheCacheOff) {
    RasterCache cache(dir / "cache");
    cache.Store(source, *Picture());
    for (const auto& entry : fs::directory_iterator(dir / "cache")) fs::resize_file(entry.path(), 20);
    EXPECT_EQ(cache.Load(source), nullptr);

    RasterCache off{fs::path()};
    EXPECT_FALSE(off.enabled());
    off.Store(source, *Picture());
    EXPECT_EQ(off.Load(source), nullptr);
}

// An entry that is no regular file (a FIFO, a link to a device) is passed over at once: a
// FIFO there used to hold the start for good.
TEST_F(RasterCacheTest, AnEntryThatIsNoRegularFileIsPassedOverWithoutWaiting) {
    RasterCache cache(dir / "cache");
    cache.Store(source, *Picture());
    fs::path entry;
    for (const auto& e : fs::directory_iterator(dir / "cache")) entry = e.path();
    ASSERT_FALSE(entry.empty());
    for (int kind = 0; kind < 2; ++kind) {
        // Takes away the stored file in the first round and the FIFO in the second: mkfifo and
        // create_symlink both fail on a path that exists.
        fs::remove(entry);
        if (kind == 0) ASSERT_EQ(::mkfifo(entry.c_str(), 0644), 0);
        else fs::create_symlink("/dev/zero", entry);
        // Runs in a child process, so a read that blocks cannot hang the test run itself.
        const int result = RunInChild([&] {
            int w = 0, h = 0;
            return cache.Peek(source, w, h) || cache.Load(source) ? 1 : 0;
        }, RunAs::Self, 5);
        EXPECT_EQ(result, 0) << (kind == 0 ? "a FIFO" : "a link to /dev/zero") << " (1: read, 99: held)";
    }
}

}  // namespace
}  // namespace hk::test
