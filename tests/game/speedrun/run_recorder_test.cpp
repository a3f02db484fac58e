// The run recorder: it keeps one game, numbered from that game's first frame, within a bound;
// and its files read back only from regular files holding sane values.

#include "game/speedrun/run_recorder.h"
#include "support/child_process.h"
#include "support/file_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace hk {
namespace {

namespace fs = std::filesystem;

class Recorder : public ::testing::Test {
protected:
    Recorder() {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("hk_recorder_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        fs::create_directories(dir);
    }
    ~Recorder() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_F(Recorder, KeepsOnlyTheGameUnderWayNumberedFromItsFirstFrame) {
    RunRecorder r;
    for (int64_t f = 1; f <= 500; ++f) r.AddFrame(f, {1.0f / 60, static_cast<uint64_t>(f)});
    r.AddEvent(100, InputEvent::KeyDown(KeyCode::D));
    // A restart after engine frame 500, with D still down.
    r.StartGame(500, {InputEvent::KeyHeld(KeyCode::D)});
    for (int64_t f = 501; f <= 600; ++f) r.AddFrame(f, {1.0f / 60, static_cast<uint64_t>(f)});
    r.AddEvent(550, InputEvent::KeyUp(KeyCode::D));
    EXPECT_EQ(r.frames().size(), 100u) << "the earlier game is gone";
    EXPECT_EQ(r.GameFrame(550), 50);
    RunFiles files;
    std::string error;
    ASSERT_TRUE(r.Files({90, 1.5f, 0xabc}, 7, false, {}, files, error)) << error;
    EXPECT_EQ(files.replay, "hingeknight-replay 1\n1 key-held D\n50 key-up D\n");
    EXPECT_NE(files.verify.find("end-frame 90\n"), std::string::npos);
    EXPECT_NE(files.verify.find("frames 90\n"), std::string::npos);
    EXPECT_NE(files.verify.find("0.016666668 00000000000001f5\n"), std::string::npos) << "its first frame was engine frame 501";

    // A game longer than a replay keeps: no files, and no more memory.
    RunRecorder longGame;
    longGame.AddFrame(RunRecorder::kMaxFrames + 1, {});
    EXPECT_TRUE(longGame.overflowed());
    EXPECT_TRUE(longGame.frames().empty());
    EXPECT_FALSE(longGame.Files({10, 1, 1}, 1, false, {}, files, error));
}

// Each refused at once, naming the file: a FIFO used to hold the run's start (the ghost) or the
// check for good, a link to /dev/zero to read until memory ran out.
TEST_F(Recorder, GhostAndCheckFilesAreReadOnlyAsRegularFilesWithSaneValues) {
    const std::string ghostHeader = "hingeknight-ghost 1\n";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* error;
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }, "it is not a regular file"},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "it is not a regular file"},
        {"a file too large", [](const fs::path& p) {
             test::WriteBytes(p, "x");
             fs::resize_file(p, RunRecorder::kMaxFileBytes + 1);
         },
         "larger than"},
        {"a ghost far out of any level", [&](const fs::path& p) { test::WriteBytes(p, ghostHeader + "0 1e30 0 0 0 0 0 0\n"); },
         ":2: expected eight numbers"},
        {"a ghost with a negative form", [&](const fs::path& p) { test::WriteBytes(p, ghostHeader + "0 1 2 3 4 5 -1 0\n"); },
         ":2: expected eight numbers"},
        {"a ghost with a flip of 7", [&](const fs::path& p) { test::WriteBytes(p, ghostHeader + "0 1 2 3 4 5 0 7\n"); },
         ":2: expected eight numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path ghost = dir / "run.ghost";
        std::error_code ec;
        fs::remove(ghost, ec);
        c.make(ghost);
        const fs::path said = dir / "said.txt";
        const int result = test::RunInChild([&] {
            std::string error;
            const bool loaded = !RunRecorder::LoadGhost(ghost, error).empty();
            test::WriteBytes(said, error);
            return loaded || error.empty() ? 1 : 0;
        }, test::RunAs::Self, 5);
        EXPECT_EQ(result, 0) << "1: read, 99: held";
        const std::string error = test::ReadBytes(said);
        EXPECT_NE(error.find(ghost.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    ::mkfifo((dir / "run.verify").c_str(), 0644);
    const int verify = test::RunInChild([&] {
        std::string error;
        return RunVerifyData::Load(dir / "run.verify", error) || error.find("not a regular file") == std::string::npos;
    }, test::RunAs::Self, 5);
    EXPECT_EQ(verify, 0);
}

}  // namespace
}  // namespace hk
