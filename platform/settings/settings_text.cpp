/*
 * Turns settings text into a typed map and back without touching a file. Reading goes line by
 * line: SplitFields cuts out the fields, ParseEntry makes a key and value of them, and a line that
 * fails is skipped and recorded in SettingsDamage. Writing walks the map in key order and escapes
 * spaces and line ends in keys and strings, which is what lets the reader split on them. The two
 * directions must stay in step: a change to the header, type letters or escapes on one side needs
 * its match on the other.
 */
#include "platform/settings/settings_text.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace hk {

namespace {

constexpr std::string_view kHeader = "# Hinge Knight settings 1";

// Bytes 0x21 to 0x7E except '%' stand as themselves. Writer and reader share this test, so a raw
// byte outside it makes the entry fail on load.
bool IsPlainByte(unsigned char c) { return c > 0x20 && c < 0x7F && c != '%'; }

void AppendEscaped(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Writing nothing would leave the line one field short, so an empty string needs a visible
    // mark.
    if (s.empty()) {
        out += '%';
        return;
    }
    for (char ch : s) {
        // Unsigned, so that the shift below gives a valid index: byte 0xC3 yields 12 and 3,
        // written as %C3. A signed char could go negative.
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

// Lower case is accepted too, though AppendEscaped writes upper case. -1 marks a character that is
// no hex digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> Unescape(std::string_view s) {
    // This has to come before the loop, which would refuse a lone '%' as an escape without digits.
    if (s == "%") return std::string();
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c == '%') {
            // Both digits must be there: in `a%2` the '%' is at 1 and the size is 3, so 1 + 2 >= 3
            // fails it.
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
    // The number must fill the whole field: `12x` stops at the x and is refused. An int out of
    // range comes back as an error in `ec`.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

template <class T>
void AppendNumber(std::string& out, T v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

// A run of spaces and tabs is one break, and blanks at either end give no empty field. The views
// point into the caller's text and must not outlive it.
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
const char* ParseEntry(std::string_view line, std::string& key, SettingsValue& value) {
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
    // The key is handed over last, so a failed entry leaves both of the caller's outputs
    // untouched.
    key = std::move(*k);
    return nullptr;
}

}  // namespace

SettingsValues ParseSettingsText(std::string_view text, SettingsDamage& damage) {
    damage = {};
    SettingsValues values;
    std::map<std::string, int, std::less<>> lineOf;  // where each key was read
    int lineNo = 0;
    auto bad = [&](int line, std::string reason) {
        if (damage.line == 0 || line < damage.line) {
            damage.line = line;
            damage.reason = std::move(reason);
        }
    };
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        ++lineNo;
        if (nl == std::string_view::npos) {
            // Every line we write ends in "\n": this one was cut off, maybe mid-number.
            bad(lineNo, "cut off before its line end");
            // A cut-off line of blanks is damage but held no entry, so it is not counted as
            // dropped.
            if (line.find_first_not_of(" \t\r") != std::string_view::npos) ++damage.dropped;
            break;
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        if (lineNo == 1) {
            if (line == kHeader) continue;
            bad(lineNo, "missing header");
            // A header-less file may still hold good entries, so line 1 gets parsed like the rest.
        }
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') {
            if (lineNo == 1) ++damage.dropped;
            continue;
        }
        std::string key;
        SettingsValue value;
        if (const char* reason = ParseEntry(line, key, value)) {
            bad(lineNo, reason);
            ++damage.dropped;
            continue;
        }
        // The later entry wins, so the earlier line is the one lost.
        if (auto [it, inserted] = lineOf.try_emplace(key, lineNo); !inserted) {
            bad(it->second, "duplicate key, replaced by line " + std::to_string(lineNo));
            ++damage.dropped;
            it->second = lineNo;
        }
        values.insert_or_assign(std::move(key), std::move(value));
    }
    damage.lines = lineNo;
    if (lineNo == 0) {
        damage.lines = 1;
        bad(1, "empty file, missing header");
    }
    return values;
}

std::string FormatSettingsText(const SettingsValues& values) {
    // The header is written even for an empty map, so the result loads again without damage.
    std::string out(kHeader);
    out += '\n';
    for (const auto& [key, value] : values) {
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
    return out;
}

}  // namespace hk
