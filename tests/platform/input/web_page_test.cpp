/*
 * Tests which addresses and files WebPage hands on to the system's opener. Open and OpenFile take
 * a launcher callback, and the tests pass one that records the argument list, so no browser starts
 * while the exact command can still be checked. Refusals must leave that list empty and log a
 * warning. Spawn is the part that starts a program, and it is tried with real program names.
 */
#include "platform/input/web_page.h"

#include "platform/log/log.h"

#include <gmock/gmock.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace hk {
namespace {

using testing::ElementsAre;

struct Address {
    const char* text;
    bool allowed;
};

class WebPageAddress : public testing::TestWithParam<Address> {};

TEST_P(WebPageAddress, only_plain_web_addresses_reach_the_opener) {
    const auto [text, allowed] = GetParam();
    std::vector<std::vector<std::string>> launched;
    ScopedLogCapture log;
    const bool opened = WebPage::Open(text, [&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    EXPECT_EQ(opened, allowed);
    if (allowed) {
        // The address must arrive unchanged as one argument of its own, not as part of a command
        // line that would have to be quoted.
        EXPECT_THAT(launched, ElementsAre(ElementsAre("xdg-open", text)));
        EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    } else {
        EXPECT_TRUE(launched.empty());
        EXPECT_EQ(log.Count(LogLevel::Warning, "Refused to open"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebPageAddress,
    testing::Values(Address{"https://example.com", true}, Address{"http://example.com/a?b=c&d=e#f", true},
                    Address{"HTTPS://Example.com/Page_(1)", true}, Address{"https://user@host:8080/x", true},
                    Address{"file:///etc/passwd", false}, Address{"javascript:alert(1)", false},
                    Address{"ftp://example.com", false}, Address{"https://", false},
                    Address{"https:///path", false}, Address{"http://exa mple.com", false},
                    Address{"https://example.com/\"$(reboot)\"", false}, Address{"https://a.com/`id`", false},
                    Address{"https://a.com/\nX", false}, Address{"--help", false}, Address{"", false},
                    Address{"https://caf\xc3\xa9.com", false}));

TEST(WebPageTest, overlong_addresses_are_refused) {
    // 20 characters plus 3000 make 3020. Each of them is acceptable alone, so length is what gets
    // this address refused.
    const std::string address = "https://example.com/" + std::string(3000, 'a');
    ScopedLogCapture log;
    EXPECT_FALSE(WebPage::Open(address, [](const std::vector<std::string>&) { return true; }));
}

// The game's own pages on disk: a file:// address with the path percent-encoded, and nothing
// that is not a file there.
TEST(WebPageTest, open_file_gives_the_opener_a_file_address) {
    const std::string tmp = std::filesystem::temp_directory_path().generic_string();
    // The expected address below uses the temporary folder's name as it is, which holds only while
    // that name needs no percent-encoding.
    if (tmp.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-") != std::string::npos)
        GTEST_SKIP() << "the temporary folder's own name would need escaping: " << tmp;
    const std::filesystem::path dir = std::filesystem::path(tmp) / "hk web page test";
    std::filesystem::create_directories(dir);
    const std::filesystem::path page = dir / "manual caf\xc3\xa9 #1.html";
    std::ofstream(page) << "<html></html>";
    std::vector<std::vector<std::string>> launched;
    const auto launch = [&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    };
    ScopedLogCapture log;
    EXPECT_TRUE(WebPage::OpenFile(page, launch));
    // Each space becomes %20, the two UTF-8 bytes of the accented letter become %C3%A9, and #
    // becomes %23, as a bare # would cut the path off and begin a fragment.
    const std::string encoded = "file://" + tmp + "/hk%20web%20page%20test/manual%20caf%C3%A9%20%231.html";
    EXPECT_THAT(launched, ElementsAre(ElementsAre("xdg-open", encoded)));
    launched.clear();
    // A directory, a missing file and a relative path are each refused with one warning, which
    // makes the 3 counted below.
    for (const std::filesystem::path& refused : {dir, dir / "missing.html", std::filesystem::path("manual.html")})
        EXPECT_FALSE(WebPage::OpenFile(refused, launch)) << refused;
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(log.Count(LogLevel::Warning, "Refused to open"), 3);
    std::filesystem::remove_all(dir);
}

TEST(WebPageTest, spawn_reports_whether_the_program_started) {
    ScopedLogCapture log;
    // The standard program "true" does nothing and exits, so starting it has no side effects.
    EXPECT_TRUE(WebPage::Spawn({"true"}));
    EXPECT_FALSE(WebPage::Spawn({"hk-no-such-program-here"}));
    EXPECT_EQ(log.Count(LogLevel::Warning, "hk-no-such-program-here"), 1);
    // An empty argument list names no program, so it reports failure.
    EXPECT_FALSE(WebPage::Spawn({}));
}

}  // namespace
}  // namespace hk
