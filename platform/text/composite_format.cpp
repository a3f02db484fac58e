/*
 * Fills numbered placeholders such as {0,8:N2} in a text and turns numbers into text by format
 * strings. FormatCompositeInto scans the text, passes each placeholder's argument and format to
 * FormatValue and pads the result. FormatValue copies strings as they are and sends numbers to
 * Standard (a letter with an optional precision) or to Custom (a pattern of digit places, split
 * into sections). Apart from the shortest and hexadecimal forms, numbers go through Decimal, so
 * rounding works on the decimal digits a reader would see and not on the binary value.
 */
#include "platform/text/composite_format.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace hk {

namespace {

// A number as decimal digits: value = 0.digits × 10^point, i.e. `point` digits sit before
// the decimal point. Digits carry no leading zeros; "" means zero.
struct Decimal {
    // May be set on a zero, from -0.0 or after rounding, so code that prints a sign has to check
    // IsZero too.
    bool negative = false;
    std::string digits;
    // 12.5 is "125" with point 2; 0.05 is "5" with point -1.
    int point = 0;

    bool IsZero() const { return digits.empty(); }
};

// Restores the Decimal rules after an edit. Each leading zero removed takes one place off `point`,
// while trailing zeros go without changing the value: "0120" with point 3 becomes "12" with point
// 2.
void Trim(Decimal& d) {
    size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
    d.digits.erase(0, lead);
    d.point -= static_cast<int>(lead);
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.point = 0;
}

// A template so that a float gets its own shortest digits: 0.1f gives "1", where widening it to
// double first would give a long tail of digits.
template <class F>
Decimal FromFloating(F value) {
    Decimal d;
    if (!std::isfinite(value)) return d;
    d.negative = std::signbit(value);
    char buf[64];
    // Shortest round-trip digits: what the value "is" to a reader.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string_view s(buf, static_cast<size_t>(end - buf));
    const size_t e = s.find('e');
    for (char c : s.substr(0, e))
        if (c != '.') d.digits += c;
    // Scientific form has one digit before the point and Decimal has none, hence the + 1: 12.5
    // prints as 1.25e+01 and becomes "125" with point 2.
    d.point = std::atoi(std::string(s.substr(e + 1)).c_str()) + 1;
    Trim(d);
    return d;
}

Decimal FromInt(int64_t v) {
    Decimal d;
    d.negative = v < 0;
    // The magnitude of INT64_MIN does not fit in int64_t, so one is added before negating and
    // given back in unsigned arithmetic.
    const uint64_t mag = v < 0 ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
    d.digits = std::to_string(mag);
    d.point = static_cast<int>(d.digits.size());
    Trim(d);
    return d;
}

/// Keeps `decimals` digits after the point, rounding half away from zero.
void Round(Decimal& d, int decimals) {
    if (d.IsZero()) return;
    // How many of the stored digits survive. For 1.25 to one decimal ("125", point 1) that is 2;
    // the next digit, 5, rounds "12" up to "13", which is 1.3.
    const int keep = d.point + decimals;
    if (keep >= static_cast<int>(d.digits.size())) return;
    // Even the first digit lies past the rounding position, so the value is under half a unit:
    // 0.004 to one decimal has keep -1 and becomes zero. A keep of 0 goes on below, since 0.5 to
    // no decimals must become 1.
    if (keep < 0) {
        d.digits.clear();
        d.point = 0;
        return;
    }
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        // Carries through nines. 9.99 to one decimal leaves "99", which turns into "00"; the new
        // leading 1 and the raised point make it 10.
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) ++d.digits[static_cast<size_t>(i)];
        else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        }
    }
    Trim(d);
}

// Empty for values below 1, so that each caller decides whether a lone 0 is shown. Places past the
// stored digits are filled with zeros: "12" with point 4 gives "1200".
std::string IntegerDigits(const Decimal& d) {
    if (d.point <= 0) return "";
    std::string s = d.digits.substr(0, std::min<size_t>(d.digits.size(), static_cast<size_t>(d.point)));
    s.append(static_cast<size_t>(d.point) - s.size(), '0');
    return s;
}

std::string FractionDigits(const Decimal& d) {
    if (d.IsZero()) return "";
    std::string s;
    // Puts back the zeros between the point and the first stored digit: 0.05 gives "05".
    if (d.point < 0) s.append(static_cast<size_t>(-d.point), '0');
    const size_t from = d.point > 0 ? static_cast<size_t>(d.point) : 0;
    if (from < d.digits.size()) s += d.digits.substr(from);
    return s;
}

std::string Group(const std::string& digits) {
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A comma goes wherever the digits still to come are a multiple of three, as in 1,234,567.
        // The input must be digits only, without a sign.
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

bool IsInt(const FormatArg& v) { return std::holds_alternative<int64_t>(v); }

// The argument must be a number: std::get throws on a string, which FormatValue has already dealt
// with.
Decimal ToDecimal(const FormatArg& v) {
    if (auto* i = std::get_if<int64_t>(&v)) return FromInt(*i);
    if (auto* f = std::get_if<float>(&v)) return FromFloating(*f);
    return FromFloating(std::get<double>(v));
}

std::string Shortest(const FormatArg& v) {
    char buf[64];
    std::to_chars_result r{};
    if (auto* i = std::get_if<int64_t>(&v)) r = std::to_chars(buf, buf + sizeof buf, *i);
    else if (auto* f = std::get_if<float>(&v)) r = std::to_chars(buf, buf + sizeof buf, *f);
    else r = std::to_chars(buf, buf + sizeof buf, std::get<double>(v));
    std::string s(buf, r.ptr);
    if (const auto e = s.find('e'); e != std::string::npos) s[e] = 'E';
    return s;
}

// Fixed-point text of `d` with exactly `decimals` decimals.
std::string Fixed(Decimal d, int decimals, bool grouping) {
    Round(d, decimals);
    std::string ip = IntegerDigits(d);
    if (ip.empty()) ip = "0";
    std::string fp = FractionDigits(d);
    // Round has left at most `decimals` digits here, so this only pads: 1.5 with two decimals gets
    // "50".
    fp.resize(static_cast<size_t>(decimals), '0');
    // Tested after rounding, so -0.001 with two decimals prints "0.00" without a minus.
    std::string out = (d.negative && !d.IsZero()) ? "-" : "";
    out += grouping ? Group(ip) : ip;
    if (decimals > 0) {
        out += '.';
        out += fp;
    }
    return out;
}

// A negative `precision` means none was given. It is the least number of digits for D and X, the
// number of decimals for F and N, and ignored for G. False, with `out` untouched, means an unknown
// letter, or D or X on a number that is not an integer.
bool Standard(const FormatArg& v, char letter, int precision, std::string& out) {
    switch (letter) {
        case 'D':
        case 'd': {
            if (!IsInt(v)) return false;
            Decimal d = ToDecimal(v);
            std::string digits = IntegerDigits(d);
            if (digits.empty()) digits = "0";
            // The minus is not counted: -5 with D3 gives -005.
            if (precision > static_cast<int>(digits.size()))
                digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
            out.clear();
            if (d.negative) out += '-';
            out += digits;
            return true;
        }
        case 'F':
        case 'f': out = Fixed(ToDecimal(v), precision < 0 ? 2 : precision, false); return true;
        case 'N':
        case 'n': out = Fixed(ToDecimal(v), precision < 0 ? 2 : precision, true); return true;
        case 'G':
        case 'g': out = Shortest(v); return true;
        case 'X':
        case 'x': {
            if (!IsInt(v)) return false;
            const int64_t i = std::get<int64_t>(v);
            // A negative number that fits in 32 bits is shown as 32 bits, so -1 gives FFFFFFFF;
            // lower ones show all 64 bits.
            const uint64_t bits = (i < 0 && i >= INT32_MIN) ? static_cast<uint32_t>(i) : static_cast<uint64_t>(i);
            std::string s = letter == 'X' ? fmt::format("{:X}", bits) : fmt::format("{:x}", bits);
            if (precision > static_cast<int>(s.size())) s.insert(0, static_cast<size_t>(precision) - s.size(), '0');
            out = s;
            return true;
        }
        default: return false;
    }
}

// Splits at semicolons that are neither quoted nor escaped. Quotes and backslashes stay in the
// parts for Custom to read, and there is at least one part, even for an empty format. The parts
// are views into `f`.
std::vector<std::string_view> SplitSections(std::string_view f) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\\') {
            ++i;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            parts.push_back(f.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(f.substr(start));
    return parts;
}

// Prints `d` by one section and looks at `addMinus`, not at `d.negative`, for the sign. With
// "#,##0.00", 1234.5 has its fraction padded to "50" and its integer part grouped, giving
// 1,234.50.
std::string Custom(Decimal d, std::string_view section, bool addMinus) {
    // First pass: find the digit places.
    int intPlaces = 0, intMin = 0, fracMax = 0, fracMin = 0;
    bool seenPoint = false, grouping = false, percent = false, seenZeroInt = false;
    {
        char quote = 0;
        bool lastWasPlace = false;
        for (size_t i = 0; i < section.size(); ++i) {
            const char c = section[i];
            if (quote) {
                if (c == quote) quote = 0;
                continue;
            }
            if (c == '\\') {
                ++i;
                continue;
            }
            if (c == '\'' || c == '"') {
                quote = c;
                continue;
            }
            if (c == '0' || c == '#') {
                if (!seenPoint) {
                    ++intPlaces;
                    // From the leftmost '0' on, each integer place counts as required, even a '#':
                    // "#00" needs two digits, so 5 prints as 05.
                    if (c == '0' && !seenZeroInt) {
                        seenZeroInt = true;
                        intMin = 1;
                    } else if (seenZeroInt) {
                        ++intMin;
                    }
                } else {
                    ++fracMax;
                    // The last '0' after the point sets the least number of decimals, so a '#'
                    // before it is required as well.
                    if (c == '0') fracMin = fracMax;
                }
                lastWasPlace = true;
                continue;
            }
            // Only a comma between two places turns grouping on.
            if (c == ',' && !seenPoint && lastWasPlace && i + 1 < section.size() &&
                (section[i + 1] == '0' || section[i + 1] == '#'))
                grouping = true;
            if (c == '.' && !seenPoint) seenPoint = true;
            if (c == '%') percent = true;
            lastWasPlace = false;
        }
    }
    // Multiplies by 100 by moving the point, before rounding, so the section's decimals apply to
    // the percentage: 0.25 with "0%" prints 25%.
    if (percent && !d.IsZero()) d.point += 2;
    Round(d, fracMax);
    std::string ip = IntegerDigits(d);
    if (static_cast<int>(ip.size()) < intMin) ip.insert(0, static_cast<size_t>(intMin) - ip.size(), '0');
    std::string fp = FractionDigits(d);
    if (static_cast<int>(fp.size()) > fracMax) fp.resize(static_cast<size_t>(fracMax));
    while (static_cast<int>(fp.size()) > fracMin && !fp.empty() && fp.back() == '0') fp.pop_back();
    if (static_cast<int>(fp.size()) < fracMin) fp.append(static_cast<size_t>(fracMin) - fp.size(), '0');
    if (grouping) ip = Group(ip);

    // Second pass: print. Integer digits map onto the places from the right; extra digits go
    // in front of the first place, and a grouped integer part is printed there whole.
    std::string out;
    // Checked after rounding, so -0.4 with "0" prints 0. The minus goes ahead of the whole
    // section, including literal text before the digits.
    if (addMinus && !d.IsZero()) out += '-';
    int intSeen = 0, fracSeen = 0;
    bool afterPoint = false;
    char quote = 0;
    for (size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        if (quote) {
            if (c == quote) quote = 0;
            else out += c;
            continue;
        }
        if (c == '\\') {
            if (i + 1 < section.size()) out += section[++i];
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (c == '0' || c == '#') {
            if (!afterPoint) {
                if (grouping) {
                    if (intSeen++ == 0) out += ip;
                    continue;
                }
                const int fromRight = intPlaces - 1 - intSeen;  // 0 = units
                // For 1234 with "0-00", the first place prints the surplus "1" and then its own
                // "2", and the rest follow, giving 12-34. A place with no digit to show prints
                // nothing.
                if (intSeen == 0 && static_cast<int>(ip.size()) > intPlaces)
                    out += ip.substr(0, ip.size() - static_cast<size_t>(intPlaces));
                if (fromRight < static_cast<int>(ip.size())) out += ip[ip.size() - 1 - static_cast<size_t>(fromRight)];
                ++intSeen;
            } else {
                if (fracSeen < static_cast<int>(fp.size())) out += fp[static_cast<size_t>(fracSeen)];
                ++fracSeen;
            }
            continue;
        }
        if (c == '.' && !afterPoint) {
            afterPoint = true;
            // A section such as ".00" has no integer place to print at, so the integer digits go
            // out here: 12.5 gives 12.50.
            if (intPlaces == 0 && !ip.empty()) out += ip;
            // Without decimals left the point goes too: 3 with "0.##" prints 3.
            if (!fp.empty()) out += '.';
            continue;
        }
        if (c == ',' && !afterPoint) continue;  // separators come from grouping
        out += c;
    }
    return out;
}

}  // namespace

// Strings ignore `format` and always succeed. A false result comes only from Standard.
bool FormatValue(const FormatArg& value, std::string_view format, std::string& out) {
    if (auto* s = std::get_if<std::string>(&value)) {
        out = *s;
        return true;
    }
    if (format.empty()) {
        out = Shortest(value);
        return true;
    }
    // One letter with up to two digits is a standard format, so a lone unknown letter fails
    // instead of being printed as literal text.
    const bool standard = format.size() <= 3 && std::isalpha(static_cast<unsigned char>(format[0])) &&
                          std::all_of(format.begin() + 1, format.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (standard) {
        const int precision = format.size() > 1 ? std::atoi(std::string(format.substr(1)).c_str()) : -1;
        return Standard(value, format[0], precision, out);
    }
    const auto sections = SplitSections(format);
    Decimal d = ToDecimal(value);
    // Pick the section on the rounded value, as a reader would see it.
    bool negative = d.negative && !d.IsZero();
    bool zero = d.IsZero();
    if (sections.size() >= 3 || sections.size() == 2) {
        // zero test uses the first section's precision
        Decimal probe = d;
        int fracMax = 0;
        bool afterPoint = false;
        for (char c : sections[0]) {
            if (c == '.') afterPoint = true;
            else if (afterPoint && (c == '0' || c == '#')) ++fracMax;
        }
        // With "0.00;(0.00)", -0.001 rounds to zero here, so it takes the first section and prints
        // 0.00, not (0.00).
        Round(probe, fracMax);
        zero = probe.IsZero();
        negative = negative && !zero;
    }
    if (sections.size() >= 3 && zero) {
        // Passes a fresh zero, so that a third section with more decimals than the first does not
        // show the digits rounded away.
        out = Custom(Decimal{}, sections[2], false);
    } else if (sections.size() >= 2 && negative) {
        // The second section brings its own sign, if it has one: -5 with "0;(0)" prints (5).
        Decimal mag = d;
        mag.negative = false;
        out = Custom(mag, sections[1], false);
    } else {
        out = Custom(d, sections[0], d.negative);
    }
    return true;
}

FormatResult FormatComposite(std::string_view format, const std::vector<FormatArg>& args) {
    FormatResult r;
    r.ok = FormatCompositeInto(format, args, r.text, &r.error);
    return r;
}

// On failure `out` holds the unchanged format text, and `error`, if given, the reason with a
// position counted from 0. `format` must not be a view into `out`, which is cleared before the
// scan.
bool FormatCompositeInto(std::string_view format, const std::vector<FormatArg>& args, std::string& out,
                         std::string* error) {
    auto fail = [&](size_t pos, std::string why) {
        if (error) *error = fmt::format("at character {}: {}", pos, why);
        out.assign(format);
        return false;
    };
    out.clear();
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            return fail(i, "'}' without '{' (write '}}' for a brace)");
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        const size_t open = i;
        size_t j = i + 1;
        size_t index = 0;
        bool anyDigit = false;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
            index = index * 10 + static_cast<size_t>(format[j] - '0');
            anyDigit = true;
            // Checked after each digit, so a long run of digits cannot overflow `index`.
            if (index > 1000000) return fail(open, "placeholder index too large");
            ++j;
        }
        if (!anyDigit) return fail(open, "a placeholder needs an argument number");
        int alignment = 0;
        if (j < format.size() && format[j] == ',') {
            ++j;
            bool neg = false;
            if (j < format.size() && format[j] == '-') {
                neg = true;
                ++j;
            }
            bool alignDigit = false;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
                alignment = alignment * 10 + (format[j] - '0');
                if (alignment > 10000) return fail(open, "alignment too large");
                alignDigit = true;
                ++j;
            }
            if (!alignDigit) return fail(open, "alignment needs a number");
            if (neg) alignment = -alignment;
        }
        std::string_view formatText;
        if (j < format.size() && format[j] == ':') {
            // The first '}' ends the placeholder, so a format cannot contain a brace, not even a
            // quoted one.
            const size_t close = format.find('}', j + 1);
            if (close == std::string_view::npos) return fail(open, "placeholder is not closed");
            formatText = format.substr(j + 1, close - j - 1);
            j = close;
        }
        if (j >= format.size() || format[j] != '}') return fail(open, "placeholder is not closed");
        if (index >= args.size())
            return fail(open, fmt::format("argument {} is missing ({} given)", index, args.size()));
        std::string text;
        if (!FormatValue(args[index], formatText, text))
            return fail(open, fmt::format("format \"{}\" does not apply to argument {}", formatText, index));
        // The width counts bytes and never shortens the text. A positive alignment pads on the
        // left, a negative one on the right: 42 in {0,5} gets three spaces before it, in {0,-5}
        // three after.
        const size_t width = static_cast<size_t>(std::abs(alignment));
        if (text.size() < width) {
            if (alignment > 0) text.insert(0, width - text.size(), ' ');
            else text.append(width - text.size(), ' ');
        }
        out += text;
        // `j` is at the closing brace and the loop steps past it. The inserted text is not
        // scanned, so braces in an argument are printed as they are.
        i = j;
    }
    return true;
}

}  // namespace hk
