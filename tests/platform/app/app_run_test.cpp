// The executable's run as a whole: how it ends and what its exit code says.

#include "platform/app/app_options.h"
#include "platform/app/app_session.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/settings/settings_store.h"

#include <gtest/gtest.h>

#include <cstring>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "support/child_process.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hk {
namespace {

namespace fs = std::filesystem;

// A throwaway asset folder with one empty scene, and options that run the game on it headless.
struct TempGame {
    TempGame() {
        // The process id and a random number keep the folders apart when test programs run side by
        // side, or when one test holds several TempGames at once.
        dir = fs::temp_directory_path() / ("hk_app_run_" + std::to_string(::getpid()) + "_" +
                                           std::to_string(std::random_device{}()));
        fs::create_directories(dir / "assets/scenes");
        fs::create_directories(dir / "settings");
        // These unnamed streams are destroyed at the end of their statements, which flushes and
        // closes the files before any run can read them.
        std::ofstream(dir / "assets/scenes/scenes.json") << R"({"scenes": ["scenes/empty.json"]})";
        std::ofstream(dir / "assets/scenes/empty.json") << R"({"objects": []})";
        options.headless = true;
        options.assetsDir = (dir / "assets").string();
        options.settingsDir = (dir / "settings").string();
    }
    ~TempGame() {
        // With an error code, remove_all reports a file system failure instead of throwing; an
        // exception leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A copy would share the folder, and the first of the two to be destroyed would delete it
    // under the other.
    TempGame(const TempGame&) = delete;
    TempGame& operator=(const TempGame&) = delete;

    fs::path dir;
    AppOptions options;
};

// GoogleTest builds a new fixture object for each test, so each test starts with its own folder.
// Protected inheritance lets the test bodies use dir and options directly.
class AppRunTest : public ::testing::Test, protected TempGame {};

// Runs the game once per way an output can go missing, and expects exit code 1 with a logged
// reason. The same kinds of output then succeed in an ordinary run, which shows that the failures
// come from the obstacles and not from asking for outputs.
TEST_F(AppRunTest, EveryRequestedOutputThatIsNotWrittenFailsTheRun) {
    struct Case {
        const char* name;
        std::vector<std::pair<int64_t, std::string>> screenshots;
        std::string record;
        bool fullDisk;  // no file may grow past a few bytes, as on a disk with no room left
        const char* message;
    };
    // Each run lasts 3 frames, so the screenshot for frame 9 is still waiting when the run ends.
    const Case cases[] = {
        {"full disk", {{2, (dir / "shot.png").string()}}, "", true, "1 screenshot could not be written"},
        {"unwritable path", {{2, (dir / "missing/shot.png").string()}}, "", false, "1 screenshot could not be written"},
        {"frame never reached", {{9, (dir / "late.png").string()}}, "", false, "was not taken: the run ended after frame 3"},
        {"recording on a full disk", {}, (dir / "run.replay").string(), true, "writing the replay file failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppOptions o = options;
        o.frames = 3;
        o.screenshots = c.screenshots;
        o.recordFile = c.record;
        // The file size limit and the signal setting apply to a whole process. They are set in a
        // child because the run at the end of this test has to write full files from the test
        // process itself.
        const int result = test::RunInChild([&] {
            if (c.fullDisk) {
                // The default action of SIGXFSZ is to kill the process, and then the run could
                // neither return 1 nor log its reason.
                std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
                // Soft and hard limit are both 16 bytes. A PNG cannot fit, as its signature (8
                // bytes) and header chunk (25 bytes) already take 33.
                const rlimit limit{16, 16};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            // Created inside the child, since that is where RunApp logs; the parent only gets the
            // number returned.
            ScopedLogCapture log;
            if (RunApp(o) != 1) return 1;
            return log.Count(LogLevel::Error, c.message) >= 1 ? 0 : 2;
        });
        EXPECT_EQ(result, 0) << "1: the run did not fail, 2: it did not say why";
    }
    // The run must not create the absent folder to make an unwritable path work.
    EXPECT_FALSE(fs::exists(dir / "missing"));

    AppOptions o = options;
    o.frames = 3;
    // Frame 3 of 3: a screenshot of the last frame still has to be taken before the run ends.
    o.screenshots = {{3, (dir / "shot.png").string()}};
    o.recordFile = (dir / "run.replay").string();
    EXPECT_EQ(RunApp(o), 0);
    EXPECT_GT(fs::file_size(dir / "shot.png"), 100u);
    EXPECT_TRUE(fs::exists(dir / "run.replay"));
}

// The run report and a screenshot replace a regular file at the path named (or the file a
// link leads to), and only that: a device, a FIFO or a link used to be replaced by a file renamed
// over it. The recording, written as the run goes, held the start for good on a FIFO. A device,
// a FIFO or a directory there is an error naming it, and is left as it was.
TEST_F(AppRunTest, OutputsNeverReplaceWhatIsNoRegularFileAndNeverWait) {
    const fs::path fifo = dir / "fifo", folder = dir / "folder", target = dir / "target", link = dir / "link";
    // A device node of its own needs root; the system's null device serves otherwise, as it is
    // never touched.
    const bool ownDevice = ::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const fs::path device = ownDevice ? dir / "null" : fs::path("/dev/null");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directories(folder);
    // These three bytes are the yardstick for the link case: a target longer than 3 bytes has been
    // written by the run.
    std::ofstream(target) << "old";
    fs::create_symlink(target, link);
    struct Case {
        const char* what;
        fs::path path;
        const char* error;  // empty: written
    };
    const Case cases[] = {
        {"a device", device, "it is a device"},
        {"a FIFO", fifo, "it is a FIFO"},
        {"a directory", folder, "it is a directory"},
        {"a link to a file", link, ""},
    };
    for (const Case& c : cases) {
        // Every target is tried with every kind of output, 4 by 3, so 12 runs.
        for (const char* output : {"the report", "a screenshot", "the recording"}) {
            SCOPED_TRACE(std::string(c.what) + " as " + output);
            AppOptions o = options;
            o.frames = 2;
            if (output == std::string("the report")) o.reportFile = c.path.string();
            else if (output == std::string("a screenshot")) o.screenshots = {{2, c.path.string()}};
            else o.recordFile = c.path.string();
            // The child's memory is lost when it ends and only its exit code returns, so the
            // captured log travels through this file. Opening it for writing empties it, so no
            // lines remain from the run before.
            const fs::path said = dir / "said.txt";
            const int result = test::RunInChild([&] {
                ScopedLogCapture log;
                const int rc = RunApp(o);
                // The stream is local to the lambda and is closed on return, so the lines are on
                // disk before the child exits.
                std::ofstream out(said);
                for (const auto& [level, line] : log.lines()) out << line << "\n";
                return rc;
            });
            std::ifstream in(said);
            const std::string lines{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (*c.error) {
                EXPECT_EQ(result, 1);
                // The message has to join the quoted path and the reason, as in "fifo': it is a
                // FIFO"; finding the two in separate lines would not do.
                EXPECT_NE(lines.find(c.path.string() + "': " + c.error), std::string::npos) << lines;
            } else {
                EXPECT_EQ(result, 0) << lines;
            }
            if (c.path == link) {
                EXPECT_TRUE(fs::is_symlink(link)) << "the link stays";
                EXPECT_GT(fs::file_size(target), 3u) << "and what it leads to was written";
                // Put back to 3 bytes for the next output. Otherwise the report's content would
                // still be there and the size check would pass for a screenshot that was never
                // written.
                std::ofstream(target, std::ios::trunc) << "old";
            }
        }
    }
    // Checked once all the runs are over, so a single replacement in any of them shows up here as
    // a changed file type.
    EXPECT_TRUE(fs::is_character_file(device));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_empty(folder));
    // Neither a written nor a refused output may leave a temporary file in dir. The iterator does
    // not enter subfolders; the check above covers the one in folder.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << e.path();
}

void Write(const fs::path& file, const std::string& text) {
    // An ofstream does not create missing folders, so without this a file in a new folder such as
    // sprites would silently not be written.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Lays a few faulty files over a working game, one fault per case, and runs it with check set. The
// run must return 1 and log the expected error exactly once. The untouched game comes last and
// must pass.
TEST_F(AppRunTest, CheckLoadsEverythingTheGameLoads) {
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4"/></svg>)";
    std::string layers;
    // Builds the list "L0" to "L32", which is 33 names and so one more than the 32 allowed. The
    // comma goes in front of every name but the first.
    for (int i = 0; i < 33; ++i) layers += (i ? ", \"L" : "\"L") + std::to_string(i) + "\"";
    struct Case {
        const char* name;
        // Paths are relative to the assets folder. A path starting with "@link " makes a symbolic
        // link, and the text is then what it points to.
        std::vector<std::pair<std::string, std::string>> files;
        const char* error;
    };
    const Case cases[] = {
        {"image that does not decode",
         {{"scenes/empty.json", R"({"objects": [{"components": [{"type": "SpriteRenderer", "_sprite": "sprites/a.png"}]}]})"},
          {"sprites/a.png", "not a picture"}},
         "cannot load sprite \"sprites/a.png\""},
        {"sound that does not decode",
         {{"scenes/empty.json", R"({"objects": [{"components": [{"type": "AudioSource", "_clip": "sounds/a.wav"}]}]})"},
          {"sounds/a.wav", "RIFF, but no sound"}},
         "cannot load sound \"sounds/a.wav\""},
        {"a picture where a sound clip is expected",
         {{"scenes/empty.json",
           R"({"objects": [{"components": [{"type": "AudioSource", "_clip": "sprites/sword_form_4.svg"}]}]})"},
          {"sprites/sword_form_4.svg", svg}},
         "/objects/0/components/0/_clip: cannot load sound \"sprites/sword_form_4.svg\": a picture, not a sound clip"},
        {"a sound clip where a picture is expected",
         {{"scenes/empty.json", R"({"objects": [{"components": [{"type": "SpriteRenderer", "_sprite": "sounds/a.wav"}]}]})"},
          {"sounds/a.wav", "RIFF, but no sound"}},
         "cannot load sprite \"sounds/a.wav\": a sound clip, not a picture"},
        {"sprite sheet with a size of 0",
         {{"scenes/empty.json", R"({"objects": [{"components": [{"type": "SpriteRenderer", "_sprite": "sprites/a.svg"}]}]})"},
          {"sprites/a.svg", svg},
          {"sprites/sprites.json", R"({"sprites": {"a.svg": {"size": [0, 4], "pivot": [2, 2]}}})"}},
         "sprites.json: /sprites/a.svg/size: expected positive [x, y] pixels"},
        {"sprite sheet with a number too large for a double",
         {{"scenes/empty.json", R"({"objects": [{"components": [{"type": "SpriteRenderer", "_sprite": "sprites/a.svg"}]}]})"},
          {"sprites/a.svg", svg},
          {"sprites/sprites.json", R"({"pixelsPerUnit": 1e400, "sprites": {}})"}},
         "assets/sprites/sprites.json: invalid JSON: "},
        {"sprite sheet linked from outside the folder",
         {{"scenes/empty.json", R"({"objects": [{"components": [{"type": "SpriteRenderer", "_sprite": "sprites/a.svg"}]}]})"},
          {"sprites/a.svg", svg},
          {"../outside.json", R"({"sprites": {}})"},
          {"@link sprites/sprites.json", "../../outside.json"}},
         "asset path \"sprites/sprites.json\" leaves the asset folder"},
        {"33 physics layers", {{"physics/settings.json", R"({"type": "PhysicsSettings", "_layers": [)" + layers + "]}"}},
         "_layers: 33 layers named, at most 32"},
        {"an ignored pair of unknown layers",
         {{"physics/settings.json",
           R"({"type": "PhysicsSettings", "_ignoredPairs": [{"_a": "Default", "_b": "Swrod"}]})"}},
         "_ignoredPairs/0: no layer named \"Swrod\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own game, so the faults of one cannot cause the error of another.
        TempGame fresh;
        for (const auto& [path, text] : c.files) {
            // substr(6) drops "@link ". This branch makes no folders, so a case must list an
            // ordinary file in the same folder before the link, as sprites/a.svg is here.
            if (path.starts_with("@link ")) fs::create_symlink(text, fresh.dir / "assets" / path.substr(6));
            else Write(fresh.dir / "assets" / path, text);
        }
        AppOptions o = fresh.options;
        o.check = true;
        ScopedLogCapture log;
        EXPECT_EQ(RunApp(o), 1);
        EXPECT_EQ(log.Count(LogLevel::Error, c.error), 1);
    }
    // No frame count is set, so this also needs a check to end by itself instead of entering the
    // endless frame loop.
    AppOptions o = options;
    o.check = true;
    ScopedLogCapture log;
    EXPECT_EQ(RunApp(o), 0);
}

// A headless run without --frames runs until it is told to stop.
int StopWith(int signal, const AppOptions& options, const fs::path& settingsFile) {
    // Tells the parent when the child's game is set up. The read below waits for one byte, or sees
    // the end of the pipe if the child ends first; for that the parent must close its own writing
    // end before it reads.
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        // RunApp calls setUp in the child with the live engine. The child leaves through _exit, so
        // it does not go on with the parent's tests or run its exit handlers.
        GameHooks hooks;
        hooks.setUp = [&](Engine& engine) {
            engine.settings().SetInt("best_time_ms", 65300);  // unflushed until the run ends
            const char byte = 1;
            (void)!::write(ready[1], &byte, 1);
        };
        ::_exit(RunApp(options, hooks));
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // well into the frame loop
    ::kill(child, signal);
    int status = 0;
    // Polls up to 200 times with 50 ms between, about 10 seconds, so a run that ignores the signal
    // cannot hang the tests. waitpid returns 0 while the child is still running.
    for (int waited = 0; waited < 200 && ::waitpid(child, &status, WNOHANG) == 0; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // If the loop has already collected the child, this call returns -1 and leaves status as it
    // was. It returns 0 only for a child that is still running, which is then killed and
    // collected.
    if (::waitpid(child, &status, WNOHANG) == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -2;  // never stopped
    }
    // A child killed by the signal itself has not exited in the sense of WIFEXITED, so a run
    // without its own handling of the signal ends up here.
    if (!started || !WIFEXITED(status)) return -3;
    // A new store reads the file from disk, so the value is found only if the child flushed it.
    // Exit codes are never negative, which keeps the failure codes of this function distinct from
    // them.
    return SettingsStore(settingsFile).GetInt("best_time_ms") == 65300 ? WEXITSTATUS(status) : -4;
}

// What "Our website" opens: the manual the build made from the README, the player's sections
// only (an installed game finds its own copy; the install test checks it is there).
TEST(Manual, IsMadeFromTheReadmeForPlayers) {
    const fs::path manual = FindManual();
    ASSERT_FALSE(manual.empty()) << "the build makes the manual";
    std::ifstream in(manual);
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
    // The bracket and closing tag around each title make these match headings only, not the same
    // words in running text.
    for (const char* part : {"<title>Hinge Knight manual</title>", ">How to play</h2>", ">Options</h2>", ">Speedrun</h2>", "<table>"})
        EXPECT_NE(page.find(part), std::string::npos) << part;
    // The search text stops after "http", so it also finds links that start with https.
    for (const char* part : {">For developers</h2>", ">Install</h2>", "href=\"http", "src=\"http"})
        EXPECT_EQ(page.find(part), std::string::npos) << part << ": not for players, or a page that leaves the manual";
}

// Sends each signal to a running game and expects 128 plus its number, the value shells report for
// a process ended by a signal: 143 for SIGTERM, 130 for SIGINT and 129 for SIGHUP.
TEST_F(AppRunTest, TermIntAndHangUpEndAHeadlessRunWithTheSettingsFlushed) {
    const fs::path file = dir / "settings/settings.cfg";
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // All three runs share this path. Without the removal, the value saved in the first would
        // hide a missing flush in the later ones.
        fs::remove(file);
        EXPECT_EQ(StopWith(signal, options, file), 128 + signal) << strsignal(signal);
    }
}

}  // namespace
}  // namespace hk
