/*
 * Tests the replay text format from both ends: input recorded through InputService and played back
 * must show the same state frame by frame, and hand-written text must parse or be rejected with
 * its file and line. Recording and replay run in separate engines with the same fixed frame
 * config, and a text snapshot of Input after each frame is what gets compared. The remaining tests
 * cover Load and StartRecording on paths that are missing, unwritable, not regular files or too
 * large.
 */
#include "platform/input/replay_file.h"

#include "platform/core/engine.h"
#include "platform/input/input_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include "support/fixed_frames.h"

namespace hk {
namespace {

EngineConfig FixedFrames() { return test::FixedFrames(0.02); }

using testing::HasSubstr;
using testing::StartsWith;

namespace fs = std::filesystem;

// A directory that is removed with its contents when the object goes. The name joins the process
// id and a counter, so test processes running side by side and several instances in one process
// keep apart: process 4711 gets hk_replay_4711_0, then hk_replay_4711_1. The slash operator just
// joins a name to the path and creates no file.
class TempDir {
public:
    TempDir() : _path(fs::temp_directory_path() / fmt::format("hk_replay_{}_{}", ::getpid(), s_next++)) {
        fs::create_directories(_path);
    }
    ~TempDir() { fs::remove_all(_path); }
    fs::path operator/(const char* name) const { return _path / name; }

private:
    static inline int s_next = 0;
    fs::path _path;
};

// Everything a reader could see in the current frame, as text.
std::string Snapshot() {
    // Key edges are written beside the held state, so a replay that delivers a press one frame
    // late differs even when the key ends up held in both runs.
    std::string s;
    for (KeyCode code : AllKeyCodes()) {
        if (Input::GetKeyDown(code)) s += fmt::format("down {} ", KeyCodeName(code));
        if (Input::GetKey(code)) s += fmt::format("held {} ", KeyCodeName(code));
        if (Input::GetKeyUp(code)) s += fmt::format("up {} ", KeyCodeName(code));
    }
    // The default float format of fmt prints enough digits to tell two different values apart, so
    // a coordinate that lost precision in the file changes the text.
    s += fmt::format("pointer {} {} ", Input::MousePosition().x, Input::MousePosition().y);
    for (const Touch& t : Input::Touches())
        s += fmt::format("touch {} {} {} {} ", t.fingerId, t.position.x, t.position.y, static_cast<int>(t.phase));
    return s;
}

TEST(ReplayFileTest, recorded_session_replays_to_the_same_frames) {
    TempDir dir;
    const fs::path file = dir / "session.replay";
    // Keyed by the frame in which the events arrive. Frames 3 and 6 are left empty to check that
    // gaps are kept, and frame 5 presses and releases one key within a single frame.
    const std::map<int, std::vector<InputEvent>> script = {
        {1, {InputEvent::KeyDown(KeyCode::A), InputEvent::PointerMove({12.25f, 7})}},
        {2, {InputEvent::PointerDown(0), InputEvent::KeyDown(KeyCode::JoystickButton3)}},
        {4, {InputEvent::KeyUp(KeyCode::A), InputEvent::PointerUp(0), InputEvent::TouchBegin(2, {300.5f, 41})}},
        {5, {InputEvent::TouchMove(2, {301, 42.75f}), InputEvent::KeyDown(KeyCode::LeftArrow),
             InputEvent::KeyUp(KeyCode::LeftArrow)}},
        {7, {InputEvent::TouchEnd(2, {301, 43})}},
    };
    constexpr int kFrames = 9;

    std::vector<std::string> recorded;
    {
        Engine engine{FixedFrames()};
        auto* input = engine.AddService(std::make_unique<InputService>(engine));
        std::string error;
        ASSERT_TRUE(input->StartRecording(file, error)) << error;
        for (int frame = 1; frame <= kFrames; ++frame) {
            // Events are injected before RunFrame, so those listed for frame 1 are seen by the
            // snapshot taken after the first frame.
            if (auto it = script.find(frame); it != script.end())
                for (const auto& e : it->second) input->Inject(e);
            engine.RunFrame();
            recorded.push_back(Snapshot());
        }
    }  // the recording is flushed when the service goes

    std::string error;
    auto replay = ReplayFile::Load(file, error);
    ASSERT_TRUE(replay) << error;
    // Nine frames were run, but the last event came in frame 7, and the file knows about events
    // alone.
    EXPECT_EQ(replay->lastFrame(), 7);

    Engine engine{FixedFrames()};
    auto* input = engine.AddService(std::make_unique<InputService>(engine));
    // Started before the first frame, so frame 1 of the file meets frame 1 of this engine.
    input->PlayReplay(*replay);
    std::vector<std::string> replayed;
    for (int frame = 1; frame <= kFrames; ++frame) {
        engine.RunFrame();
        replayed.push_back(Snapshot());
    }
    EXPECT_EQ(replayed, recorded);
    // Frames 8 and 9 lie past the last entry, so the replay has ended by itself.
    EXPECT_FALSE(input->isReplaying());
}

TEST(ReplayFileTest, every_event_kind_survives_text) {
    // Entries must be added with frame numbers that start at 1 and never go down; several events
    // may share a frame.
    ReplayFile file;
    ASSERT_TRUE(file.Add(1, InputEvent::KeyDown(KeyCode::Alpha0)));
    ASSERT_TRUE(file.Add(1, InputEvent::KeyUp(KeyCode::Mouse1)));
    // 0.1 has no exact binary form and the other value needs an exponent, so the text must carry
    // enough digits to give back the same floats.
    ASSERT_TRUE(file.Add(3, InputEvent::PointerMove({0.1f, -3.5e-7f})));
    ASSERT_TRUE(file.Add(3, InputEvent::PointerDown(6)));
    ASSERT_TRUE(file.Add(9, InputEvent::PointerUp(2)));
    ASSERT_TRUE(file.Add(9, InputEvent::TouchBegin(-5, {1e6f, 2})));
    // This finger id does not fit in 32 bits, so ids must stay 64 bits wide through writing and
    // parsing; the -5 above covers the sign.
    ASSERT_TRUE(file.Add(10, InputEvent::TouchMove(9000000000, {1, 2})));
    ASSERT_TRUE(file.Add(10, InputEvent::TouchEnd(0, {1, 2})));
    ASSERT_TRUE(file.Add(11, InputEvent::Axis(ControllerAxis::LeftX, -0.75f)));
    ASSERT_TRUE(file.Add(11, InputEvent::Axis(ControllerAxis::RightTrigger, 1)));
    ASSERT_TRUE(file.Add(12, InputEvent::Quit()));
    // The last entry is at frame 12, so going back to 11 is refused. Frame 0 is refused as well,
    // as frames begin at 1.
    EXPECT_FALSE(file.Add(11, InputEvent::Quit()));
    EXPECT_FALSE(file.Add(0, InputEvent::Quit()));

    std::string error;
    // The second argument is the name used in error messages; no file is opened for it.
    auto parsed = ReplayFile::Parse(file.ToText(), "mem", error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->entries(), file.entries());
}

TEST(ReplayFileTest, comments_blank_lines_and_crlf_are_accepted) {
    // A comment and a blank line stand before the header, lines end in CR LF or a bare LF, and the
    // event line mixes leading spaces, a tab and a double space with a comment at its end. One
    // entry at frame 3 must remain.
    std::string error;
    auto parsed = ReplayFile::Parse("# made by hand\r\n\nhingeknight-replay 1\r\n  3\tkey-down  Space # jump?\r\n",
                                    "hand.replay", error);
    ASSERT_TRUE(parsed) << error;
    ASSERT_EQ(parsed->entries().size(), 1u);
    EXPECT_EQ(parsed->entries()[0], (ReplayEntry{3, InputEvent::KeyDown(KeyCode::Space)}));
}

// One text that must be rejected, with the line to be named, counted from 1, and a part of the
// message.
struct BadReplay {
    const char* text;
    int line;
    const char* reason;
};

// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of the
// type. Without it a failing case would be shown as raw bytes.
void PrintTo(const BadReplay& bad, std::ostream* os) { *os << '"' << bad.reason << '"'; }

class MalformedReplay : public testing::TestWithParam<BadReplay> {};

TEST_P(MalformedReplay, is_rejected_naming_file_and_line) {
    const auto& [text, line, reason] = GetParam();
    std::string error;
    EXPECT_FALSE(ReplayFile::Parse(text, "runs/bad.replay", error));
    // The file and line prefix must match exactly, while the reason may be any part of the
    // message, so a case can give a short piece of it.
    EXPECT_THAT(error, StartsWith(fmt::format("runs/bad.replay:{}: ", line)));
    EXPECT_THAT(error, HasSubstr(reason));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedReplay,
    testing::Values(BadReplay{"", 1, "expected the header"},
                    BadReplay{"1 key-down A\n", 1, "expected the header"},
                    BadReplay{"hingeknight-replay 2\n", 1, "unsupported replay version"},
                    BadReplay{"hingeknight-replay 1\nx key-down A\n", 2, "bad frame number 'x'"},
                    BadReplay{"hingeknight-replay 1\n+3 key-down A\n", 2, "bad frame number"},
                    BadReplay{"hingeknight-replay 1\n0 key-down A\n", 2, "start at 1"},
                    BadReplay{"hingeknight-replay 1\n5 quit\n\n4 quit\n", 4, "frame 4 comes after frame 5"},
                    BadReplay{"hingeknight-replay 1\n2\n", 2, "missing event"},
                    BadReplay{"hingeknight-replay 1\n2 jump\n", 2, "unknown event 'jump'"},
                    BadReplay{"hingeknight-replay 1\n2 key-down a\n", 2, "unknown key 'a'"},
                    BadReplay{"hingeknight-replay 1\n2 key-down None\n", 2, "unknown key"},
                    BadReplay{"hingeknight-replay 1\n2 key-down A B\n", 2, "takes 1 argument, found 2"},
                    BadReplay{"hingeknight-replay 1\n2 pointer-down 7\n", 2, "pointer button must be 0..6"},
                    BadReplay{"hingeknight-replay 1\n2 pointer-move 1 nan\n", 2, "bad y"},
                    BadReplay{"hingeknight-replay 1\n2 pointer-move 1e99 1\n", 2, "bad x"},
                    BadReplay{"hingeknight-replay 1\n2 touch-begin f 1 1\n", 2, "bad finger"},
                    BadReplay{"hingeknight-replay 1\n2 touch-end 1 1\n", 2, "takes 3 arguments, found 2"},
                    BadReplay{"hingeknight-replay 1\n2 quit now\n", 2, "takes 0 arguments"},
                    BadReplay{"hingeknight-replay 1\n2 controller-axis leftz 1\n", 2, "unknown controller axis"},
                    BadReplay{"hingeknight-replay 1\n2 controller-axis lefty 1.5\n", 2, "axis value must be -1..1"},
                    BadReplay{"hingeknight-replay 1\n2 controller-axis lefty\n", 2, "takes 2 arguments"}),
    // Named by their reason, so a failure reads the same in every run.
    [](const testing::TestParamInfo<BadReplay>& info) {
        // Test names must be unique and made of letters, digits and underscores. The index keeps
        // cases with the same reason apart, as in 0_expected_the_header and 1_expected_the_header.
        std::string name = std::to_string(info.index) + "_";
        // The cast to unsigned char matters because isalnum is undefined for negative char values.
        for (const char* c = info.param.reason; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(ReplayFileTest, unreadable_file_is_named) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(ReplayFile::Load(dir / "missing.replay", error));
    EXPECT_THAT(error, HasSubstr("missing.replay: cannot open"));

    const fs::path bad = dir / "bad.replay";
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // reads it.
    std::ofstream(bad) << "hingeknight-replay 1\n1 key-down Nope\n";
    EXPECT_FALSE(ReplayFile::Load(bad, error));
    EXPECT_THAT(error, HasSubstr(bad.string() + ":2: unknown key 'Nope'"));
}

TEST(ReplayFileTest, recording_to_an_unwritable_path_fails_cleanly) {
    Engine engine;
    // Built directly instead of through AddService, as no frame has to run here.
    InputService input(engine);
    std::string error;
    EXPECT_FALSE(input.StartRecording("/nonexistent-dir/x.replay", error));
    EXPECT_THAT(error, HasSubstr("/nonexistent-dir/x.replay"));
    // A failed start must not leave the service in its recording state.
    EXPECT_FALSE(input.isRecording());
}

TEST(ReplayFileTest, an_endless_or_huge_file_is_refused_at_the_size_limit) {
    std::string error;
    EXPECT_FALSE(ReplayFile::Load("/dev/zero", error));  // used to read until memory ran out
    EXPECT_EQ(error, "/dev/zero: cannot read the replay file (it is not a regular file)");
    // A FIFO nobody writes to used to hold the start for good.
    const fs::path dir = fs::temp_directory_path() / ("hk_replay_limits_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Opening a FIFO for reading normally blocks until a writer arrives, so a Load that tried it
    // would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "fifo.replay").c_str(), 0644), 0);
    EXPECT_FALSE(ReplayFile::Load(dir / "fifo.replay", error));
    EXPECT_EQ(error, (dir / "fifo.replay").string() + ": cannot read the replay file (it is not a regular file)");
    {
        // The header is valid, so size is the reason left for refusing the file. The block closes
        // the stream before the file is resized.
        std::ofstream huge(dir / "huge.replay");
        huge << ReplayFile::kHeader << "\n";
    }
    // Extends the file to one byte over the limit without writing the 64 MB out by hand.
    fs::resize_file(dir / "huge.replay", ReplayFile::kMaxBytes + 1);
    EXPECT_FALSE(ReplayFile::Load(dir / "huge.replay", error));
    EXPECT_EQ(error, (dir / "huge.replay").string() + ": larger than 64 MB, which no replay file is");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace hk
