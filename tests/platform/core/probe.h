/*
 * Records what the engine calls on a behaviour, in order, as "tag.step" strings. Several probes
 * can share one Journal, so the order between objects shows too.
 */
#pragma once
// A behaviour that writes every lifecycle step it hears into a shared journal.

#include "platform/core/behaviour.h"
#include "platform/core/game_object.h"

#include <functional>
#include <string>
#include <vector>

namespace hk::test {

struct Journal {
    std::vector<std::string> lines;
    void Add(std::string s) { lines.push_back(std::move(s)); }
    void Clear() { lines.clear(); }
    // Matches whole lines only: "a" does not count "a.start".
    int Count(const std::string& s) const {
        int n = 0;
        for (const auto& l : lines) n += (l == s);
        return n;
    }
};

class Probe : public Behaviour {
public:
    // Keeps only a reference, so the journal must outlive the probe, including its destroy step.
    Probe(Journal& j, std::string tag) : _j(j), _tag(std::move(tag)) {}
    std::function<void(Probe&)> onCreate, onStart, onUpdate, onFixed, onLate;

protected:
    void OnCreate() override { Note("create", onCreate); }
    void OnEnable() override { _j.Add(_tag + ".enable"); }
    void OnDisable() override { _j.Add(_tag + ".disable"); }
    void OnStart() override { Note("start", onStart); }
    void OnUpdate() override { Note("update", onUpdate); }
    void OnFixedUpdate() override { Note("fixed", onFixed); }
    void OnLateUpdate() override { Note("late", onLate); }
    void OnDestroy() override { _j.Add(_tag + ".destroy"); }

private:
    // Writes the line before calling the hook, so whatever the hook causes is logged after the
    // step itself.
    void Note(const char* step, const std::function<void(Probe&)>& f) {
        _j.Add(_tag + "." + step);
        if (f) f(*this);
    }
    Journal& _j;
    std::string _tag;
};

}  // namespace hk::test
