/*
 * Reads a plan's text into a list of moves for the runner to play. Load fetches the file and hands
 * its text to Parse, which takes one line at a time: cut the comment, read the verb, then read
 * what that verb needs from the same word stream. The first problem ends the parse, so a returned
 * plan holds no half-read move.
 */
#include "tools/plans/plan.h"

#include <fstream>
#include <sstream>

namespace hk {

std::optional<Plan> Plan::Load(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path.string() + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // Only the file name is passed on, so errors read like "a.plan:3: no key Foo". An empty file
    // gives a plan with no moves.
    return Parse(text.str(), path.filename().string(), error);
}

namespace {

bool ParseCondition(std::istringstream& words, PlanCondition& c, std::string& problem) {
    std::string what;
    while (words >> what) {
        if (what == "x" || what == "y" || what == "max" || what == "left") {
            float v = 0;
            if (!(words >> v)) {
                problem = what + " wants a number";
                return false;
            }
            if (what == "x") c.x = v;
            else if (what == "left") c.left = v;
            else if (what == "y") c.y = v;
            else c.limit = v;
        } else if (what == "blocked") c.blocked = true;
        else if (what == "grounded") c.grounded = true;
        else if (what == "behind") c.behind = true;
        else if (what == "complete") c.complete = true;
        else if (what == "ended") c.ended = true;
        else if (what == "control") c.control = true;
        else if (what == "stage") {
            int n = 0;
            if (!(words >> n)) {
                problem = "stage wants a number";
                return false;
            }
            c.stage = n;
        } else {
            problem = "unknown condition " + what;
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<Plan> Plan::Parse(std::string_view text, std::string_view name, std::string& error) {
    Plan plan;
    plan.name = name;
    plan.text = text;
    std::istringstream lines{std::string(text)};
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        // The header is taken before the comment is cut, so a first line starting with '#' is kept
        // whole. The line is then parsed like the others, so it must be a comment, blank or a
        // valid move.
        if (lineNo == 1) plan.header = line;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string verb, what, problem;
        // Blank and comment-only lines give no move but are counted, so m.line matches the text.
        if (!(words >> verb)) continue;
        PlanMove m;
        m.line = lineNo;
        if (verb == "down" || verb == "up") {
            m.verb = verb == "down" ? PlanMove::Verb::Down : PlanMove::Verb::Up;
            if (!(words >> what)) problem = verb + " wants a key";
            else if (const std::optional<KeyCode> key = KeyCodeFromName(what)) m.key = *key;
            else problem = "no key " + what;
        } else if (verb == "wait") {
            m.verb = PlanMove::Verb::Wait;
            if (!(words >> m.seconds) || m.seconds < 0) problem = "wait wants seconds";
        } else if (verb == "until" || verb == "perhaps") {
            m.verb = verb == "until" ? PlanMove::Verb::Until : PlanMove::Verb::Perhaps;
            // The result can be ignored because a failure also fills `problem`, which is checked
            // below.
            ParseCondition(words, m.until, problem);
        } else if (verb == "mark") {
            m.verb = PlanMove::Verb::Mark;
            // The label keeps the space after "mark", which separates it from the plan's name and
            // colon when the runner prints it.
            std::getline(words, m.label);
        } else if (verb == "align") {
            m.verb = PlanMove::Verb::Align;
            // The runner takes the frame number modulo this period, so 0 must not get through.
            if (!(words >> m.period) || m.period <= 0) problem = "align wants a whole number above 0";
        } else if (verb == "teleport") {
            m.verb = PlanMove::Verb::Teleport;
            if (!(words >> m.x >> m.y)) problem = "teleport wants x and y";
        } else {
            problem = "unknown move " + verb;
        }
        if (!problem.empty()) {
            error = plan.name + ":" + std::to_string(lineNo) + ": " + problem;
            return std::nullopt;
        }
        plan.moves.push_back(std::move(m));
    }
    return plan;
}

}  // namespace hk
