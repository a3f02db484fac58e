/*
 * Picks a replay's kind and its demands out of header lines with regular expressions. The file
 * version only opens a stream and hands it to the stream version, which gathers demands line by
 * line until a line names the kind.
 */
#include "tools/plans/replay_header.h"

#include <fstream>
#include <regex>

namespace hk {

ReplayHeader ReplayHeader::Read(std::istream& in) {
    ReplayHeader h;
    static const std::regex crossing(R"(#\s*crossing:\s*stage\s+(\d+)\s+form\s+(\d+))");
    static const std::regex unlocks(R"(#.*\bunlocks\s+([A-Z0-9_]+(?:(?:\s*,\s*|\s+and\s+)[A-Z0-9_]+)*))");
    static const std::regex name(R"([A-Z][A-Z0-9_]+)");
    static const std::regex through(R"re(#.*\bthrough\s+"([^"]+)")re");
    static const std::regex meets(R"(#.*\bmeets every enemy\b)");
    static const std::regex rewardOut(R"(#.*\bto its reward and back out\b)");
    static const std::regex fromTitle(R"(#\s*from the title)");
    static const std::regex fullRun(R"(#\s*full run(?:.*within\s+(\d+)\s*s)?)");
    std::smatch m;
    std::string line;
    while (std::getline(in, line)) {
        // Demands are matched before the kind, because the line that names the kind ends the loop
        // and may carry demands as well.
        if (std::regex_search(line, m, unlocks)) {
            const std::string names = m[1];
            // From "FIRST, SECOND and THIRD" this takes three names; the lowercase "and" cannot
            // match.
            for (std::sregex_iterator i(names.begin(), names.end(), name), end; i != end; ++i) h.unlocks.push_back(i->str());
        }
        if (std::regex_search(line, meets)) h.meetsEnemies = true;
        if (std::regex_search(line, rewardOut)) h.rewardAndOut = true;
        if (std::regex_search(line, m, through)) h.through = m[1];
        if (std::regex_search(line, fromTitle)) {
            h.fromTitle = true;
            break;
        }
        if (std::regex_search(line, m, crossing)) {
            h.stage = std::stoi(m[1]);
            h.form = std::stoi(m[2]);
            break;
        }
        if (std::regex_search(line, m, fullRun)) {
            h.fullRun = h.fromTitle = true;
            // "# full run, within 170 s" sets 170; without a time the default limit stays.
            if (m[1].matched) h.limit = std::stod(m[1]);
            break;
        }
    }
    return h;
}

std::optional<ReplayHeader> ReplayHeader::Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    return Read(in);
}

}  // namespace hk
