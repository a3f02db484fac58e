/*
 * Turns one category of recorded splits into LiveSplit's XML. The tree is built top down in
 * memory, each helper hanging a new element on its parent, then printed to a string that the write
 * step hands to the shared output-file routine.
 */
#include "game/speedrun/lss_export.h"

#include "platform/settings/atomic_file.h"

#include <tinyxml2.h>

namespace hk {

namespace {
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// Returns the new element so that calls can nest, as with SplitTimes around SplitTime below. Empty
// text adds no text node, which leaves a bare element. The document owns the element, so it is
// valid only as long as the document lives.
XMLElement* Add(XMLElement* parent, const char* name, const std::string& text = {}) {
    XMLElement* e = parent->InsertNewChildElement(name);
    if (!text.empty()) e->SetText(text.c_str());
    return e;
}

void AddTimes(XMLElement* parent, const SplitTime& t) {
    Add(parent, "RealTime", LssTime(t.real));
    Add(parent, "GameTime", LssTime(t.game));
}
}  // namespace

std::string LssExport::ToText(const SplitCategory& category) {
    XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    // NewElement only allocates within the document; the element is printed because the next line
    // inserts it.
    XMLElement* run = doc.NewElement("Run");
    doc.InsertEndChild(run);
    run->SetAttribute("version", "1.7.0");
    Add(run, "GameIcon");
    Add(run, "GameName", kGameName);
    Add(run, "CategoryName", category.name);
    XMLElement* meta = Add(run, "Metadata");
    Add(meta, "Run")->SetAttribute("id", "");
    Add(meta, "Platform")->SetAttribute("usesEmulator", "False");
    Add(meta, "Region");
    Add(meta, "Variables");
    Add(run, "Offset", LssTime(0));
    Add(run, "AttemptCount", std::to_string(category.attemptCount));
    XMLElement* history = Add(run, "AttemptHistory");
    for (const SplitAttempt& a : category.attempts) {
        XMLElement* e = Add(history, "Attempt");
        e->SetAttribute("id", a.id);
        e->SetAttribute("started", a.started.c_str());
        e->SetAttribute("isStartedSynced", "False");
        e->SetAttribute("ended", a.ended.c_str());
        e->SetAttribute("isEndedSynced", "False");
        // An attempt without a time still gets its element with id and dates, only without the two
        // time children.
        if (a.time) AddTimes(e, *a.time);
    }
    XMLElement* segments = Add(run, "Segments");
    for (const SegmentRecord& s : category.segments) {
        XMLElement* seg = Add(segments, "Segment");
        Add(seg, "Name", s.name);
        Add(seg, "Icon");
        XMLElement* split = Add(Add(seg, "SplitTimes"), "SplitTime");
        split->SetAttribute("name", "Personal Best");
        // A missing personal best leaves the named SplitTime empty; a missing best segment is
        // treated the same way below.
        if (s.personalBest) AddTimes(split, *s.personalBest);
        XMLElement* best = Add(seg, "BestSegmentTime");
        if (s.bestSegment) AddTimes(best, *s.bestSegment);
        XMLElement* segHistory = Add(seg, "SegmentHistory");
        for (const auto& [id, t] : s.history) {
            XMLElement* e = Add(segHistory, "Time");
            e->SetAttribute("id", id);
            AddTimes(e, t);
        }
    }
    Add(run, "AutoSplitterSettings");
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // The text belongs to the printer, so it is copied into the returned string before the printer
    // goes away.
    return printer.CStr();
}

bool LssExport::Write(const SplitCategory& category, const std::filesystem::path& path, std::string& error) {
    return WriteOutputFile(path, ToText(category), error);
}

}  // namespace hk
