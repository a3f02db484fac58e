/*
 * Feeds argument lists to ParseAppOptions and checks what comes back. The first test gives lists
 * that must parse and reads the resulting AppOptions fields; the second gives lists that must be
 * refused, and looks for the offending text in the error message. The parser writes into an
 * options object and an error string owned by the caller, so a test can parse twice into the same
 * object to see a later value replace an earlier one.
 */
#include "platform/app/app_options.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

TEST(AppOptions, ParsesEveryOption) {
    AppOptions o;
    std::string error;
    // A value may follow as the next argument or after an equals sign; "--frames 120" and
    // "--seed=7" cover both forms in one call.
    ASSERT_TRUE(ParseAppOptions({"--headless", "--frames", "120", "--seed=7", "--settings-dir", "/tmp/x", "--editor"}, o,
                                error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.settingsDir, "/tmp/x");
    EXPECT_TRUE(o.editor);

    AppOptions shots;
    ASSERT_TRUE(ParseAppOptions({"--screenshot", "1:a.png", "--screenshot=90:shots/b.png", "--replay", "r.txt", "--check",
                                 "--report=out/run.json", "--verify", "--export-splits", "run.lss"},
                                shots, error))
        << error;
    ASSERT_EQ(shots.screenshots.size(), 2u);
    // Repeated --screenshot options add up in the order given. "90:shots/b.png" came second, so it
    // is entry 1, split at the colon into frame 90 and its path.
    EXPECT_EQ(shots.screenshots[1], (std::pair<int64_t, std::string>{90, "shots/b.png"}));
    EXPECT_EQ(shots.replayFile, "r.txt");
    EXPECT_EQ(shots.reportFile, "out/run.json");
    EXPECT_TRUE(shots.check);
    EXPECT_TRUE(shots.verify);
    EXPECT_EQ(shots.exportSplitsFile, "run.lss");

    AppOptions touch;
    EXPECT_FALSE(touch.touchControls) << "unset: the game decides";
    ASSERT_TRUE(ParseAppOptions({"--no-touch", "--touch"}, touch, error)) << error;
    EXPECT_EQ(touch.touchControls, true) << "the last one given wins";
    // The object still holds true from the call before, so this parse has to overwrite it.
    ASSERT_TRUE(ParseAppOptions({"--no-touch"}, touch, error)) << error;
    EXPECT_EQ(touch.touchControls, false);

    AppOptions shell;
    EXPECT_EQ(shell.publisher, "") << "no publisher unless asked for";
    ASSERT_TRUE(ParseAppOptions({"--publisher", "local"}, shell, error)) << error;
    EXPECT_EQ(shell.publisher, "local");
    ASSERT_TRUE(ParseAppOptions({"--publisher=none"}, shell, error)) << error;
    EXPECT_EQ(shell.publisher, "") << "the last one given wins";
}

TEST(AppOptions, BadInputNamesTheOption) {
    struct Case {
        std::vector<std::string_view> args;
        const char* mention;
    };
    // Frame 0 is refused because screenshots count frames from 1. --verify alone must point to
    // --replay, the option it needs.
    const Case cases[] = {
        {{"--frames", "ten"}, "ten"},      {{"--frames"}, "--frames"},  {{"--frames", "-3"}, "-3"},
        {{"--seed", "1x"}, "1x"},          {{"--fly"}, "--fly"},        {{"--headless=yes"}, "--headless"},
        {{"--settings-dir="}, "--settings-dir"},  {{"--screenshot", "0:a.png"}, "0:a.png"},
        {{"--screenshot", "12"}, "12"},        {{"--screenshot", "x:a.png"}, "x:a.png"},
        {{"--replay"}, "--replay"},            {{"--record="}, "--record"},
        {{"--touch=yes"}, "--touch"},
        {{"--report"}, "--report"},            {{"--report="}, "--report"},
        {{"--verify"}, "--replay"},            {{"--export-splits"}, "--export-splits"},
        {{"--publisher"}, "--publisher"},      {{"--publisher", "store"}, "store"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a message left by one case cannot satisfy the search in the
        // next.
        AppOptions o;
        std::string error;
        EXPECT_FALSE(ParseAppOptions(c.args, o, error)) << c.mention;
        EXPECT_NE(error.find(c.mention), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace hk
