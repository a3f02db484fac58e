#include "platform/settings/settings_store.h"

#include "platform/core/log.h"
#include "platform/settings/atomic_file.h"

#include <SDL.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace hk {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "# Hinge Knight settings 1";
constexpr std::string_view kFileName = "settings.cfg";

bool IsPlainByte(unsigned char c) { return c > 0x20 && c < 0x7F && c != '%'; }

void AppendEscaped(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    if (s.empty()) {
        out += '%';
        return;
    }
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (IsPlainByte(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> Unescape(std::string_view s) {
    if (s == "%") return std::string();
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c == '%') {
            if (i + 2 >= s.size()) return std::nullopt;
            int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (IsPlainByte(c)) {
            out += s[i];
        } else {
            return std::nullopt;
        }
    }
    return out;
}

template <class T>
std::optional<T> ParseNumber(std::string_view s) {
    T v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

template <class T>
void AppendNumber(std::string& out, T v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// Returns why the line is no entry, or nullptr once `key`/`value` are filled.
template <class Value>
const char* ParseEntry(std::string_view line, std::string& key, Value& value) {
    auto fields = SplitFields(line);
    if (fields.size() != 3) return "expected '<type> <key> <value>'";
    if (fields[0].size() != 1) return "unknown type";
    auto k = Unescape(fields[1]);
    if (!k) return "bad escape in key";
    switch (fields[0][0]) {
        case 'i': {
            auto v = ParseNumber<int>(fields[2]);
            if (!v) return "bad int";
            value = *v;
            break;
        }
        case 'f': {
            auto v = ParseNumber<float>(fields[2]);
            if (!v) return "bad float";
            value = *v;
            break;
        }
        case 's': {
            auto v = Unescape(fields[2]);
            if (!v) return "bad escape in value";
            value = std::move(*v);
            break;
        }
        default: return "unknown type";
    }
    key = std::move(*k);
    return nullptr;
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadWholeFile(const fs::path& file, std::string& data, std::string& why) {
    std::error_code ec;
    auto status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return ReadResult::Missing;
    if (ec) {
        why = ec.message();
        return ReadResult::Failed;
    }
    if (fs::is_directory(status)) {
        why = "it is a directory";
        return ReadResult::Failed;
    }
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        if (errno == ENOENT) return ReadResult::Missing;
        why = std::strerror(errno);
        return ReadResult::Failed;
    }
    char buf[16384];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    bool failed = std::ferror(f) != 0;
    if (failed) why = std::strerror(errno);
    std::fclose(f);
    return failed ? ReadResult::Failed : ReadResult::Ok;
}

std::string AsideNote(const std::optional<fs::path>& aside, const std::string& why) {
    if (aside) return "original kept as '" + aside->string() + "'";
    return "could not move the original aside (" + why + ")";
}

fs::path PathFromUtf8(std::string_view s) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(s.data()), s.size()));
}

}  // namespace

SettingsStore::SettingsStore(fs::path file) : _file(std::move(file)) { Load(); }

fs::path SettingsStore::DefaultPath(std::string_view settingsDirOverride) {
    if (!settingsDirOverride.empty()) return PathFromUtf8(settingsDirOverride) / kFileName;
    if (const char* env = std::getenv("HINGEKNIGHT_SETTINGS_DIR"); env && *env)
        return fs::path(env) / kFileName;
    if (char* pref = SDL_GetPrefPath("HingeKnight", "HingeKnight")) {
        fs::path dir = PathFromUtf8(pref);
        SDL_free(pref);
        return dir / kFileName;
    }
    Log::Warning("No per-user settings folder ({}); using the working directory", SDL_GetError());
    return fs::path(kFileName);
}

void SettingsStore::Load() {
    if (_file.empty()) return;
    std::string data, why;
    switch (ReadWholeFile(_file, data, why)) {
        case ReadResult::Missing: return;
        case ReadResult::Failed: {
            auto aside = MoveFileAside(_file, why);
            _dirty = aside.has_value();
            Log::Warning("Cannot read settings file '{}': {}; using defaults, {}", _file.string(), why,
                         AsideNote(aside, why));
            return;
        }
        case ReadResult::Ok: break;
    }

    int lineNo = 0, firstBad = 0, dropped = 0, lines = 0;
    const char* firstReason = nullptr;
    auto bad = [&](const char* reason) {
        if (!firstBad) {
            firstBad = lineNo;
            firstReason = reason;
        }
    };
    std::string_view rest = data;
    while (!rest.empty()) {
        size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        ++lineNo;
        ++lines;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        if (lineNo == 1) {
            if (line == kHeader) continue;
            bad("missing header");
            // A header-less file may still hold good entries, so line 1 gets parsed like the rest.
        }
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') {
            if (lineNo == 1) ++dropped;
            continue;
        }
        std::string key;
        Value value;
        if (const char* reason = ParseEntry(line, key, value)) {
            bad(reason);
            ++dropped;
            continue;
        }
        if (auto [it, inserted] = _values.insert_or_assign(std::move(key), std::move(value)); !inserted) {
            bad("duplicate key");
            ++dropped;
        }
    }
    if (lineNo == 0) {
        lineNo = 1;
        bad("empty file, missing header");
    }
    if (!firstBad) return;

    std::string moveWhy;
    auto aside = MoveFileAside(_file, moveWhy);
    // The salvaged values go back to disk on the next Flush, now that the original is safe.
    _dirty = aside.has_value();
    Log::Warning("Settings file '{}' is damaged (line {}: {}); {} of {} lines dropped, {}", _file.string(),
                 firstBad, firstReason, dropped, lines, AsideNote(aside, moveWhy));
}

int SettingsStore::GetInt(std::string_view key, int def) const {
    auto it = _values.find(key);
    if (it == _values.end()) return def;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
}

float SettingsStore::GetFloat(std::string_view key, float def) const {
    auto it = _values.find(key);
    if (it == _values.end()) return def;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view def) const {
    auto it = _values.find(key);
    if (it == _values.end()) return std::string(def);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(def);
}

void SettingsStore::Set(std::string_view key, Value value) {
    auto it = _values.find(key);
    if (it == _values.end()) {
        _values.emplace(std::string(key), std::move(value));
        _dirty = true;
        return;
    }
    // Compare floats by bits so that 0 -> -0 still counts as a change.
    auto sameFloat = [](const Value& a, const Value& b) {
        return std::holds_alternative<float>(a) && std::holds_alternative<float>(b) &&
               std::bit_cast<uint32_t>(std::get<float>(a)) == std::bit_cast<uint32_t>(std::get<float>(b));
    };
    bool same = std::holds_alternative<float>(value) ? sameFloat(it->second, value) : it->second == value;
    if (same) return;
    it->second = std::move(value);
    _dirty = true;
}

void SettingsStore::SetInt(std::string_view key, int value) { Set(key, value); }
void SettingsStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void SettingsStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

bool SettingsStore::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

void SettingsStore::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it == _values.end()) return;
    _values.erase(it);
    _dirty = true;
}

void SettingsStore::DeleteAll() {
    if (_values.empty()) return;
    _values.clear();
    _dirty = true;
}

bool SettingsStore::Flush() {
    if (!_dirty) return true;
    if (_file.empty()) {
        _dirty = false;
        return true;
    }

    std::string out(kHeader);
    out += '\n';
    for (const auto& [key, value] : _values) {
        if (const int* i = std::get_if<int>(&value)) {
            out += "i ";
            AppendEscaped(out, key);
            out += ' ';
            AppendNumber(out, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            out += "f ";
            AppendEscaped(out, key);
            out += ' ';
            AppendNumber(out, *f);
        } else {
            out += "s ";
            AppendEscaped(out, key);
            out += ' ';
            AppendEscaped(out, std::get<std::string>(value));
        }
        out += '\n';
    }

    std::error_code ec;
    if (fs::path dir = _file.parent_path(); !dir.empty()) fs::create_directories(dir, ec);
    if (ec || !WriteFileAtomically(_file, out, ec)) {
        Log::Warning("Could not save settings to '{}': {}", _file.string(), ec.message());
        return false;
    }
    _dirty = false;
    return true;
}

}  // namespace hk
