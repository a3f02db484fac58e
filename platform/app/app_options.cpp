#include "platform/app/app_options.h"

#include <charconv>
#include <fmt/format.h>

namespace hk {

namespace {
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}
}  // namespace

bool ParseAppOptions(const std::vector<std::string_view>& args, AppOptions& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view inlineValue;
        bool hasInline = false;
        if (arg.starts_with("--")) {
            if (const auto eq = arg.find('='); eq != std::string_view::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                hasInline = true;
            }
        }
        auto value = [&](std::string_view& v) {
            if (hasInline) {
                v = inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) {
                error = fmt::format("option {} needs a value", arg);
                return false;
            }
            v = args[++i];
            return true;
        };
        auto flag = [&](bool& f) {
            if (hasInline) {
                error = fmt::format("option {} takes no value", arg);
                return false;
            }
            f = true;
            return true;
        };

        std::string_view v;
        if (arg == "--headless") {
            if (!flag(out.headless)) return false;
        } else if (arg == "--editor") {
            if (!flag(out.editor)) return false;
        } else if (arg == "--touch" || arg == "--no-touch") {
            bool on = false;
            if (!flag(on)) return false;
            out.touchControls = arg == "--touch";  // the last one given wins
        } else if (arg == "--version") {
            if (!flag(out.showVersion)) return false;
        } else if (arg == "--help" || arg == "-h") {
            if (!flag(out.showHelp)) return false;
        } else if (arg == "--frames") {
            if (!value(v)) return false;
            int64_t n = 0;
            if (!ParseNumber(v, n) || n < 0) {
                error = fmt::format("--frames expects a whole number of frames, got \"{}\"", v);
                return false;
            }
            out.frames = n;
        } else if (arg == "--seed") {
            if (!value(v)) return false;
            uint64_t n = 0;
            if (!ParseNumber(v, n)) {
                error = fmt::format("--seed expects a non-negative whole number, got \"{}\"", v);
                return false;
            }
            out.seed = n;
        } else if (arg == "--check") {
            if (!flag(out.check)) return false;
        } else if (arg == "--verify") {
            if (!flag(out.verify)) return false;
        } else if (arg == "--export-splits") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--export-splits expects a path";
                return false;
            }
            out.exportSplitsFile = std::string(v);
        } else if (arg == "--debug-draw") {
            if (!flag(out.debugDraw)) return false;
        } else if (arg == "--screenshot") {
            if (!value(v)) return false;
            const auto colon = v.find(':');
            int64_t frame = 0;
            if (colon == std::string_view::npos || !ParseNumber(v.substr(0, colon), frame) || frame < 1 ||
                colon + 1 >= v.size()) {
                error = fmt::format("--screenshot expects FRAME:FILE.png with FRAME from 1, got \"{}\"", v);
                return false;
            }
            out.screenshots.emplace_back(frame, std::string(v.substr(colon + 1)));
        } else if (arg == "--record" || arg == "--replay" || arg == "--assets" || arg == "--report") {
            const std::string_view name = arg;
            if (!value(v)) return false;
            if (v.empty()) {
                error = fmt::format("{} expects a path", name);
                return false;
            }
            (name == "--record"   ? out.recordFile
             : name == "--replay" ? out.replayFile
             : name == "--report" ? out.reportFile
                                  : out.assetsDir) = std::string(v);
        } else if (arg == "--publisher") {
            if (!value(v)) return false;
            if (v != "local" && v != "none") {
                error = fmt::format("--publisher expects local or none, got \"{}\"", v);
                return false;
            }
            out.publisher = v == "local" ? "local" : "";
        } else if (arg == "--settings-dir") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--settings-dir expects a folder";
                return false;
            }
            out.settingsDir = std::string(v);
        } else {
            error = fmt::format("unknown option \"{}\"", args[i]);
            return false;
        }
    }
    if (out.verify && out.replayFile.empty()) {
        error = "--verify needs --replay FILE";
        return false;
    }
    return true;
}

std::string AppUsage(std::string_view program) {
    return fmt::format(
        "Usage: {} [options]\n"
        "  --headless           no window and no sound; fixed 1/60 s frames, as fast as possible\n"
        "  --frames N           stop after N frames\n"
        "  --seed N             seed the random numbers (headless runs default to 1)\n"
        "  --settings-dir DIR   keep settings.cfg in DIR (also: HINGEKNIGHT_SETTINGS_DIR)\n"
        "  --assets DIR         use the asset folder DIR (also: HINGEKNIGHT_ASSETS)\n"
        "  --screenshot F:FILE  save frame F (1 = the first) as a PNG; may be repeated\n"
        "  --record FILE        write this session's input to a replay file\n"
        "  --replay FILE        play a replay file instead of live input\n"
        "  --report FILE        at exit, write a JSON run report: frames, gameTime, state, runTime,\n"
        "                       bestTime, activeStage, swordForm, knight, runEnded, laps,\n"
        "                       totalLapTime, achievements, physicsHash (see the README)\n"
        "  --verify             with --replay: replay a saved run headless; exit 0 only when it\n"
        "                       ends with the recorded run time and physics hash\n"
        "  --export-splits FILE write the stored full-run splits as a LiveSplit .lss file and exit\n"
        "  --check              validate every level data file and exit (1 on the first bad one)\n"
        "  --debug-draw         outline colliders, joints and contacts\n"
        "  --editor             turn on the developer debug keys\n"
        "  --touch              always show the on-screen touch controls\n"
        "  --no-touch           never show them (by default they appear at the first touch)\n"
        "  --publisher NAME     the publisher's shell: local shows it (consent dialog, advertisements)\n"
        "                       through a stand-in that draws placeholders and logs every call;\n"
        "                       none, the default, shows nothing of it\n"
        "  --version            print the version and exit\n"
        "  --help               print this help and exit\n",
        program);
}

}  // namespace hk
