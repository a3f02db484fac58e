/*
 * Hands a web address or a local file to the desktop's xdg-open. Open and OpenFile check their
 * input first, so a refused one is logged and the launcher is never called. The short forms pass
 * Spawn as the launcher. Spawn gets the address as one argv element, so no shell gets to interpret
 * characters such as & or ;.
 */
#include "platform/input/web_page.h"

#include "platform/log/log.h"

#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace hk {

namespace {

constexpr size_t kMaxAddressLength = 2048;

// Only s is folded, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

bool AddressCharacter(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    // strchr also finds the terminating NUL of its list, so a NUL byte has to be ruled out
    // separately.
    return std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr && c != '\0';
}

// Safe to put in a log line whatever the caller passed.
std::string Printable(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 200)) out += (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) ? '?' : c;
    if (s.size() > 200) out += "...";
    return out;
}

}  // namespace

bool WebPage::IsAllowedAddress(std::string_view address) {
    if (address.size() > kMaxAddressLength) return false;
    size_t rest = 0;
    if (StartsWithNoCase(address, "https://")) rest = 8;
    else if (StartsWithNoCase(address, "http://")) rest = 7;
    else return false;
    for (char c : address)
        if (!AddressCharacter(c)) return false;
    const std::string_view authority = address.substr(rest, address.find_first_of("/?#", rest) - rest);
    const std::string_view host = authority.substr(authority.find('@') == std::string_view::npos ? 0 : authority.find('@') + 1);
    return !host.empty() && host[0] != ':';
}

bool WebPage::Open(std::string_view address) { return Open(address, &WebPage::Spawn); }

bool WebPage::Open(std::string_view address, const Launcher& launch) {
    if (!IsAllowedAddress(address)) {
        Log::Warning("Refused to open \"{}\": only http and https addresses are opened", Printable(address));
        return false;
    }
    return launch({"xdg-open", std::string(address)});
}

bool WebPage::OpenFile(const std::filesystem::path& path) { return OpenFile(path, &WebPage::Spawn); }

bool WebPage::OpenFile(const std::filesystem::path& path, const Launcher& launch) {
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as not regular instead of
    // throwing.
    if (!path.is_absolute() || !std::filesystem::is_regular_file(path, ec)) {
        Log::Warning("Refused to open \"{}\": not a file the game has", Printable(path.string()));
        return false;
    }
    std::string address = "file://";
    for (const char c : path.generic_string()) {
        // Encodes byte by byte: a space becomes %20, and a two-byte UTF-8 letter becomes two
        // escapes.
        if (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-._~/", c)) address += c;
        else address += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
    return launch({"xdg-open", address});
}

bool WebPage::Spawn(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow from argv, which outlives the spawn call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so rc and not errno goes to strerror.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Log::Warning("Could not start {}: {}", argv[0], std::strerror(rc));
        return false;
    }
    // The opener exits once the browser has the page; reaping it keeps no zombie behind.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return true;
}

}  // namespace hk
