/*
 * Turns the argument list into an AppOptions and builds the usage text, both from one table,
 * kOptions. ParseAppOptions looks up each argument there, settles where its value comes from and
 * passes that to the row's apply function, which checks it and writes the field. AppUsage walks
 * the same rows, so a new row is parsed and documented at once. Parsing stops at the first bad
 * argument, and the fields set before it keep their new values.
 */
#include "platform/app/app_options.h"

#include <charconv>
#include <fmt/format.h>

#include <optional>

namespace hk {

namespace {

// True only when the whole text is one number in T's range. from_chars stops at the first
// character it cannot use, so "12x" stores 12 but ends early and is refused; leading spaces and a
// plus sign are refused too. Since `out` can change although the result is false, the option
// handlers parse into a local first.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// A path option: an empty value is refused naming the option.
bool Path(std::string_view option, std::string_view value, std::string& into, std::string& error,
          const char* what = "a path") {
    if (value.empty()) {
        error = fmt::format("{} expects {}", option, what);
        return false;
    }
    into = std::string(value);
    return true;
}

// A flag: sets its field.
template <bool AppOptions::*Field>
bool Set(AppOptions& out, std::string_view, std::string&) {
    // The field is a template argument, so every flag gets a plain function of its own that fits
    // Option::apply with nothing captured.
    out.*Field = true;
    return true;
}

// One option: its name (and another spelling), the value it takes (empty for a flag), its help
// lines for the usage text, and what it does with its value (flags get none).
struct Option {
    std::string_view name;
    std::string_view value;
    std::string_view help;
    // A plain function pointer, so the lambdas in the table must capture nothing. One that returns
    // false has to set `error`, because the parser adds no message of its own.
    bool (*apply)(AppOptions& out, std::string_view value, std::string& error);
    // FindOption matches it, but AppUsage prints only `name`.
    std::string_view alias = {};
};

// In the order the usage text lists them.
constexpr Option kOptions[] = {
    {"--headless", "", "no window and no sound; fixed 1/60 s frames, as fast as possible",
     Set<&AppOptions::headless>},
    {"--frames", "N", "stop after N frames",
     [](AppOptions& o, std::string_view v, std::string& error) {
         int64_t n = 0;
         // The type is signed so that "-5" parses and then fails the range test. 0 is allowed: the
         // frame loop then runs no frame.
         if (!ParseNumber(v, n) || n < 0) {
             error = fmt::format("--frames expects a whole number of frames, got \"{}\"", v);
             return false;
         }
         o.frames = n;
         return true;
     }},
    {"--seed", "N", "seed the random numbers (headless runs default to 1)",
     [](AppOptions& o, std::string_view v, std::string& error) {
         uint64_t n = 0;
         // For an unsigned type from_chars does not accept a minus sign, so "-1" fails here
         // without a range test.
         if (!ParseNumber(v, n)) {
             error = fmt::format("--seed expects a non-negative whole number, got \"{}\"", v);
             return false;
         }
         o.seed = n;
         return true;
     }},
    {"--settings-dir", "DIR", "keep settings.cfg in DIR (also: HINGEKNIGHT_SETTINGS_DIR)",
     [](AppOptions& o, std::string_view v, std::string& error) {
         return Path("--settings-dir", v, o.settingsDir, error, "a folder");
     }},
    {"--assets", "DIR", "use the asset folder DIR (also: HINGEKNIGHT_ASSETS)",
     [](AppOptions& o, std::string_view v, std::string& error) { return Path("--assets", v, o.assetsDir, error); }},
    {"--screenshot", "F:FILE", "save frame F (1 = the first) as a PNG; may be repeated",
     [](AppOptions& o, std::string_view v, std::string& error) {
         // The first colon splits the value, so the file name may hold more of them: "12:a:b.png"
         // is frame 12 and "a:b.png".
         const auto colon = v.find(':');
         int64_t frame = 0;
         // The test for a missing colon has to come first, since the later ones compute with its
         // position. The last one refuses "12:", which has no file name.
         if (colon == std::string_view::npos || !ParseNumber(v.substr(0, colon), frame) || frame < 1 ||
             colon + 1 >= v.size()) {
             error = fmt::format("--screenshot expects FRAME:FILE.png with FRAME from 1, got \"{}\"", v);
             return false;
         }
         // Appending is what lets the option be repeated; a repeated --record or --seed overwrites
         // the earlier value.
         o.screenshots.emplace_back(frame, std::string(v.substr(colon + 1)));
         return true;
     }},
    {"--record", "FILE", "write this session's input to a replay file",
     [](AppOptions& o, std::string_view v, std::string& error) { return Path("--record", v, o.recordFile, error); }},
    {"--replay", "FILE", "play a replay file instead of live input",
     [](AppOptions& o, std::string_view v, std::string& error) { return Path("--replay", v, o.replayFile, error); }},
    {"--report", "FILE",
     "at exit, write a JSON run report: frames, gameTime, state, runTime,\n"
     "bestTime, activeStage, swordForm, knight, runEnded, laps,\n"
     "totalLapTime, achievements, physicsHash (see the README)",
     [](AppOptions& o, std::string_view v, std::string& error) { return Path("--report", v, o.reportFile, error); }},
    {"--verify", "",
     "with --replay: replay a saved run headless; exit 0 only when it\n"
     "ends with the recorded run time and physics hash",
     Set<&AppOptions::verify>},
    {"--export-splits", "FILE", "write the stored full-run splits as a LiveSplit .lss file and exit",
     [](AppOptions& o, std::string_view v, std::string& error) {
         return Path("--export-splits", v, o.exportSplitsFile, error);
     }},
    {"--check", "", "validate every level data file and exit (1 on the first bad one)",
     Set<&AppOptions::check>},
    {"--debug-draw", "", "outline colliders, joints and contacts",
     Set<&AppOptions::debugDraw>},
    {"--editor", "", "turn on the developer debug keys",
     Set<&AppOptions::editor>},
    // Of --touch and --no-touch, the last one given wins.
    {"--touch", "", "always show the on-screen touch controls",
     [](AppOptions& o, std::string_view, std::string&) {
         o.touchControls = true;
         return true;
     }},
    {"--no-touch", "", "never show them (by default they appear at the first touch)",
     [](AppOptions& o, std::string_view, std::string&) {
         o.touchControls = false;
         return true;
     }},
    {"--publisher", "NAME",
     "the publisher's shell: local shows it (consent dialog, advertisements)\n"
     "through a stand-in that draws placeholders and logs every call;\n"
     "none, the default, shows nothing of it",
     [](AppOptions& o, std::string_view v, std::string& error) {
         if (v != "local" && v != "none") {
             error = fmt::format("--publisher expects local or none, got \"{}\"", v);
             return false;
         }
         // "none" is stored as the empty default, so a later "--publisher none" undoes an earlier
         // "--publisher local".
         o.publisher = v == "local" ? "local" : "";
         return true;
     }},
    {"--version", "", "print the version and exit",
     Set<&AppOptions::showVersion>},
    {"--help", "", "print this help and exit",
     Set<&AppOptions::showHelp>, "-h"},
};

const Option* FindOption(std::string_view name) {
    // Without the empty-alias test an empty argument would equal the unset alias of the first row
    // and switch on --headless.
    for (const Option& option : kOptions)
        if (name == option.name || (!option.alias.empty() && name == option.alias)) return &option;
    return nullptr;
}

}  // namespace

bool ParseAppOptions(const std::vector<std::string_view>& args, AppOptions& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // Tells "--assets=" from "--assets": the first has an empty value, which Path refuses,
        // while the second takes the next argument.
        std::optional<std::string_view> inlineValue;  // --name=value
        if (arg.starts_with("--"))
            if (const auto eq = arg.find('='); eq != std::string_view::npos) {
                // Only the first '=' splits, so "--report=a=b.json" gives the value "a=b.json".
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        const Option* option = FindOption(arg);
        if (!option) {
            error = fmt::format("unknown option \"{}\"", args[i]);
            return false;
        }
        std::string_view value;
        // Refuses "--headless=1", and "--headless=" as well, instead of ignoring the value.
        if (option->value.empty() && inlineValue) {
            error = fmt::format("option {} takes no value", arg);
            return false;
        }
        if (!option->value.empty()) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                // The next argument is taken whatever it looks like, so "--frames -5" reaches the
                // range test of --frames. Advancing `i` keeps the value from being read as an
                // option.
                value = args[++i];
            } else {
                error = fmt::format("option {} needs a value", arg);
                return false;
            }
        }
        if (!option->apply(out, value, error)) return false;
    }
    // Tested after the loop, so --verify and --replay may come in either order.
    if (out.verify && out.replayFile.empty()) {
        error = "--verify needs --replay FILE";
        return false;
    }
    return true;
}

std::string AppUsage(std::string_view program) {
    constexpr size_t kColumn = 20;  // the help starts after the widest name and value, and a space
    std::string usage = fmt::format("Usage: {} [options]\n", program);
    for (const Option& option : kOptions) {
        const std::string spelled =
            option.value.empty() ? std::string(option.name) : fmt::format("{} {}", option.name, option.value);
        std::string_view help = option.help;
        // Two spaces, the padded column and one space: help starts 23 characters in.
        // "--export-splits FILE" fills the 20 exactly.
        usage += fmt::format("  {:<{}} ", spelled, kColumn);
        // Each newline in the help ends a printed line and starts the next with a blank column, so
        // the continuation lines up. The loop step drops the printed piece with its newline; the
        // last piece is left for the line after the loop.
        for (size_t end; (end = help.find('\n')) != std::string_view::npos; help.remove_prefix(end + 1))
            usage += fmt::format("{}\n  {:<{}} ", help.substr(0, end), "", kColumn);
        usage += fmt::format("{}\n", help);
    }
    return usage;
}

}  // namespace hk
