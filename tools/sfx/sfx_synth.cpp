// sfx_synth: renders every sound effect and music loop of the game from the
// descriptions below. Same input, same bytes: all noise is seeded.
//
// Sections: instruments; sequencing; catalogue (a piece and what it is made of, the cave's
// fights, the trial cave's things); effects (the knight's moves, a run's events, the voices);
// music; ambience; main.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "synth.h"

namespace {

using sfx::Env;
using sfx::Event;
using sfx::Instrument;
using sfx::Layer;
using sfx::Wave;

// ------------------------------------------------------------------ instruments
// One palette for everything: the effects borrow the music's bell and brass so
// the game sounds like one piece.

const Instrument kBell = {
    {.wave = Wave::Sine, .gain = 0.8, .env = {0.002, 1.4, 0.0, 0.6}},
    {.wave = Wave::Sine, .ratio = 2.0, .gain = 0.3, .env = {0.002, 0.7, 0.0, 0.3}},
    {.wave = Wave::Sine, .ratio = 3.01, .gain = 0.18, .env = {0.001, 0.35, 0.0, 0.2}},
    {.wave = Wave::Sine, .ratio = 4.2, .gain = 0.1, .env = {0.001, 0.15, 0.0, 0.1}},
};

// Two saws 9 cents apart over a square an octave down (ratio 0.5). At 440 Hz the second saw lies
// about 2.3 Hz above the first, so a held note beats slowly instead of standing still. The
// low-pass opens from 600 to 3600 Hz over 0.09 s, which gives each note its blare at the front.
const Instrument kBrass = {
    {.wave = Wave::Saw, .gain = 0.45, .env = {0.015, 0.2, 0.75, 0.12}, .lp = 600, .lp_end = 3600, .lp_time = 0.09},
    {.wave = Wave::Saw, .gain = 0.35, .env = {0.02, 0.2, 0.75, 0.12}, .lp = 500, .lp_end = 3000, .lp_time = 0.1,
     .detune_cents = 9, .vib_rate = 5.0, .vib_depth = 0.08},
    {.wave = Wave::Square, .ratio = 0.5, .gain = 0.18, .env = {0.01, 0.2, 0.7, 0.1}, .lp = 1400},
};

// The opposite of the brass: here the low-pass closes, from 4500 to 900 Hz over 0.4 s, so a note
// starts bright and dulls as it fades, as a plucked string does.
const Instrument kPluck = {
    {.wave = Wave::Triangle, .gain = 0.8, .env = {0.002, 0.55, 0.0, 0.15}, .lp = 4500, .lp_end = 900, .lp_time = 0.4},
    {.wave = Wave::Saw, .gain = 0.22, .env = {0.002, 0.25, 0.0, 0.1}, .lp = 3000, .lp_end = 500, .lp_time = 0.25},
    {.wave = Wave::Sine, .ratio = 2.0, .gain = 0.12, .env = {0.001, 0.15, 0.0, 0.05}},
};

// The saws stand 8 cents below and 8 above the note. At 440 Hz they are about 4 Hz apart, and that
// slow beating is what makes the chord shimmer. The envelopes open slowly, so the pad suits long
// notes; the music gives it nearly a whole bar each time.
const Instrument kPad = {
    {.wave = Wave::Saw, .gain = 0.28, .env = {0.8, 0.6, 0.8, 1.2}, .lp = 1000, .detune_cents = -8},
    {.wave = Wave::Saw, .gain = 0.28, .env = {0.8, 0.6, 0.8, 1.2}, .lp = 1000, .detune_cents = 8},
    {.wave = Wave::Triangle, .ratio = 0.5, .gain = 0.25, .env = {0.8, 0.6, 0.8, 1.2}},
};

// The triangle carries the pitch; the square, at less than a fifth of its gain and cut at 700 Hz,
// adds the overtones a triangle is weak in.
const Instrument kBass = {
    {.wave = Wave::Triangle, .gain = 0.9, .env = {0.005, 0.25, 0.6, 0.08}},
    {.wave = Wave::Square, .gain = 0.16, .env = {0.005, 0.2, 0.5, 0.08}, .lp = 700},
};

// A narrow square (duty 0.25) gives the tune its reedy edge and the triangle beneath it the body.
// Vibrato is on the square alone, so the two drift slightly against each other on long notes.
const Instrument kLead = {
    {.wave = Wave::Square, .gain = 0.32, .env = {0.01, 0.15, 0.6, 0.1}, .lp = 3200, .duty = 0.25,
     .vib_rate = 5.5, .vib_depth = 0.12},
    {.wave = Wave::Triangle, .gain = 0.35, .env = {0.01, 0.2, 0.7, 0.1}},
};

// With fixed_hz the ratio is a frequency in Hz, not a multiple of the note: the drum starts at 150
// and drops to 45 Hz in 0.1 s whatever note the event carries. Without it, the middle C that
// Seq::hit sends (261.6 Hz) times 150 would land near 39 kHz.
const Instrument kKick = {
    {.wave = Wave::Sine, .ratio = 150, .ratio_end = 45, .sweep_time = 0.1, .fixed_hz = true, .gain = 1.0,
     .env = {0.001, 0.2, 0.0, 0.05}, .hold = 0.06},
    {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.25, .env = {0.0, 0.02, 0.0, 0.01}, .hold = 0.01,
     .lp = 900},
};

// Noise between 900 and 7000 Hz for the wires, and a short fixed tone sliding from 190 to 160 Hz
// for the skin. Neither layer follows the note, so the snare can go through Seq::hit.
const Instrument kSnare = {
    {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.55, .env = {0.001, 0.13, 0.0, 0.05},
     .hold = 0.02, .lp = 7000, .hp = 900},
    {.wave = Wave::Triangle, .ratio = 190, .ratio_end = 160, .fixed_hz = true, .gain = 0.4,
     .env = {0.001, 0.07, 0.0, 0.03}, .hold = 0.02},
};

// One layer of noise with everything below 6500 Hz taken out, so it keeps clear of the tune and
// the snare's body.
const Instrument kHat = {
    {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.3, .env = {0.001, 0.035, 0.0, 0.02}, .hold = 0.01,
     .hp = 6500},
};

// Unlike the kick, the two sines follow the event's pitch, so this drum needs a real note and is
// played through Seq::note or Seq::line. For midi 50 (146.8 Hz) the main tone sags to about 142 Hz
// and the overtone sits a fifth up, near 220 Hz. Just the noise of the mallet is fixed.
const Instrument kTimpani = {
    {.wave = Wave::Sine, .ratio_end = 0.97, .gain = 0.9, .env = {0.003, 0.8, 0.0, 0.25}, .hold = 0.05},
    {.wave = Wave::Sine, .ratio = 1.5, .gain = 0.25, .env = {0.003, 0.3, 0.0, 0.1}, .hold = 0.05},
    {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.3, .env = {0.002, 0.08, 0.0, 0.05}, .hold = 0.02,
     .lp = 500},
};

// A metallic strike: inharmonic sine partials that die away fast, plus a click.
Instrument clink(double r2, double r3, double r4, double ring) {
  // `r2` to `r4` are multiples of the event's frequency, and each higher partial dies sooner: with
  // a ring of 0.35 the decays are 0.35, 0.21, 0.12 and 0.07 s. The frequency times `r4` has to
  // stay below 22050 Hz, half the sample rate; the highest in use is the parry's, 1760 * 8.93 =
  // 15717 Hz. Events keep a pointer to their instrument, so a caller has to store the result
  // somewhere that outlives them.
  return {
      {.wave = Wave::Sine, .gain = 0.7, .env = {0.0005, ring, 0.0, 0.1}, .hold = 0.01},
      {.wave = Wave::Sine, .ratio = r2, .gain = 0.45, .env = {0.0005, ring * 0.6, 0.0, 0.08}, .hold = 0.01},
      {.wave = Wave::Sine, .ratio = r3, .gain = 0.3, .env = {0.0005, ring * 0.35, 0.0, 0.05}, .hold = 0.01},
      {.wave = Wave::Sine, .ratio = r4, .gain = 0.2, .env = {0.0005, ring * 0.2, 0.0, 0.04}, .hold = 0.01},
      {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.5, .env = {0.0, 0.012, 0.0, 0.005},
       .hold = 0.002, .hp = 3500},
  };
}

// ------------------------------------------------------------------ sequencing
struct Seq {
  // Notes are appended to the caller's list, never sorted or cleared, so several lines and drum
  // hits can be laid over one another in any order, and a builder may also push events of its own
  // between them. The list must outlive the Seq.
  std::vector<Event>& out;
  // Fixed for the whole piece. The short effects use it as a step size more than a tempo: at 720 a
  // half-beat is about 42 ms.
  double bpm;
  // Read at the moment a note is added: changing it affects what follows and leaves earlier notes
  // where they are. It stays as set until the next change, which is why the music builders set it
  // again before each part.
  double pan = 0.0;  // where the next notes sit in a stereo piece
  // Turns beats into seconds, the unit events are timed in. At 128 bpm one beat is 0.46875 s, so a
  // bar of four is 1.875 s.
  double sec(double beats) const { return beats * 60.0 / bpm; }

  // "C4:1 E4:0.5 r:0.5 C4+E4+G4:2" — pitch (or chord, or r for rest) : beats.
  double line(const Instrument& inst, std::string_view text, double at_beat, double gain, double gate = 0.9) {
    // Tokens are split on any run of whitespace, so the double spaces between bars in the tunes
    // are there for the reader alone. With `at_beat` 0, "C4:1 E4:0.5 r:0.5 C4+E4+G4:2" adds one
    // event at beat 0, one at beat 1 and three at beat 2, and returns 4, the beat where a
    // following phrase would start.
    std::istringstream in{std::string(text)};
    std::string tok;
    double beat = at_beat;
    while (in >> tok) {
      // A token without a colon lasts one beat: find gives npos, and substr(0, npos) then takes
      // the whole token as pitches.
      const auto colon = tok.find(':');
      const std::string pitches = tok.substr(0, colon);
      const double len = colon == std::string::npos ? 1.0 : std::stod(tok.substr(colon + 1));
      // A rest adds no event but still moves `beat` on below, so "r:32" is a way to come in 32
      // beats late.
      if (pitches != "r") {
        std::size_t p = 0;
        // Walks the pitches between plus signs. For "C4+E4", `p` is 0 and `plus` 2, giving C4;
        // then `p` is 3 and `plus` is capped at the size, 5, giving E4; then `p` is 6 and the loop
        // ends. The min turns a find that came back with npos into the end of the text.
        while (p <= pitches.size()) {
          const auto plus = std::min(pitches.find('+', p), pitches.size());
          // The notes of a chord share start, length and gain, so a triad puts in three times what
          // a single note does. `gate` shortens what sounds but not the step to the next note: one
          // beat at 150 bpm with a gate of 0.2 is an 80 ms note in a 400 ms slot. The event holds
          // the address of `inst`, not a copy.
          out.push_back({&inst, sfx::note_hz(pitches.substr(p, plus - p)), sec(beat), sec(len * gate), gain, pan});
          p = plus + 1;
        }
      }
      // Advances by the full length, not the gated one, so tempo and bar lines hold whatever the
      // gate.
      beat += len;
    }
    // The beat just after the last token, rests included.
    return beat;
  }

  // Equal temperament from A4: midi 69 is 440 Hz and 12 more doubles it, so midi 60 gives 261.6
  // Hz. There is no gate here; `beats` is the sounding length itself, and callers leave the gap by
  // passing, say, 0.45 for notes half a beat apart.
  void note(const Instrument& inst, int midi, double at_beat, double beats, double gain) {
    out.push_back({&inst, 440.0 * std::pow(2.0, (midi - 69) / 12.0), sec(at_beat), sec(beats), gain, pan});
  }

  // For drums whose layers have a fixed frequency and a hold of their own: the note 60 and the 0.1
  // beat are just there to fill in the event.
  void hit(const Instrument& inst, double at_beat, double gain) { note(inst, 60, at_beat, 0.1, gain); }
};

// A triad given by its root and its kind. The builders index a table of these by bar number, so
// each table needs an entry for every bar its loop runs through.
struct Chord {
  int root;    // midi
  bool minor;
};

// Three semitones above the root for a minor chord, four for a major one: {50, true} gives 53, the
// F of D minor, and {46, false} gives 50, the D of B flat major. The fifth is 7 above the root
// either way, so the callers add it themselves.
int third(const Chord& c) { return c.root + (c.minor ? 3 : 4); }

// ------------------------------------------------------------------ catalogue
struct Piece {
  // Names the WAV file, is what --only matches, and seeds the noise. Two pieces in one folder must
  // not share a name or the later would overwrite the earlier, and renaming a piece also changes
  // the noise in it.
  std::string name;
  // The folder under the --out directory that the file goes to. It does not affect how the piece
  // is rendered; `loop`, `stereo` and the levels do that.
  std::string dir;        // "sounds" or "music"
  std::string about;
  // Samples per second. The builders work in seconds and Hz and do not see it. The fields are set
  // by name in the tables below, and C++ wants such names in declaration order, so a new field
  // belongs where the existing initialisers can skip it.
  int rate = 44100;
  // The music works this out as bars * 4 * 60 / bpm, so 8 bars at 80 bpm are 24 s. Left at 0 for a
  // sound that plays once.
  double loop = 0.0;      // > 0: loops seamlessly at exactly this many seconds
  // Any value above 0 moves the piece from the wrapped kind of loop to the blended kind in main.
  // The builder then has to supply loop + crossfade seconds of sound, 10 s for the 8 s ambiences.
  double crossfade = 0.0; // noise beds: seconds rendered past the loop and blended into its start
  // Called when the piece is rendered, not when the catalogue is filled, so --list makes no
  // events. The events returned point to instruments, which therefore have to outlive the call:
  // hence the palette at file scope and the `static` on instruments inside the builders.
  std::function<std::vector<Event>()> build;
  // Ambience: sounds dotted over a crossfaded bed (birds, drips), wrapped round the loop
  // instead of blended, so none is half faded at the seam; they have a reverb of their own.
  std::function<std::vector<Event>()> spots{};
  // Applied to `spots` alone, before they are mixed into the bed, so birds or drips can ring in a
  // wide space while the wind stays dry. It has no effect on a piece without spots.
  sfx::Reverb spot_reverb{};
  // Run before the reverb, so the echoes are reverberated too.
  sfx::Delay delay{};
  sfx::Reverb reverb{};
  bool stereo = false;
  // Effects peak well below full scale: the game's master stage brings the whole mix up, and
  // effects this loud sit a little over the music instead of drowning it.
  double peak_db = -9.0;
  // Replaces `peak_db` as the target when negative. Set for the loops, whose loudness over time
  // matters more than their highest sample.
  double rms_db = 0.0;    // < 0: normalise to this RMS instead of the peak
  double ceiling_db = -1.0;
};

// Wraps a whole effect that is one instrument struck once at time 0 with full gain. The default
// frequency 1 suits instruments whose layers all give theirs in Hz; one with layers that follow
// the note, such as a `clink`, needs a real frequency.
std::vector<Event> one(const Instrument& inst, double freq = 1.0, double length = 0.1) {
  return {{&inst, freq, 0.0, length, 1.0}};
}

// The trial cave's creatures and the blade's parry: short and dry, so a fight stays readable
// over the cave's drips.
void add_cave_fight(std::vector<Piece>& p) {
  p.push_back({.name = "beetle_charge", .dir = "sounds", .about = "a cave beetle charges (skitter and rising grunt)",
               .build = [] {
                 static const Instrument grunt = {
                     {.wave = Wave::Saw, .ratio = 110, .ratio_end = 240, .sweep_time = 0.35, .fixed_hz = true,
                      .gain = 0.5, .env = {0.01, 0.3, 0.4, 0.1}, .hold = 0.3, .lp = 1400, .vib_rate = 28,
                      .vib_depth = 0.6},
                     {.wave = Wave::Square, .ratio = 55, .ratio_end = 120, .sweep_time = 0.35, .fixed_hz = true,
                      .gain = 0.2, .env = {0.01, 0.3, 0.4, 0.1}, .hold = 0.3, .lp = 700},
                 };
                 static const Instrument skitter = {
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.5, .env = {0.001, 0.03, 0.0, 0.01},
                      .hold = 0.01, .lp = 5000, .hp = 1500},
                 };
                 std::vector<Event> e{{&grunt, 1, 0.0, 0.35, 1.0}};
                 // Seven quick ticks under the grunt, 55 ms apart from 0.02 to 0.35 s, each a
                 // little softer than the last: the gain goes from 0.8 down to 0.44. They end as
                 // the grunt's 0.35 s sweep does.
                 for (int i = 0; i < 7; ++i) e.push_back({&skitter, 1, 0.02 + i * 0.055, 0.02, 0.8 - i * 0.06});
                 return e;
               },
               .reverb = {0.3, 0.3, 0.1}});
  p.push_back({.name = "enemy_hurt", .dir = "sounds", .about = "a creature takes a hit (squelchy thunk)", .build = [] {
                 static const Instrument i = {
                     {.wave = Wave::Square, .ratio = 620, .ratio_end = 230, .sweep_time = 0.14, .fixed_hz = true,
                      .gain = 0.5, .env = {0.001, 0.13, 0.0, 0.04}, .hold = 0.1, .lp = 2600, .duty = 0.35},
                     {.wave = Wave::Sine, .ratio = 120, .ratio_end = 70, .sweep_time = 0.1, .fixed_hz = true,
                      .gain = 0.7, .env = {0.001, 0.12, 0.0, 0.04}, .hold = 0.06},
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.35, .env = {0.001, 0.06, 0.0, 0.03},
                      .hold = 0.03, .lp = 3000},
                 };
                 return one(i);
               }});
  p.push_back({.name = "enemy_death", .dir = "sounds", .about = "a creature is defeated (falling warble, crumble)",
               .build = [] {
                 static const Instrument fall = {
                     {.wave = Wave::Triangle, .ratio = 520, .ratio_end = 90, .sweep_time = 0.6, .fixed_hz = true,
                      .gain = 0.6, .env = {0.005, 0.3, 0.5, 0.15}, .hold = 0.55, .vib_rate = 14, .vib_depth = 0.8},
                 };
                 static const Instrument crumble = {
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.45, .env = {0.002, 0.25, 0.2, 0.2},
                      .hold = 0.3, .lp = 1200},
                     {.wave = Wave::Sine, .ratio = 70, .ratio_end = 40, .sweep_time = 0.2, .fixed_hz = true,
                      .gain = 0.7, .env = {0.002, 0.25, 0.0, 0.05}, .hold = 0.1},
                 };
                 // The crumble comes in at 0.5 s, before the warble's 0.6 s fall is over, so the
                 // two overlap and no gap splits the sound in half.
                 return std::vector<Event>{{&fall, 1, 0.0, 0.6, 0.9}, {&crumble, 1, 0.5, 0.35, 0.9}};
               },
               .reverb = {0.5, 0.4, 0.16}});
  p.push_back({.name = "spit", .dir = "sounds", .about = "a cave toad spits a glob (wet pop)", .build = [] {
                 // The pitch jumps up from 260 to 900 Hz in 0.07 s, which reads as a pop; the
                 // noise outlasts it a little and makes it wet.
                 static const Instrument i = {
                     {.wave = Wave::Sine, .ratio = 260, .ratio_end = 900, .sweep_time = 0.07, .fixed_hz = true,
                      .gain = 0.8, .env = {0.001, 0.09, 0.0, 0.03}, .hold = 0.05},
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.4, .env = {0.001, 0.12, 0.0, 0.05},
                      .hold = 0.06, .lp = 2500, .hp = 400},
                 };
                 return one(i);
               },
               .reverb = {0.35, 0.3, 0.12}});
  p.push_back({.name = "shield_bash", .dir = "sounds", .about = "the stone warden shoves with its shield (clang)",
               .build = [] {
                 static const Instrument metal = clink(2.13, 3.71, 5.29, 0.6);
                 static const Instrument thump = {
                     {.wave = Wave::Sine, .ratio = 95, .ratio_end = 50, .sweep_time = 0.15, .fixed_hz = true,
                      .gain = 0.9, .env = {0.001, 0.2, 0.0, 0.05}, .hold = 0.08},
                 };
                 // Struck together: the metal at 420 Hz with its partials above (the first at
                 // about 895 Hz), and the thump below 100 Hz for the weight behind the shield.
                 return std::vector<Event>{{&metal, 420, 0.0, 0.1, 0.8}, {&thump, 1, 0.0, 0.15, 0.9}};
               },
               .reverb = {0.45, 0.4, 0.14}});
  p.push_back({.name = "parry", .dir = "sounds", .about = "a shot turned back by the blade or a shield (bright ring)",
               .build = [] {
                 static const Instrument ring = clink(2.76, 5.40, 8.93, 0.28);
                 static const Instrument whoosh = {
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.35, .env = {0.02, 0.15, 0.0, 0.05},
                      .hold = 0.08, .lp = 6000, .hp = 1800},
                 };
                 // The ring starts at once and the noise swells in behind it, so the moment of
                 // contact stays sharp while the whoosh tells of the shot flying off.
                 return std::vector<Event>{{&ring, 1760, 0.0, 0.1, 0.9}, {&whoosh, 1, 0.0, 0.15, 0.7}};
               },
               .reverb = {0.5, 0.45, 0.14}});
}

// The trial cave's own things: its hazards, the mantis's cut and the vine it severs, the wisp's
// slab, the peddler's voice and till, and the ember at the end.
void add_trial_cave(std::vector<Piece>& p) {
  p.push_back({.name = "spikes_hit", .dir = "sounds", .about = "something lands on the spikes (iron stab and rattle)",
               .build = [] {
                 static const Instrument stab = clink(1.93, 3.17, 4.66, 0.18);
                 static const Instrument rattle = {
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.5, .env = {0.001, 0.09, 0.0, 0.04},
                      .hold = 0.03, .lp = 4200, .hp = 700},
                 };
                 // Two stabs 45 ms apart, the second lower and softer, are heard as one clatter of
                 // several spikes and not as two blows.
                 return std::vector<Event>{{&stab, 690, 0.0, 0.08, 0.8}, {&stab, 610, 0.045, 0.08, 0.6},
                                           {&rattle, 1, 0.0, 0.1, 0.8}};
               },
               .reverb = {0.4, 0.35, 0.12}});
  p.push_back({.name = "fire_vent", .dir = "sounds", .about = "something steps into a fire vent (whoomph and crackle)",
               .build = [] {
                 static const Instrument whoomph = {
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.7, .env = {0.02, 0.3, 0.2, 0.2},
                      .hold = 0.2, .lp = 900, .hp = 60},
                     {.wave = Wave::Sine, .ratio = 80, .ratio_end = 45, .sweep_time = 0.3, .fixed_hz = true,
                      .gain = 0.6, .env = {0.01, 0.3, 0.0, 0.1}, .hold = 0.15},
                 };
                 static const Instrument crackle = {
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.45, .env = {0.0, 0.015, 0.0, 0.01},
                      .hold = 0.004, .hp = 3000},
                 };
                 std::vector<Event> e{{&whoomph, 1, 0.0, 0.35, 1.0}};
                 // Odd crackles are pushed 20 ms late, so they fall at 0.08, 0.17, 0.22, 0.31,
                 // 0.36 and 0.45 s. An even spacing would sound like a rattle, not like fire.
                 for (int i = 0; i < 6; ++i) e.push_back({&crackle, 1, 0.08 + i * 0.07 + (i % 2) * 0.02, 0.01, 0.7});
                 return e;
               },
               .reverb = {0.45, 0.4, 0.14}});
  p.push_back({.name = "sickle_swish", .dir = "sounds", .about = "the mantis sweeps its sickle (airy swish)",
               .build = [] {
                 static const Instrument swish = {
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.6, .env = {0.03, 0.14, 0.0, 0.05},
                      .hold = 0.08, .lp = 7000, .hp = 2400},
                     {.wave = Wave::Sine, .ratio = 900, .ratio_end = 1500, .sweep_time = 0.15, .fixed_hz = true,
                      .gain = 0.15, .env = {0.03, 0.12, 0.0, 0.05}, .hold = 0.05},
                 };
                 // Longer than the 0.1 s that `one` gives by default. The frequency 1 is not
                 // heard, as both layers have a fixed one.
                 return one(swish, 1, 0.18);
               },
               .reverb = {0.35, 0.3, 0.12}});
  p.push_back({.name = "vine_snap", .dir = "sounds", .about = "a curtain of vines is cut through (snaps and a rustle)",
               .build = [] {
                 static const Instrument snap = {
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.8, .env = {0.0, 0.025, 0.0, 0.01},
                      .hold = 0.005, .lp = 6000, .hp = 1200},
                     {.wave = Wave::Square, .ratio = 380, .ratio_end = 160, .sweep_time = 0.03, .fixed_hz = true,
                      .gain = 0.3, .env = {0.0, 0.03, 0.0, 0.01}, .hold = 0.01, .lp = 2000},
                 };
                 static const Instrument rustle = {
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.35, .env = {0.05, 0.3, 0.2, 0.25},
                      .hold = 0.25, .lp = 3800, .hp = 900},
                 };
                 // Three snaps, each softer than the one before and with a widening gap (70, then
                 // 90 ms), as if the last strands gave way more slowly. The rustle begins under
                 // the first two and goes on after the third.
                 return std::vector<Event>{{&snap, 1, 0.0, 0.02, 1.0}, {&snap, 1, 0.07, 0.02, 0.8},
                                           {&snap, 1, 0.16, 0.02, 0.6}, {&rustle, 1, 0.05, 0.45, 0.8}};
               },
               .reverb = {0.45, 0.35, 0.14}});
  p.push_back({.name = "slab_appear", .dir = "sounds", .about = "the wisp draws a slab of light (soft rising shimmer)",
               .build = [] {
                 std::vector<Event> e;
                 // At 720 bpm the half-beats are about 42 ms, so four bells rise within 0.125 s
                 // and blend into one shimmer instead of a tune.
                 Seq s{e, 720};
                 s.line(kBell, "E5:0.5 B5:0.5 E6:0.5 G#6:2", 0, 0.45, 0.5);
                 return e;
               },
               .delay = {0.12, 0.25, 0.2}, .reverb = {0.6, 0.4, 0.18}});
  p.push_back({.name = "purchase", .dir = "sounds", .about = "a ware bought from the peddler (till and coins)",
               .build = [] {
                 static const Instrument till = clink(2.4, 4.1, 6.3, 0.35);
                 std::vector<Event> e{{&till, 1320, 0.0, 0.1, 0.6}};
                 // The till has already been put in at 0 s; this adds the coins to the same list.
                 // At 600 bpm the leading half-beat rest holds them back 50 ms, so the strike is
                 // heard first.
                 Seq s{e, 600};
                 s.line(kBell, "r:0.5 G6:0.5 C7:0.5 E7:2", 0, 0.5, 0.35);
                 return e;
               },
               .reverb = {0.35, 0.25, 0.12}});
  // The peddler: a low, hoarse mumble, slower than the blacksmith's blips.
  for (int take = 1; take <= 3; ++take) {
    // `take` is captured by value because the loop variable is gone by the time the builder runs.
    // It also picks the tune, so the loop may not run past the number of tunes below.
    p.push_back({.name = "merchant_voice_" + std::to_string(take), .dir = "sounds",
                 .about = "the cave peddler talks (hoarse mumble, take " + std::to_string(take) + ")", .build = [take] {
                   static const Instrument mumble = {
                       {.wave = Wave::Saw, .gain = 0.4, .env = {0.02, 0.08, 0.5, 0.05}, .lp = 1100, .vib_rate = 9,
                        .vib_depth = 0.3},
                       {.wave = Wave::Noise, .ratio = 1.0, .gain = 0.2, .env = {0.02, 0.08, 0.4, 0.05}, .lp = 1600},
                   };
                   static const char* tunes[] = {"A2:0.5 C3:0.5 B2:0.5 G2:1", "E3:0.5 D3:0.5 C3:0.5 D3:0.5 A2:1",
                                                 "G2:0.5 B2:0.5 D3:1 C3:1"};
                   std::vector<Event> e;
                   // A half-beat is 0.1 s here against about 0.07 s for the blacksmith, which is
                   // what makes the peddler sound slow.
                   Seq s{e, 300};
                   s.line(mumble, tunes[take - 1], 0, 0.9, 0.7);
                   return e;
                 },
                 .reverb = {0.5, 0.4, 0.16}});
  }
  p.push_back({.name = "reward_ember", .dir = "sounds", .about = "the ember of the deep is taken (glowing chime)",
               .build = [] {
                 std::vector<Event> e;
                 // A beat is 0.25 s. The bells climb to their long last chord at 0.375 s while the
                 // pad, started with them, is still swelling, so the glow grows in under the
                 // chime.
                 Seq s{e, 240};
                 s.line(kBell, "A5:0.5 C#6:0.5 E6:0.5 A6+E6:3", 0, 0.6, 0.6);
                 s.line(kPad, "A4+E5:4", 0, 0.25);
                 return e;
               },
               .delay = {0.2, 0.3, 0.25}, .reverb = {0.8, 0.45, 0.22}});
}

// ------------------------------------------------------------------ effects
// The click of the interface and the knight's own sounds: landings, lift-offs, the blade's
// strikes and scrape, footsteps.
void add_moves(std::vector<Piece>& p) {
  p.push_back({.name = "ui_click", .dir = "sounds", .about = "menu and button press", .build = [] {
                 static const Instrument i = {
                     {.wave = Wave::Square, .ratio = 2200, .ratio_end = 1300, .fixed_hz = true, .gain = 0.45,
                      .env = {0.001, 0.03, 0.0, 0.01}, .hold = 0.02, .lp = 6000},
                     {.wave = Wave::Sine, .ratio = 900, .fixed_hz = true, .gain = 0.6, .env = {0.001, 0.04, 0.0, 0.01},
                      .hold = 0.03},
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.3, .env = {0.0, 0.008, 0.0, 0.004},
                      .hold = 0.004, .hp = 3000},
                 };
                 return one(i);
               }});

  // Landing: a knock of boots on packed earth with a crunch of dirt, carried between 150 and
  // 800 Hz so that small speakers play it too. Three takes, picked at random by the game.
  struct Land {
    // `ring` is the decay of the knock in seconds, and its overtone gets half of that. `scatter`
    // is when the first loose clod falls, in seconds after the landing, or 0 for none.
    double knock_hz, knock_end_hz, grit_hz, grit_lp, ring, scatter;
  };
  const Land lands[] = {{250, 185, 1700, 1100, 0.07, 0.0}, {225, 170, 1300, 900, 0.09, 0.025},
                        {310, 230, 2100, 1400, 0.06, 0.04}};
  // The numbers in the names start at 1 while the table starts at 0: lands[0] becomes land_1.
  for (int k = 0; k < 3; ++k) {
    // A copy, which the builder captures by value in turn, so it does not refer to the table after
    // this function has returned.
    const Land l = lands[k];
    p.push_back({.name = "land_" + std::to_string(k + 1), .dir = "sounds",
                 .about = "knight touches down (knock and crunch of dirt), take " + std::to_string(k + 1),
                 .build = [l] {
                   static std::deque<Instrument> keep;  // stable: events point into it
                   // The three takes come from one lambda expression, so they share its statics: a
                   // plain `static const Instrument` filled from `l` would be made once and give
                   // all three the first take's sound. So each call appends an instrument of its
                   // own. A deque leaves its elements in place when it grows at the end; a vector
                   // could move them and leave the events pointing at nothing.
                   keep.push_back({
                       {.wave = Wave::Sine, .ratio = l.knock_hz, .ratio_end = l.knock_end_hz, .sweep_time = 0.06,
                        .fixed_hz = true, .gain = 0.8, .env = {0.001, l.ring, 0.0, 0.03}, .hold = 0.01},
                       {.wave = Wave::Sine, .ratio = l.knock_hz * 2.3, .fixed_hz = true, .gain = 0.2,
                        .env = {0.001, l.ring * 0.5, 0.0, 0.02}, .hold = 0.005},
                       {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.7,
                        .env = {0.001, 0.05, 0.0, 0.03}, .hold = 0.01, .lp = 800, .hp = 160},
                       {.wave = Wave::Noise, .ratio = l.grit_hz, .fixed_hz = true, .gain = 0.35,
                        .env = {0.002, 0.06, 0.0, 0.04}, .hold = 0.02, .lp = l.grit_lp, .hp = 250},
                   });
                   // The entry just added is the one for this take; earlier ones belong to takes
                   // already built.
                   std::vector<Event> e = one(keep.back());
                   // The first take has no scatter and is the bare knock. The second drops its
                   // clods at 25 and 45 ms, the third at 40 and 72 ms.
                   if (l.scatter > 0) {
                     // a few clods settle a moment later
                     static const Instrument clod = {{.wave = Wave::Noise, .ratio = 1500, .fixed_hz = true,
                                                      .gain = 0.3, .env = {0.001, 0.025, 0.0, 0.02},
                                                      .hold = 0.005, .lp = 1000, .hp = 300}};
                     e.push_back({&clod, 1, l.scatter, 0.02, 0.8});
                     e.push_back({&clod, 1, l.scatter * 1.8, 0.02, 0.5});
                   }
                   return e;
                 }});
  }

  // Lift-off: a short whoosh as the sword throws the knight up; three sweeps of different length.
  struct Lift {
    // `lp0` and `lp1` are where the noise's low-pass starts and ends, `tone0` and `tone1` the same
    // for the faint tone under it; `hold` is in seconds and sets the length of all three layers.
    double lp0, lp1, hold, tone0, tone1;
  };
  // `hold` has to stay above 0.05 in each row, because the hiss layer holds for that much less.
  // The shortest, 0.2, leaves it 0.15 s.
  const Lift lifts[] = {{350, 2200, 0.25, 300, 700}, {300, 1800, 0.2, 260, 560}, {420, 2600, 0.3, 340, 820}};
  for (int k = 0; k < 3; ++k) {
    const Lift l = lifts[k];
    p.push_back({.name = "lift_off_" + std::to_string(k + 1), .dir = "sounds",
                 .about = "knight leaves the ground (whoosh), take " + std::to_string(k + 1), .build = [l] {
                   static std::deque<Instrument> keep;  // stable: events point into it
                   // The low-pass takes 0.05 s longer than the hold to open, so the whoosh is
                   // still brightening when it starts to fade. The takes share one list of
                   // instruments for the same reason as the landings.
                   keep.push_back({
                       {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 1.0,
                        .env = {0.12, 0.2, 0.0, 0.15}, .hold = l.hold, .lp = l.lp0, .lp_end = l.lp1,
                        .lp_time = l.hold + 0.05, .hp = 250},
                       {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.12,
                        .env = {0.06, 0.2, 0.0, 0.1}, .hold = l.hold - 0.05, .lp = 5000, .hp = 2500},
                       {.wave = Wave::Sine, .ratio = l.tone0, .ratio_end = l.tone1, .fixed_hz = true, .gain = 0.12,
                        .env = {0.08, 0.2, 0.0, 0.1}, .hold = l.hold - 0.03},
                   });
                   return one(keep.back());
                 }});
  }

  // Blade strikes: three metals of the same family (inharmonic partials and a click).
  struct Hit {
    // The pitch struck, the three partials as multiples of it, and the ring in seconds, in the
    // order `clink` takes them. `about` ends up in the text that --list prints.
    double hz, r2, r3, r4, ring;
    const char* about;
  };
  const Hit hits[] = {{1320, 2.76, 5.40, 8.93, 0.35, "clink, higher"},
                      {990, 2.42, 4.10, 6.70, 0.5, "clink, lower"},
                      {1150, 2.61, 4.87, 7.74, 0.42, "clink, middle"}};
  for (int k = 0; k < 3; ++k) {
    const Hit h = hits[k];
    p.push_back({.name = "sword_hit_" + std::to_string(k + 1), .dir = "sounds",
                 .about = std::string("sword strikes stone or metal (") + h.about + ")", .build = [h] {
                   static std::deque<Instrument> keep;  // stable: events point into it
                   // What `clink` returns is a temporary, so it goes into the list first and the
                   // event points at the stored copy.
                   keep.push_back(clink(h.r2, h.r3, h.r4, h.ring));
                   return one(keep.back(), h.hz);
                 },
                 .reverb = {0.55, 0.5, 0.12}});
  }

  p.push_back({.name = "sword_scrape", .dir = "sounds", .about = "sword grinds along a surface", .build = [] {
                 // Noise and tone flutter at different rates, 23, 13 and 31 times a second, so the
                 // grinding never settles into one even buzz.
                 static const Instrument i = {
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.55, .env = {0.02, 0.3, 0.6, 0.15},
                      .hold = 0.45, .lp = 4500, .hp = 2000, .trem_rate = 23, .trem_depth = 0.5},
                     {.wave = Wave::Saw, .ratio = 1900, .ratio_end = 1500, .fixed_hz = true, .gain = 0.12,
                      .env = {0.02, 0.2, 0.6, 0.15}, .hold = 0.45, .lp = 5000, .vib_rate = 13, .vib_depth = 0.8},
                     {.wave = Wave::Sine, .ratio = 3150, .fixed_hz = true, .gain = 0.12, .env = {0.02, 0.3, 0.5, 0.15},
                      .hold = 0.45, .trem_rate = 31, .trem_depth = 0.6},
                 };
                 return one(i);
               }});

  // Footsteps, three takes for each ground: grass (a soft thud in a brush of blades), stone (a
  // hard heel click with grit) and wood (a hollow knock of planks). Short and in the mid band,
  // under the landings, so a walk patters under the music instead of ticking over it.
  struct Step {
    // `partial` is a multiple of `knock_hz`, not a frequency: stone's first take puts its overtone
    // at 420 * 3.2 = 1344 Hz. `tail` is added to a 0.03 s decay of the noise, so grass, with the
    // longest tails, brushes on after the thud.
    const char* surface;
    double knock_hz, knock_end_hz, ring, partial, noise_lp, noise_hp, noise_gain, tail;
  };
  // Three rows in a run for each surface. The loop below takes the number of the take from the
  // row's position, so another surface needs three rows of its own, and the loop's count has to
  // grow with them.
  const Step steps[] = {
      {"grass", 150, 110, 0.04, 2.1, 3800, 900, 0.6, 0.07},  {"grass", 170, 120, 0.035, 2.3, 4200, 1100, 0.55, 0.06},
      {"grass", 135, 100, 0.045, 1.9, 3400, 800, 0.65, 0.08},
      {"stone", 420, 330, 0.025, 3.2, 7000, 2200, 0.45, 0.02}, {"stone", 380, 300, 0.03, 2.9, 6500, 2000, 0.5, 0.025},
      {"stone", 460, 360, 0.022, 3.5, 7500, 2500, 0.4, 0.018},
      {"wood", 230, 190, 0.08, 2.7, 1800, 300, 0.3, 0.03},     {"wood", 205, 170, 0.09, 2.5, 1600, 280, 0.32, 0.035},
      {"wood", 255, 210, 0.07, 2.9, 2000, 350, 0.28, 0.03},
  };
  for (int k = 0; k < 9; ++k) {
    const Step st = steps[k];
    // Rows 0 to 2 give takes 1 to 3, row 3 starts at 1 again: k = 4 is step_stone_2.
    const int take = k % 3 + 1;
    p.push_back({.name = std::string("step_") + st.surface + "_" + std::to_string(take), .dir = "sounds",
                 .about = std::string("a footstep on ") + st.surface + ", take " + std::to_string(take),
                 .build = [st] {
                   static std::deque<Instrument> keep;  // stable: events point into it
                   // As with the landings, each build stores its own instrument, because the nine
                   // steps share one static list.
                   keep.push_back({
                       {.wave = Wave::Sine, .ratio = st.knock_hz, .ratio_end = st.knock_end_hz, .sweep_time = 0.04,
                        .fixed_hz = true, .gain = 0.7, .env = {0.001, st.ring, 0.0, 0.02}, .hold = 0.005},
                       {.wave = Wave::Sine, .ratio = st.knock_hz * st.partial, .fixed_hz = true, .gain = 0.25,
                        .env = {0.001, st.ring * 0.5, 0.0, 0.01}, .hold = 0.003},
                       {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = st.noise_gain,
                        .env = {0.002, 0.03 + st.tail, 0.0, 0.02}, .hold = 0.01, .lp = st.noise_lp, .hp = st.noise_hp},
                   });
                   return one(keep.back());
                 }});
  }
}

// What happens in a run: the checkpoint, pick-ups, damage and death, the stings of a run
// begun, won, beaten and restarted.
void add_events(std::vector<Piece>& p) {
  p.push_back({.name = "checkpoint", .dir = "sounds", .about = "checkpoint lit (rising chime)", .build = [] {
                 std::vector<Event> e;
                 // Quarter-beats of 0.1 s: the bells start at 0, 0.1, 0.2 and 0.3 s. The gate of
                 // 0.2 keeps each note short and leaves the tail to the bell's own decay, the echo
                 // and the reverb.
                 Seq s{e, 150};
                 s.line(kBell, "C6:0.25 E6:0.25 G6:0.25 C7:1", 0, 0.7, 0.2);
                 return e;
               },
               .delay = {0.16, 0.3, 0.25}, .reverb = {0.75, 0.4, 0.2}});

  // Pick-ups: short bright figures that say what was taken, over in well under a second so a
  // run of coins does not smear into a wash. A pick-up plays at its full volume, so these are
  // mastered as far down as the level data sets the checkpoint chime, and sit no further over
  // the music.
  constexpr double kPickupPeakDb = -23.0;
  // The pick-up level is 14 dB under the other effects' -9, about a fifth of their amplitude. Here
  // the second bell comes 62 ms after the first.
  p.push_back({.name = "pickup_coin", .dir = "sounds", .about = "a coin or purse taken (two quick high bells)",
               .build = [] {
                 std::vector<Event> e;
                 Seq s{e, 480};
                 s.line(kBell, "B6:0.5 E7:2", 0, 0.6, 0.35);
                 return e;
               },
               .reverb = {0.3, 0.2, 0.12},
               .peak_db = kPickupPeakDb});
  p.push_back({.name = "pickup_potion", .dir = "sounds", .about = "a recovery item taken (bubbling rise)",
               .build = [] {
                 std::vector<Event> e;
                 // The one pick-up on the plucked instrument, which sets it apart from the bells.
                 // Steps of 50 ms, the last note at 0.2 s.
                 Seq s{e, 600};
                 s.line(kPluck, "C5:0.5 E5:0.5 G5:0.5 C6:0.5 E6:2", 0, 0.5, 0.6);
                 return e;
               },
               .reverb = {0.35, 0.25, 0.15},
               .peak_db = kPickupPeakDb});
  p.push_back({.name = "pickup_heart", .dir = "sounds", .about = "a stat increase taken (warm rising chord)",
               .build = [] {
                 std::vector<Event> e;
                 // The slowest of the pick-ups, 0.1 s a step, ending at 0.3 s on G and B together,
                 // so it comes across as a chord and not as a run.
                 Seq s{e, 300};
                 s.line(kBell, "G5:0.5 B5:0.5 D6:0.5 G6+B5:2", 0, 0.55, 0.5);
                 return e;
               },
               .delay = {0.12, 0.25, 0.2}, .reverb = {0.5, 0.3, 0.18},
               .peak_db = kPickupPeakDb});
  p.push_back({.name = "pickup_crystal", .dir = "sounds", .about = "an ability unlocked (sparkling run up)",
               .build = [] {
                 std::vector<Event> e;
                 // Five notes in about 0.2 s, then the top one held.
                 Seq s{e, 720};
                 s.line(kBell, "E6:0.5 G#6:0.5 B6:0.5 E7:0.5 G#7:0.5 B7:3", 0, 0.45, 0.5);
                 return e;
               },
               .delay = {0.14, 0.3, 0.25}, .reverb = {0.7, 0.35, 0.2},
               .peak_db = kPickupPeakDb - 2});  // its long bright run sounds louder at the same peak

  // The place of these two calls puts their pieces between the pick-ups and the knight's damage in
  // the catalogue, and so in --list and in the order of rendering. The sound itself does not
  // depend on the order, as each piece is seeded by its name.
  add_cave_fight(p);
  add_trial_cave(p);

  p.push_back({.name = "damage", .dir = "sounds", .about = "knight takes a hit", .build = [] {
                 // A square falling from 420 to 140 Hz with a fast, deep wobble carries the pain;
                 // the noise and the fixed 90 Hz tone are the blow itself and are over sooner.
                 static const Instrument i = {
                     {.wave = Wave::Square, .ratio = 420, .ratio_end = 140, .sweep_time = 0.22, .fixed_hz = true,
                      .gain = 0.6, .env = {0.001, 0.2, 0.0, 0.05}, .hold = 0.18, .lp = 3000, .duty = 0.3,
                      .vib_rate = 40, .vib_depth = 1.0},
                     {.wave = Wave::Noise, .ratio = 900, .fixed_hz = true, .gain = 0.45, .env = {0.001, 0.12, 0.0, 0.05},
                      .hold = 0.1, .lp = 4000},
                     {.wave = Wave::Sine, .ratio = 90, .fixed_hz = true, .gain = 0.5, .env = {0.001, 0.15, 0.0, 0.05},
                      .hold = 0.1},
                 };
                 return one(i);
               }});

  p.push_back({.name = "death", .dir = "sounds", .about = "knight is defeated (falling moan and thud)", .build = [] {
                 // Saw and square fall three octaves together in 1.1 s, from 440 to 55 and from
                 // 220 to 27.5 Hz. They stay an octave apart throughout, so their sweep times have
                 // to match.
                 static const Instrument fall = {
                     {.wave = Wave::Saw, .ratio = 440, .ratio_end = 55, .sweep_time = 1.1, .fixed_hz = true,
                      .gain = 0.45, .env = {0.01, 0.4, 0.7, 0.3}, .hold = 1.0, .lp = 2500, .lp_end = 400,
                      .vib_rate = 6, .vib_depth = 0.5},
                     {.wave = Wave::Square, .ratio = 220, .ratio_end = 27.5, .sweep_time = 1.1, .fixed_hz = true,
                      .gain = 0.2, .env = {0.01, 0.4, 0.7, 0.3}, .hold = 1.0, .lp = 1200},
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.3, .env = {0.01, 0.5, 0.3, 0.4},
                      .hold = 0.8, .lp = 300},
                 };
                 static const Instrument thud = {
                     {.wave = Wave::Sine, .ratio = 80, .ratio_end = 35, .sweep_time = 0.3, .fixed_hz = true,
                      .gain = 1.0, .env = {0.002, 0.4, 0.0, 0.1}, .hold = 0.2},
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.5, .env = {0.002, 0.1, 0.0, 0.05},
                      .hold = 0.05, .lp = 600},
                 };
                 // The thud lands at 1.05 s, just before the fall reaches its lowest note at 1.1
                 // s, so the body seems to hit the ground at the end of the moan.
                 return std::vector<Event>{{&fall, 1, 0.0, 1.0, 1.0}, {&thud, 1, 1.05, 0.2, 0.9}};
               },
               .reverb = {0.75, 0.5, 0.22}});

  p.push_back({.name = "game_start", .dir = "sounds", .about = "a run begins (rising fanfare sting)", .build = [] {
                 static const Instrument cym = {
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.25, .env = {0.01, 0.7, 0.0, 0.3},
                      .hold = 0.05, .hp = 5000},
                 };
                 std::vector<Event> e;
                 // Everything is timed to meet at beat 0.75, about 0.32 s in: the top note after
                 // three quarter-beats, the chord after its rest, the second timpani stroke and
                 // the cymbal. Changing the run-up means moving all four.
                 Seq s{e, 140};
                 s.line(kBrass, "G4:0.25 C5:0.25 E5:0.25 G5:1.5", 0, 0.8);
                 s.line(kBrass, "r:0.75 C5+E5:1.5", 0, 0.5);
                 s.line(kTimpani, "C3:0.75 C3:1", 0, 0.9);
                 s.hit(cym, 0.75, 1.0);
                 return e;
               },
               .reverb = {0.8, 0.4, 0.22}});

  p.push_back({.name = "win", .dir = "sounds", .about = "stage cleared (bright fanfare)", .build = [] {
                 static const Instrument cym = {
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.25, .env = {0.01, 1.2, 0.0, 0.4},
                      .hold = 0.05, .hp = 4500},
                 };
                 std::vector<Event> e;
                 // Beat 3, at 1.2 s, is where the fanfare arrives: the high C, the chord, the
                 // bells, the low drum, the bass and the cymbal all start there. The opening
                 // triplet is written 0.33, 0.33 and 0.34 so that it fills exactly one beat and
                 // what follows stays on the grid.
                 Seq s{e, 150};
                 s.line(kBrass, "C5:0.33 C5:0.33 C5:0.34 G5:1 E5:0.5 G5:0.5 C6:3", 0, 0.8);
                 s.line(kBrass, "r:3 E5+G5:3", 0, 0.45);
                 s.line(kBell, "r:3 C6:0.5 E6:0.5 G6:0.5 C7:1.5", 0, 0.35, 0.3);
                 s.line(kTimpani, "C3:1 G2:1 r:1 C3:3", 0, 0.9);
                 s.line(kBass, "r:3 C3:3", 0, 0.5);
                 s.hit(cym, 3, 1.0);
                 return e;
               },
               .reverb = {0.82, 0.4, 0.22}});

  p.push_back({.name = "new_record", .dir = "sounds", .about = "a record beaten (sparkling bells over the win fanfare)",
               .build = [] {
                 static const Instrument shimmer = {
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.18, .env = {0.3, 1.0, 0.0, 0.6},
                      .hold = 0.4, .hp = 7000},
                 };
                 std::vector<Event> e;
                 // Six quarter-beats bring the run to its top note at beat 1.5, which is 0.5 s,
                 // and the shimmer is struck there with it. The chord enters half a beat earlier
                 // to lift it.
                 Seq s{e, 180};
                 s.line(kBell, "G6:0.25 C7:0.25 E7:0.25 G7:0.25 E7:0.25 G7:0.25 C8:2", 0, 0.45, 0.5);
                 s.line(kBell, "r:1 C6+E6+G6:2.5", 0, 0.25, 0.8);
                 s.hit(shimmer, 1.5, 0.8);
                 return e;
               },
               .delay = {0.14, 0.3, 0.25}, .reverb = {0.8, 0.4, 0.22}});

  p.push_back({.name = "restart", .dir = "sounds", .about = "back to the checkpoint / restart (descending)",
               .build = [] {
                 static const Instrument blip = {
                     {.wave = Wave::Triangle, .gain = 0.8, .env = {0.002, 0.12, 0.0, 0.05}},
                     {.wave = Wave::Square, .gain = 0.15, .env = {0.002, 0.08, 0.0, 0.04}, .lp = 3000, .duty = 0.25},
                 };
                 static const Instrument slide = {
                     {.wave = Wave::Sine, .ratio = 900, .ratio_end = 300, .fixed_hz = true, .gain = 0.2,
                      .env = {0.01, 0.3, 0.0, 0.05}, .hold = 0.3},
                 };
                 std::vector<Event> e;
                 Seq s{e, 180};
                 s.line(blip, "G5:0.5 E5:0.5 C5:0.5 G4:1.5", 0, 0.8, 0.6);
                 // Put in by hand, in seconds, next to the notes that Seq writes to the same list.
                 // The slide falls from 900 to 300 Hz under the first of them.
                 e.push_back({&slide, 1, 0.0, 0.3, 1.0});
                 return e;
               },
               .reverb = {0.6, 0.5, 0.15}});
}

// The dragon's roar, fire, waking and speech, and the blacksmith's voice.
void add_voices(std::vector<Piece>& p) {
  p.push_back({.name = "dragon_roar", .dir = "sounds", .about = "the dragon wakes (low growl)", .build = [] {
                 // The two growling saws have vibratos of 28 and 31 a second. Being unequal they
                 // slip in and out of step, and the throat sounds rough instead of evenly buzzing.
                 static const Instrument i = {
                     {.wave = Wave::Saw, .ratio = 95, .ratio_end = 62, .sweep_time = 1.6, .fixed_hz = true,
                      .gain = 0.6, .env = {0.25, 0.5, 0.8, 0.5}, .hold = 1.3, .lp = 900, .lp_end = 450,
                      .vib_rate = 28, .vib_depth = 2.0},
                     {.wave = Wave::Saw, .ratio = 142, .ratio_end = 90, .sweep_time = 1.6, .fixed_hz = true,
                      .gain = 0.3, .env = {0.3, 0.5, 0.7, 0.5}, .hold = 1.3, .lp = 1200, .detune_cents = 12,
                      .vib_rate = 31, .vib_depth = 1.5},
                     {.wave = Wave::Noise, .ratio = 180, .ratio_end = 90, .fixed_hz = true, .gain = 0.4,
                      .env = {0.2, 0.6, 0.7, 0.5}, .hold = 1.3, .lp = 1500, .trem_rate = 12, .trem_depth = 0.4},
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.2, .env = {0.3, 0.5, 0.5, 0.5},
                      .hold = 1.2, .lp = 2500, .hp = 600},
                 };
                 return one(i);
               },
               .reverb = {0.8, 0.5, 0.28}});

  p.push_back({.name = "fire", .dir = "sounds", .about = "dragon fire breath (breathy noise burst)", .build = [] {
                 static const Instrument i = {
                     // the breath: noise that darkens as the flame rolls out
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.9, .env = {0.04, 0.3, 0.6, 0.4},
                      .hold = 0.6, .lp = 2600, .lp_end = 600, .lp_time = 1.0, .hp = 150},
                     // the roar of the flame body
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.6, .env = {0.03, 0.4, 0.5, 0.4},
                      .hold = 0.6, .lp = 280},
                     // a low whoomph as it ignites
                     {.wave = Wave::Sine, .ratio = 110, .ratio_end = 50, .sweep_time = 0.25, .fixed_hz = true,
                      .gain = 0.5, .env = {0.01, 0.25, 0.0, 0.1}, .hold = 0.1},
                     // faint crackle riding on top
                     {.wave = Wave::Noise, .ratio = 5500, .fixed_hz = true, .gain = 0.06, .env = {0.05, 0.3, 0.6, 0.3},
                      .hold = 0.6, .lp = 6000, .hp = 3000, .trem_rate = 17, .trem_depth = 0.9},
                 };
                 return one(i);
               }});

  // The dragon's waking rumble: a yawn that rises into a snort.
  p.push_back({.name = "dragon_wake", .dir = "sounds", .about = "the dragon lifts its head (rising rumble and snort)",
               .build = [] {
                 // The low-pass opens over the same 1.5 s in which the pitch climbs, so the rumble
                 // gets brighter as it rises. The last layer waits for that with a `delay` of its
                 // own, 1.55 s, and so the snort comes right at the top. If the sweep changes,
                 // that delay has to follow.
                 static const Instrument i = {
                     {.wave = Wave::Saw, .ratio = 55, .ratio_end = 88, .sweep_time = 1.5, .fixed_hz = true, .gain = 0.6,
                      .env = {0.5, 0.6, 0.7, 0.4}, .hold = 1.4, .lp = 380, .lp_end = 900, .lp_time = 1.5,
                      .vib_rate = 9, .vib_depth = 0.6},
                     {.wave = Wave::Noise, .ratio = 120, .fixed_hz = true, .gain = 0.35, .env = {0.6, 0.5, 0.6, 0.4},
                      .hold = 1.4, .lp = 700, .trem_rate = 7, .trem_depth = 0.5},
                     // the snort at the top
                     {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.7, .env = {0.01, 0.18, 0.0, 0.1},
                      .hold = 0.1, .delay = 1.55, .lp = 2400, .hp = 300},
                 };
                 return one(i);
               },
               .reverb = {0.75, 0.5, 0.22}});

  // The dragon's speech: a few gravelly syllables, two takes so lines do not all sound alike.
  for (int take = 1; take <= 2; ++take) {
    p.push_back({.name = "dragon_grumble_" + std::to_string(take), .dir = "sounds",
                 .about = take == 1 ? "the dragon speaks (low grumbling syllables)" : "the dragon speaks (a second take)",
                 .build = [take] {
                   // Shared by both takes, which is fine as nothing in it depends on `take`; the
                   // tune alone differs. Neither layer has a fixed frequency, so the syllables
                   // follow the written notes.
                   static const Instrument syl = {
                       {.wave = Wave::Saw, .gain = 0.55, .env = {0.03, 0.12, 0.6, 0.08}, .lp = 700, .vib_rate = 24,
                        .vib_depth = 0.7},
                       {.wave = Wave::Noise, .ratio = 1.0, .gain = 0.3, .env = {0.02, 0.1, 0.5, 0.08}, .lp = 1100},
                   };
                   std::vector<Event> e;
                   Seq s{e, 150};
                   // The takes run 2.75 and 2.5 beats, 1.1 and 1.0 s at this tempo.
                   s.line(syl, take == 1 ? "A1:0.5 C2:0.5 G1:0.75 E1:1" : "C2:0.5 A1:0.25 D2:0.5 A1:1.25", 0, 0.9, 0.8);
                   return e;
                 },
                 .reverb = {0.7, 0.5, 0.2}});
  }

  // The blacksmith's voice: quick pitched blips, one take per line kind.
  for (int take = 1; take <= 3; ++take) {
    p.push_back({.name = "blacksmith_voice_" + std::to_string(take), .dir = "sounds",
                 .about = "the blacksmith talks (voice blips, take " + std::to_string(take) + ")", .build = [take] {
                   static const Instrument blip = {
                       {.wave = Wave::Square, .gain = 0.4, .env = {0.004, 0.05, 0.3, 0.03}, .lp = 2200, .duty = 0.3},
                       {.wave = Wave::Triangle, .ratio = 0.5, .gain = 0.4, .env = {0.004, 0.05, 0.3, 0.03}},
                   };
                   // Indexed by take - 1, so the number of tunes and the loop's upper end go
                   // together. The third has one blip fewer, four against five.
                   static const char* tunes[] = {"D4:0.5 F4:0.5 E4:0.5 C4:0.5 D4:1", "G3:0.5 A3:0.5 C4:0.5 A3:0.5 G3:1",
                                                 "E4:0.5 D4:0.5 E4:0.5 G4:1"};
                   std::vector<Event> e;
                   Seq s{e, 420};
                   s.line(blip, tunes[take - 1], 0, 0.8, 0.6);
                   return e;
                 }});
  }
}

// ------------------------------------------------------------------ music
// The title, game, win and dragon music.
void add_music(std::vector<Piece>& p) {
  // Music is stereo at the mixer's own rate, so it loads untouched and loops without a seam;
  // loops are whole bars long.
  {
    // `bpm` gives both the loop's length and, captured by the builder, the times of the notes. The
    // two have to agree, or the tune would end before or after the seam.
    const double bpm = 80;
    const double bars = 8;
    // Eight bars of four beats at 80 bpm make 24 s. The echo time below, 0.5625 s, is three
    // quarters of a beat at this tempo, written as a number: a new tempo needs a new value there.
    p.push_back({.name = "music_title", .dir = "music", .about = "title screen: calm harp and bells, D minor",
                 .loop = bars * 4 * 60 / bpm, .build = [bpm] {
                   std::vector<Event> e;
                   Seq s{e, bpm};
                   // D minor, B flat, F, C, then the same four again. One entry for each bar.
                   const Chord prog[] = {{50, true}, {46, false}, {53, false}, {48, false},
                                         {50, true}, {46, false}, {53, false}, {48, false}};
                   // The same four chords for the pad, with their notes reordered so that no voice
                   // moves more than two semitones from one bar to the next: D F A, D F Bb, C F A,
                   // C E G. Chosen by bar % 4, so it fits as long as `prog` repeats every four
                   // bars.
                   const int pad_voicing[][3] = {{62, 65, 69}, {62, 65, 70}, {60, 65, 69}, {60, 64, 67}};
                   for (int bar = 0; bar < 8; ++bar) {
                     const Chord& c = prog[bar];
                     // The third as a distance from the root, 3 or 4, so that it can stand in a
                     // pattern of offsets.
                     const int t = third(c) - c.root;
                     // Up the chord and back in eighth notes. For D minor (root 50, t = 3) the
                     // notes are 50 57 62 65 69 65 62 57.
                     const int pat[8] = {0, 7, 12, t + 12, 19, t + 12, 12, 7};
                     s.pan = -0.4;  // harp left, bells right, pad spread across
                     for (int k = 0; k < 8; ++k) s.note(kPluck, c.root + pat[k], bar * 4 + k * 0.5, 0.45, 0.3);
                     s.pan = -0.5;
                     // The three voices sit at -0.5, 0 and 0.5. The pan is left at 1.0 afterwards,
                     // so it has to be set again before the next note.
                     for (int v : pad_voicing[bar % 4]) {
                       s.note(kPad, v, bar * 4, 3.6, 0.22);
                       s.pan += 0.5;
                     }
                     s.pan = 0;
                     // Root for the first half of the bar, the fifth above it for the second, both
                     // an octave under the harp's lowest note.
                     s.note(kBass, c.root - 12, bar * 4, 1.8, 0.45);
                     s.note(kBass, c.root - 12 + 7, bar * 4 + 2, 1.8, 0.35);
                   }
                   s.pan = 0.35;
                   // Eight bars of four beats, 32 in all, the same as the chords. The closing rest
                   // leaves a breath before the tune starts again.
                   s.line(kBell,
                          "A4:2 F4:1 G4:1  A4:3 D5:1  C5:2 A4:1 F4:1  G4:4 "
                          "A4:2 D5:1 E5:1  F5:2 E5:1 D5:1  C5:2 A4:1 C5:1  E5:3 r:1",
                          0, 0.32);
                   return e;
                 },
                 // Calm harp and bells sound quieter than drums at the same RMS: 2.5 dB up, so the
                 // title is about as loud as play.
                 .delay = {0.5625, 0.3, 0.18}, .reverb = {0.85, 0.45, 0.3}, .stereo = true, .rms_db = -11.5});
  }
  {
    // Two sections of sixteen bars, so a run hears a minute before it comes round: the tune over
    // the bright progression, then a bridge in E minor that breathes (half time) and drives home.
    const double bpm = 128;
    // 32 * 4 * 60 / 128 is exactly 60 s. The bar count appears again as the loop's end below, in
    // the section limits (16 and 24), in the last bar's fill (31) and in the length of the tunes.
    const double bars = 32;
    p.push_back({.name = "music_game", .dir = "music", .about = "in the stages: light and adventurous, G major",
                 .loop = bars * 4 * 60 / bpm, .build = [bpm] {
                   std::vector<Event> e;
                   Seq s{e, bpm};
                   // G D Em C | G D C D | C D Bm Em | C D G D, then the bridge:
                   // Em C G D | Em C D D | C D Bm Em | Am C D D
                   const Chord prog[] = {{43, false}, {50, false}, {52, true}, {48, false},
                                         {43, false}, {50, false}, {48, false}, {50, false},
                                         {48, false}, {50, false}, {47, true}, {52, true},
                                         {48, false}, {50, false}, {43, false}, {50, false},
                                         {52, true}, {48, false}, {43, false}, {50, false},
                                         {52, true}, {48, false}, {50, false}, {50, false},
                                         {48, false}, {50, false}, {47, true}, {52, true},
                                         {45, true}, {48, false}, {50, false}, {50, false}};
                   // One pass per bar lays down bass, chords and drums; the tunes are added after
                   // it in one go. The order is of no matter for the sound, since the events carry
                   // their own times.
                   for (int bar = 0; bar < 32; ++bar) {
                     const Chord& c = prog[bar];
                     const double b0 = bar * 4;
                     // Bars 0 to 15 are the tune, 16 to 23 the half-time part of the bridge and 24
                     // to 31 the part that drives home. Both flags are false in the first section,
                     // and they are never true together.
                     const bool breathe = bar >= 16 && bar < 24, drive = bar >= 24;
                     const int bass_pat[8] = {0, 0, 12, 0, 0, 7, 12, 7};
                     const int drive_pat[8] = {0, 12, 0, 12, 0, 12, 7, 12};
                     // Keeps the bass roots between 33 and 43 however the chord is written: G at
                     // 43 stays, while A at 45 goes down to 33 and D at 50 to 38.
                     const int broot = c.root < 45 ? c.root : c.root - 12;
                     s.pan = 0;
                     if (breathe) {
                       // Three notes instead of eight. Each ends shortly before the next begins
                       // (1.8 before 2, 3.3 before 3.5), so the low end does not pile up.
                       s.note(kBass, broot, b0, 1.8, 0.5);
                       s.note(kBass, broot + 7, b0 + 2, 1.3, 0.4);
                       s.note(kBass, broot + 12, b0 + 3.5, 0.4, 0.35);
                     } else {
                       // Eighth notes either way. The driving bars jump to the octave on every
                       // off-beat; the plain ones stay mostly on the root and rise towards the end
                       // of the bar.
                       for (int k = 0; k < 8; ++k)
                         s.note(kBass, broot + (drive ? drive_pat : bass_pat)[k], b0 + k * 0.5, 0.4, 0.5);
                     }
                     // off-beat chord stabs, voiced around middle C; the bridge holds a pad instead at first
                     const int r4 = c.root + 12 * ((72 - c.root) / 12) - 12;
                     // `r4` is the chord's root moved to the highest octave not above middle C
                     // (60). The integer division does it: for G, (72 - 43) / 12 is 2, so 43 + 24
                     // - 12 = 55; for C, (72 - 48) / 12 is 2 as well and gives 60. The chord's
                     // third and fifth are then counted up from there.
                     if (breathe) {
                       s.pan = -0.5;
                       for (int v : {r4, third(c) - c.root + r4, r4 + 7}) {
                         s.note(kPad, v, b0, 3.8, 0.14);
                         s.pan += 0.5;
                       }
                       s.pan = -0.4;
                       // A thin echo of the stabs on the off-beats, root and fifth by turns an
                       // octave above the pad, so the pulse does not vanish in the quiet bars.
                       for (int k = 0; k < 4; ++k) s.note(kPluck, r4 + 12 + (k % 2 ? 7 : 0), b0 + k + 0.5, 0.3, 0.1);
                     } else {
                       s.pan = -0.4;
                       // The whole triad on each off-beat, four times a bar, between the kicks and
                       // snares that fall on the beats.
                       for (int k = 0; k < 4; ++k)
                         for (int v : {r4, third(c) - c.root + r4, r4 + 7})
                           s.note(kPluck, v, b0 + k + 0.5, 0.3, 0.16);
                     }
                     s.pan = 0;
                     if (breathe) {
                       // Half time: one kick and one snare in a bar, where the other sections have
                       // two or more of each. Each second bar adds a pick-up kick on the last
                       // eighth.
                       s.hit(kKick, b0, 0.85);
                       s.hit(kSnare, b0 + 2, 0.5);
                       if (bar % 2 == 1) s.hit(kKick, b0 + 3.5, 0.5);
                     } else if (drive) {
                       // A kick on each beat with the first one stressed, and the snare on two and
                       // four.
                       for (int k = 0; k < 4; ++k) s.hit(kKick, b0 + k, k == 0 ? 0.9 : 0.7);
                       s.hit(kSnare, b0 + 1, 0.6);
                       s.hit(kSnare, b0 + 3, 0.6);
                       // The very last bar gets a roll of four rising snares from beat 2, with
                       // gains of 0.3, 0.4, 0.5 and 0.6, to lead over the seam into bar 0. Its
                       // third stroke falls on top of the regular snare on beat 3.
                       if (bar == 31)
                         for (int k = 0; k < 4; ++k) s.hit(kSnare, b0 + 2 + k * 0.5, 0.3 + 0.1 * k);
                     } else {
                       // The plain beat: kick on one and three, snare on two and four. An extra
                       // kick in each second bar and an extra snare in each fourth mark off the
                       // phrases, so sixteen bars do not tick by alike.
                       s.hit(kKick, b0, 0.9);
                       s.hit(kKick, b0 + 2, 0.8);
                       if (bar % 2 == 1) s.hit(kKick, b0 + 2.5, 0.6);
                       s.hit(kSnare, b0 + 1, 0.6);
                       s.hit(kSnare, b0 + 3, 0.6);
                       if (bar % 4 == 3) s.hit(kSnare, b0 + 3.5, 0.35);
                     }
                     s.pan = 0.4;
                     // Sixteenths in the driving bars, stressed halfway through each beat (k % 4
                     // == 2). Elsewhere eighths with the stress on the beat, taken down to 60
                     // percent where the music breathes: 0.48 and 0.3 instead of 0.8 and 0.5.
                     if (drive)
                       for (int k = 0; k < 16; ++k) s.hit(kHat, b0 + k * 0.25, k % 4 == 2 ? 0.6 : 0.3);
                     else
                       for (int k = 0; k < 8; ++k) s.hit(kHat, b0 + k * 0.5, (k % 2 ? 0.5 : 0.8) * (breathe ? 0.6 : 1.0));
                   }
                   s.pan = 0.15;
                   // Sixteen bars, 64 beats, so it stops exactly where the bridge starts. The
                   // total of the lengths has to stay 64: an odd half-beat anywhere would shift
                   // all that follows it off the chords.
                   s.line(kLead,
                          "D5:1 B4:0.5 D5:0.5 G5:1 F#5:0.5 E5:0.5  F#5:1.5 E5:0.5 D5:1 A4:1 "
                          "B4:0.5 C5:0.5 D5:0.5 E5:0.5 G5:1 E5:1  E5:1.5 D5:0.5 C5:1 B4:0.5 A4:0.5 "
                          "B4:1 D5:1 G5:1.5 A5:0.5  A5:1 F#5:1 D5:1 E5:0.5 F#5:0.5 "
                          "G5:1 E5:0.5 C5:0.5 E5:1 D5:0.5 C5:0.5  D5:3 r:1 "
                          "E5:0.5 E5:0.5 G5:1 E5:1 C5:1  F#5:0.5 F#5:0.5 A5:1 F#5:1 D5:1 "
                          "D5:1 F#5:1 B5:1.5 A5:0.5  G5:2 E5:2 "
                          "C5:0.5 E5:0.5 G5:0.5 C6:0.5 B5:1 G5:1  A5:1 F#5:1 D5:1 F#5:1 "
                          "G5:1.5 D5:0.5 B4:1 D5:1  A4:2 D5:1 r:1",
                          0, 0.5, 0.85);
                   // The bridge's own tune, lower and longer-breathed, then up an octave's reach.
                   const char* bridge =
                       "B4:1.5 G4:0.5 E4:1 G4:1  C5:1.5 B4:0.5 A4:1 G4:1  B4:1 D5:1 G5:1.5 F#5:0.5  F#5:2 E5:1 D5:1 "
                       "E5:1.5 D5:0.5 B4:1 G4:1  A4:1 C5:1 E5:1 C5:1  D5:1.5 E5:0.5 F#5:1 A5:1  A5:3 r:1 "
                       "G5:1 E5:0.5 G5:0.5 C6:1 B5:1  A5:1 F#5:0.5 A5:0.5 D6:2  B5:1 F#5:1 D5:1 F#5:1  E5:2 G5:1 B5:1 "
                       "C6:1.5 B5:0.5 A5:1 E5:1  G5:1 E5:1 C5:1 E5:1  F#5:1 A5:1 D6:1 C6:1  A5:2 F#5:1 D5:1";
                   // Starts at beat 64, bar 16, and again fills 64 beats, up to the end of the
                   // loop. A touch softer than the first tune.
                   s.line(kLead, bridge, 64, 0.46, 0.85);
                   s.pan = -0.3;
                   // The rest of 32 beats brings the bells in at beat 96, the first driving bar,
                   // where they double four bars of the lead note for note. With a gate of 0.5 and
                   // about a quarter of the lead's gain, on the other side, they just add a
                   // sparkle.
                   s.line(kBell, "r:32 G5:1 E5:0.5 G5:0.5 C6:1 B5:1  A5:1 F#5:0.5 A5:0.5 D6:2  B5:1 F#5:1 D5:1 F#5:1  E5:2 G5:1 B5:1",
                          64, 0.12, 0.5);
                   return e;
                 },
                 .delay = {60.0 / bpm * 0.75, 0.25, 0.15}, .reverb = {0.6, 0.5, 0.14}, .stereo = true,
                 .rms_db = -14.0});
  }
  {
    const double bpm = 128;
    // Eight bars at 128 bpm, 15 s.
    const double bars = 8;
    p.push_back({.name = "music_win", .dir = "music", .about = "after the dragon: triumphant brass, C major",
                 .loop = bars * 4 * 60 / bpm, .build = [bpm] {
                   std::vector<Event> e;
                   Seq s{e, bpm};
                   // C F G C, then A minor F G C: the second half starts on the minor chord and
                   // comes home the same way.
                   const Chord prog[] = {{48, false}, {53, false}, {55, false}, {48, false},
                                         {57, true},  {53, false}, {55, false}, {48, false}};
                   for (int bar = 0; bar < 8; ++bar) {
                     const Chord& c = prog[bar];
                     const double b0 = bar * 4;
                     // An octave below the written root. The bass plays it as it is, and the
                     // timpani add the 12 back, so they sound at the written pitch.
                     const int r = c.root - 12;
                     s.pan = 0;
                     s.note(kBass, r, b0, 1.8, 0.5);
                     s.note(kBass, r + 7, b0 + 2, 1.8, 0.4);
                     s.pan = -0.5;
                     // Root, third and fifth an octave above the written chord, spread left,
                     // middle and right.
                     for (int v : {c.root + 12, third(c) + 12, c.root + 19}) {
                       s.note(kPad, v, b0, 3.7, 0.18);
                       s.pan += 0.5;
                     }
                     // As in the title, the third as an offset. For C (root 48, t = 4) the figure
                     // is 60 67 64 67 72 67 64 67: the fifth returns on every off-beat while the
                     // notes between rise and fall.
                     const int t = third(c) - c.root;
                     const int pat[8] = {12, 19, 12 + t, 19, 24, 19, 12 + t, 19};
                     s.pan = -0.4;
                     for (int k = 0; k < 8; ++k) s.note(kPluck, c.root + pat[k], b0 + k * 0.5, 0.4, 0.18);
                     s.pan = -0.2;
                     // One stroke on each bar line, and two more in the second half of each odd
                     // bar that lead into the next one.
                     s.note(kTimpani, r + 12, b0, 0.1, 0.7);
                     if (bar % 2 == 1) {
                       s.note(kTimpani, r + 12, b0 + 3, 0.1, 0.4);
                       s.note(kTimpani, r + 12, b0 + 3.5, 0.1, 0.5);
                     }
                     s.pan = 0;
                     s.hit(kSnare, b0 + 1, 0.35);
                     s.hit(kSnare, b0 + 3, 0.35);
                     s.pan = 0.4;
                     for (int k = 0; k < 4; ++k) s.hit(kHat, b0 + k + 0.5, 0.5);
                   }
                   s.pan = 0.2;
                   // 32 beats for the eight bars, with a beat of rest before the loop returns to
                   // the start.
                   s.line(kBrass,
                          "G4:0.5 C5:0.5 E5:0.5 G5:0.5 C6:2  A5:1 C6:1 A5:1 F5:1  G5:1.5 F5:0.5 E5:1 D5:1 "
                          "E5:1 G5:1 C6:2  C6:1 B5:0.5 A5:0.5 E5:2  F5:1 A5:1 C6:1 A5:1  D6:2 B5:1 G5:1  C6:3 r:1",
                          0, 0.5, 0.9);
                   return e;
                 },
                 .reverb = {0.8, 0.45, 0.24}, .stereo = true, .rms_db = -14.0});
  }
  {
    // The dragon's room: heavy and slow, a low brass theme over drums that pound like a heart.
    // Sixteen bars: the theme, then its answer in G minor that climbs back to the dominant.
    const double bpm = 100;
    // Sixteen bars at 100 bpm make 38.4 s.
    const double bars = 16;
    p.push_back({.name = "music_dragon", .dir = "music", .about = "the dragon's room: brooding brass and drums, D minor",
                 .loop = bars * 4 * 60 / bpm, .build = [bpm] {
                   std::vector<Event> e;
                   Seq s{e, bpm};
                   // Dm Bb Gm A | Dm Bb Gm A (A major: the leading tone keeps it tense), then
                   // Gm Dm Bb A | Gm Dm Bb A
                   const Chord prog[] = {{38, true}, {46, false}, {43, true}, {45, false},
                                         {38, true}, {46, false}, {43, true}, {45, false},
                                         {43, true}, {38, true}, {46, false}, {45, false},
                                         {43, true}, {38, true}, {46, false}, {45, false}};
                   // The chords come in phrases of four bars, each ending on A major, and that is
                   // what the bells below are timed to.
                   for (int bar = 0; bar < 16; ++bar) {
                     const Chord& c = prog[bar];
                     const double b0 = bar * 4;
                     // Keeps the bass low whatever the chord: D stays at 38 and the others go down
                     // an octave, to 34, 31 and 33.
                     const int r = c.root < 42 ? c.root : c.root - 12;
                     s.pan = 0;
                     // The root hammered in eighths, with just one octave and one fifth to break
                     // it, so the line broods instead of walking.
                     const int bass_pat[8] = {0, 0, 0, 12, 0, 0, 7, 0};
                     for (int k = 0; k < 8; ++k) s.note(kBass, r + bass_pat[k], b0 + k * 0.5, 0.35, 0.5);
                     s.pan = -0.5;
                     // Counted from the written root, not from the lowered `r`: D minor is 62, 65
                     // and 69.
                     for (int v : {c.root + 24, third(c) + 24, c.root + 31}) {
                       s.note(kPad, v, b0, 3.8, 0.2);
                       s.pan += 0.5;
                     }
                     s.pan = -0.25;
                     // Beats 0, 0.5 and 2 are the heartbeat, a strong and a weak stroke and then
                     // an answer. The kick below falls on the same three, so the two drums sound
                     // as one; move them together.
                     s.note(kTimpani, r + 12, b0, 0.1, 0.8);
                     s.note(kTimpani, r + 12, b0 + 0.5, 0.1, 0.45);
                     s.note(kTimpani, r + 12, b0 + 2, 0.1, 0.7);
                     // Each second bar adds two strokes on the fifth (r + 19 is 7 above r + 12),
                     // growing louder towards the next bar line.
                     if (bar % 2 == 1) {
                       s.note(kTimpani, r + 19, b0 + 3, 0.1, 0.45);
                       s.note(kTimpani, r + 19, b0 + 3.5, 0.1, 0.55);
                     }
                     s.pan = 0;
                     s.hit(kKick, b0, 0.8);
                     s.hit(kKick, b0 + 0.5, 0.5);
                     s.hit(kKick, b0 + 2, 0.7);
                     // A single snare on the last beat, where the other pieces in fast tempo have
                     // two; it keeps the tread slow.
                     s.hit(kSnare, b0 + 3, 0.45);
                     s.pan = 0.4;
                     for (int k = 0; k < 4; ++k) s.hit(kHat, b0 + k + 0.5, 0.35);
                   }
                   s.pan = 0.2;
                   // Four phrases of four bars, 64 beats. Phrases one and four end on C sharp and
                   // the middle two on A, all notes of the A major chord beneath them.
                   s.line(kBrass,
                          "D4:1.5 F4:0.5 A4:2  Bb4:1.5 A4:0.5 F4:2  G4:1 Bb4:1 D5:1.5 C5:0.5  C#5:3 r:1 "
                          "D5:1.5 C5:0.5 A4:2  F4:1 G4:1 Bb4:2  D5:1 C5:1 Bb4:1 G4:1  A4:3 r:1 "
                          "G4:1 Bb4:1 D5:2  F5:1.5 E5:0.5 D5:2  D5:1 C5:1 Bb4:1 A4:1  A4:3 r:1 "
                          "G4:1 Bb4:1 D5:2  F5:1.5 G5:0.5 A5:2  G5:1 F5:1 E5:1 D5:1  C#5:3 r:1",
                          0, 0.5, 0.9);
                   s.pan = -0.3;
                   // The long rests put the bells in the last bar of each phrase, over the A major
                   // chord and the brass's held note. The last phrase starts them a bar sooner,
                   // after 8 beats instead of 12, to climb back to the beginning. The whole still
                   // adds up to 64 beats.
                   s.line(kBell, "r:12 A5:0.5 C#6:0.5 E6:1 r:2  r:12 E5:0.5 A5:0.5 C#6:1 r:2 "
                                 "r:12 A5:0.5 C#6:0.5 E6:1 r:2  r:8 D6:1 C6:1 Bb5:1 A5:1 C#6:2 E6:2",
                          0, 0.18);
                   return e;
                 },
                 .reverb = {0.9, 0.5, 0.3}, .stereo = true, .rms_db = -14.0});
  }
}

// ------------------------------------------------------------------ ambience
// The five stages' air.
void add_ambience(std::vector<Piece>& p) {
  // One loop for each stage, under the music: a bed of filtered noise blended round its seam,
  // and sounds dotted over it that wrap round the loop. Each is about -26 dBFS RMS, like a quiet
  // room; the level sets how far under the music they sit.
  {
    // Shared by the five stages. A bed is rendered for 10 s and comes out as 8.
    const double loop = 8.0, xfade = 2.0;
    // A wind bed from either side, `lp` and `hp` shaping it, and gusts at the given times.
    auto wind = [loop, xfade](const Instrument& bed, const Instrument& gust, std::vector<double> gusts) {
      std::vector<Event> e;
      // The bed runs through the blend as well as the loop; if it stopped at `loop` there would be
      // nothing to blend into the start. It is laid down twice, far left and far right.
      e.push_back({&bed, 1, 0.0, loop + xfade, 0.8, -0.9});
      e.push_back({&bed, 1, 0.0, loop + xfade, 0.8, 0.9});
      double pan = -0.5;
      // Gusts change sides one after the other, starting on the left. Their times may run past the
      // loop's end, up to the end of the blend: the meadow's gust at 8.3 s is in the part that is
      // blended into the first two seconds.
      for (double t : gusts) {
        e.push_back({&gust, 1, t, 1.2, 1.0, pan});
        pan = -pan;
      }
      return e;
    };
    // Static, like the other instruments here, for two reasons: the builders run long after this
    // function has returned, and a lambda can name a static without capturing it. The envelopes of
    // the beds hold one level from the first sample, so the blend at the seam has an even sound to
    // work with.
    static const Instrument meadow_bed = {
        {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.6, .env = {0.0, 0.1, 1.0, 0.0}, .lp = 450,
         .hp = 60},
    };
    // The wind opens from 600 to 1400 Hz as the gust swells. The sine is barely audible at a gain
    // of 0.012 and gives the gust a hint of a whistle.
    static const Instrument meadow_gust = {
        {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.45, .env = {1.4, 0.5, 0.9, 1.8}, .lp = 600,
         .lp_end = 1400, .lp_time = 1.6, .hp = 200},
        {.wave = Wave::Sine, .ratio = 520, .ratio_end = 610, .fixed_hz = true, .gain = 0.012,
         .env = {1.5, 0.5, 0.8, 1.5}, .vib_rate = 0.7, .vib_depth = 0.6},
    };
    // A small bird: a quick rising whistle; a trill is a run of them.
    static const Instrument chirp = {
        {.wave = Wave::Sine, .ratio_end = 1.35, .sweep_time = 0.05, .gain = 0.4, .env = {0.004, 0.05, 0.0, 0.02},
         .hold = 0.045, .vib_rate = 40, .vib_depth = 0.3},
        {.wave = Wave::Sine, .ratio = 2.0, .ratio_end = 2.7, .sweep_time = 0.05, .gain = 0.08,
         .env = {0.004, 0.03, 0.0, 0.01}, .hold = 0.03},
    };
    // The builder captures a copy of `wind`, which itself holds copies of the loop and blend
    // lengths, so nothing refers back to this function's locals.
    p.push_back({.name = "ambience_meadow", .dir = "music", .about = "stage 1: soft wind and birdsong on the meadow",
                 .loop = loop, .crossfade = xfade,
                 .build = [wind] { return wind(meadow_bed, meadow_gust, {0.4, 3.1, 5.6, 8.3}); },
                 .spots = [] {
                   std::vector<Event> e;
                   // (start, first pitch, notes, step between them, pan, gain)
                   struct Song { double at, hz; int notes; double step, pan, gain; };
                   // Five songs at uneven distances, in different pitches and places, so the loop
                   // does not give itself away. The last ends near 7.2 s; the reverb behind it
                   // wraps round to the start.
                   for (const Song& s : {Song{0.6, 3400, 3, 0.11, -0.6, 0.9}, Song{2.2, 4100, 6, 0.07, 0.5, 0.6},
                                         Song{3.9, 3000, 2, 0.16, -0.2, 0.8}, Song{5.3, 3700, 4, 0.09, 0.7, 0.5},
                                         Song{6.8, 2900, 5, 0.08, -0.7, 0.7}}) {
                     // Every other note is 6 percent higher: the first song goes 3400, 3604, 3400
                     // Hz at 0.6, 0.71 and 0.82 s.
                     for (int k = 0; k < s.notes; ++k)
                       e.push_back({&chirp, s.hz * (1 + 0.06 * (k % 2)), s.at + k * s.step, 0.05, s.gain, s.pan});
                   }
                   return e;
                 },
                 .spot_reverb = {0.5, 0.5, 0.15}, .stereo = true, .rms_db = -26.0});

    // The pine wood: a higher, breathier wind in the needles and a cuckoo far off.
    static const Instrument pine_bed = {
        {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.5, .env = {0.0, 0.1, 1.0, 0.0}, .lp = 1400,
         .hp = 350, .trem_rate = 0.25, .trem_depth = 0.35},
        {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.35, .env = {0.0, 0.1, 1.0, 0.0}, .lp = 300,
         .hp = 50},
    };
    // Brighter and thinner than the meadow's gust: nothing below 700 Hz, opening up to 3200.
    static const Instrument pine_gust = {
        {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.22, .env = {1.2, 0.6, 0.85, 1.6}, .lp = 1800,
         .lp_end = 3200, .lp_time = 1.4, .hp = 700},
    };
    // Its frequencies are multiples of the event's, so one instrument sings both notes of the
    // call. Each sags by 3 percent.
    static const Instrument cuckoo = {
        {.wave = Wave::Sine, .ratio_end = 0.97, .sweep_time = 0.2, .gain = 0.6, .env = {0.03, 0.1, 0.6, 0.12}},
        {.wave = Wave::Sine, .ratio = 2.0, .gain = 0.05, .env = {0.03, 0.1, 0.4, 0.1}},
    };
    p.push_back({.name = "ambience_pines", .dir = "music", .about = "stage 2: wind in the pines, a cuckoo far off",
                 .loop = loop, .crossfade = xfade,
                 .build = [wind] { return wind(pine_bed, pine_gust, {1.0, 4.4, 6.9}); },
                 .spots = [] {
                   std::vector<Event> e;
                   // Two calls, each a falling pair 0.32 s apart. 680 to 545 Hz is a little less
                   // than a major third, and the lower note is the longer one. The strong reverb
                   // set below is what makes the bird far off.
                   for (double at : {1.7, 5.2}) {
                     e.push_back({&cuckoo, 680, at, 0.16, 0.35, 0.6});
                     e.push_back({&cuckoo, 545, at + 0.32, 0.26, 0.32, 0.6});
                   }
                   // The meadow's bird again, two single notes on the side away from the cuckoo.
                   e.push_back({&chirp, 3900, 3.4, 0.05, 0.35, -0.6});
                   e.push_back({&chirp, 4200, 3.5, 0.05, 0.3, -0.6});
                   return e;
                 },
                 .spot_reverb = {0.82, 0.55, 0.35}, .stereo = true, .rms_db = -26.0});

    // The ruins: a hollow wind that sings in the stones, and a bell tolling somewhere below.
    static const Instrument ruin_bed = {
        {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.6, .env = {0.0, 0.1, 1.0, 0.0}, .lp = 320,
         .hp = 70},
        {.wave = Wave::Sine, .ratio = 233, .fixed_hz = true, .gain = 0.035, .env = {0.0, 0.1, 1.0, 0.0},
         .vib_rate = 0.3, .vib_depth = 0.15, .trem_rate = 0.13, .trem_depth = 0.9},
        {.wave = Wave::Sine, .ratio = 349, .fixed_hz = true, .gain = 0.025, .env = {0.0, 0.1, 1.0, 0.0},
         .vib_rate = 0.21, .vib_depth = 0.2, .trem_rate = 0.17, .trem_depth = 0.9},
    };
    // The sine starts at 466 Hz, twice the bed's lower tone of 233, so the gusts sing in tune with
    // the stones, and then drops away to 440.
    static const Instrument ruin_gust = {
        {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.4, .env = {1.5, 0.6, 0.8, 1.8}, .lp = 500,
         .lp_end = 900, .lp_time = 1.8, .hp = 150},
        {.wave = Wave::Sine, .ratio = 466, .ratio_end = 440, .fixed_hz = true, .gain = 0.02,
         .env = {1.5, 0.5, 0.7, 1.5}, .vib_rate = 0.5, .vib_depth = 0.3},
    };
    // A fixed click and tap: the events below differ just in time, gain and pan.
    static const Instrument pebble = {
        {.wave = Wave::Noise, .ratio = 2500, .fixed_hz = true, .gain = 0.4, .env = {0.0005, 0.015, 0.0, 0.01},
         .hold = 0.003, .lp = 5000, .hp = 1200},
        {.wave = Wave::Sine, .ratio = 1900, .ratio_end = 1700, .fixed_hz = true, .gain = 0.15,
         .env = {0.0005, 0.03, 0.0, 0.01}, .hold = 0.003},
    };
    p.push_back({.name = "ambience_ruins", .dir = "music", .about = "stage 3: hollow wind in the ruins, a distant bell",
                 .loop = loop, .crossfade = xfade,
                 .build = [wind] { return wind(ruin_bed, ruin_gust, {2.0, 6.0}); },
                 .spots = [] {
                   std::vector<Event> e;
                   // The palette's bell on a low G, once in each loop and soft. It is added to the
                   // spots and not to the bed, so its long tail wraps round the seam instead of
                   // being faded by the blend.
                   e.push_back({&kBell, sfx::note_hz("G3"), 0.3, 0.5, 0.15, 0.3});
                   // Two falls of pebbles, three on the left and two on the right. In each the
                   // taps get softer and the pan drifts towards the middle, as if a stone bounced
                   // and rolled. The first entry spells out std::tuple so that the compiler knows
                   // the type of the others.
                   for (auto [at, gain, pan] : {std::tuple{3.3, 0.6, -0.5}, {3.42, 0.35, -0.45}, {3.61, 0.25, -0.4},
                                                 {6.6, 0.4, 0.6}, {6.75, 0.2, 0.55}})
                     e.push_back({&pebble, 1, at, 0.01, gain, pan});
                   return e;
                 },
                 .spot_reverb = {0.9, 0.5, 0.45}, .stereo = true, .rms_db = -26.0});

    // The mushroom grotto: damp and close, a low hum of the earth and drops falling into pools.
    static const Instrument grotto_bed = {
        {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.6, .env = {0.0, 0.1, 1.0, 0.0}, .lp = 180,
         .hp = 40},
        {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.06, .env = {0.0, 0.1, 1.0, 0.0}, .lp = 2500,
         .hp = 900, .trem_rate = 0.2, .trem_depth = 0.7},
    };
    // The tone jumps to a little over twice its pitch in 35 ms, the plop of a drop closing over in
    // a pool. It scales with the event's frequency, so high and low drops keep the same shape.
    static const Instrument drip = {
        {.wave = Wave::Sine, .ratio_end = 2.1, .sweep_time = 0.035, .gain = 0.55, .env = {0.0008, 0.06, 0.0, 0.04},
         .hold = 0.02},
        {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.12, .env = {0.0, 0.006, 0.0, 0.004},
         .hold = 0.002, .hp = 3000},
    };
    // No gusts under the earth, so the builder lays the two beds itself, a little closer in than
    // `wind` does.
    p.push_back({.name = "ambience_grotto", .dir = "music", .about = "stage 4: a damp grotto, drops falling into pools",
                 .loop = loop, .crossfade = xfade,
                 .build = [loop, xfade] {
                   return std::vector<Event>{{&grotto_bed, 1, 0.0, loop + xfade, 0.8, -0.8},
                                             {&grotto_bed, 1, 0.0, loop + xfade, 0.8, 0.8}};
                 },
                 .spots = [] {
                   std::vector<Event> e;
                   // Time, pitch, gain and pan of each drop. The pair at 3.95 and 4.3 s has the
                   // same pitch and place, one leak dripping twice; the others fall in pools of
                   // their own.
                   for (auto [at, hz, gain, pan] :
                        {std::tuple{0.5, 1150.0, 0.6, -0.4}, {1.9, 1500.0, 0.45, 0.6}, {2.6, 980.0, 0.55, 0.1},
                         {3.95, 1300.0, 0.35, -0.7}, {4.3, 1300.0, 0.3, -0.7}, {5.8, 1700.0, 0.4, 0.4},
                         {7.1, 1050.0, 0.5, -0.2}})
                     e.push_back({&drip, hz, at, 0.02, gain, pan});
                   return e;
                 },
                 .spot_reverb = {0.88, 0.35, 0.5}, .stereo = true, .rms_db = -26.0});

    // The dead wood: a thin cold wind, bare trunks creaking, crows.
    static const Instrument dead_bed = {
        {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.55, .env = {0.0, 0.1, 1.0, 0.0}, .lp = 700,
         .hp = 180},
        {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.3, .env = {0.0, 0.1, 1.0, 0.0}, .lp = 200,
         .hp = 40},
    };
    static const Instrument dead_gust = {
        {.wave = Wave::Noise, .ratio = 0, .fixed_hz = true, .gain = 0.45, .env = {1.6, 0.5, 0.9, 2.0}, .lp = 900,
         .lp_end = 2000, .lp_time = 1.8, .hp = 400},
        {.wave = Wave::Sine, .ratio = 740, .ratio_end = 860, .fixed_hz = true, .gain = 0.01,
         .env = {1.6, 0.5, 0.8, 1.6}, .vib_rate = 0.9, .vib_depth = 0.5},
    };
    // Wood under strain: a slow pulse train bending in pitch, grainy with a fast wobble.
    static const Instrument creak = {
        {.wave = Wave::Saw, .ratio_end = 1.4, .gain = 0.5, .env = {0.12, 0.3, 0.7, 0.2}, .lp = 1200, .hp = 180,
         .trem_rate = 23, .trem_depth = 0.8},
        {.wave = Wave::Square, .ratio = 3.0, .ratio_end = 4.1, .gain = 0.12, .env = {0.12, 0.3, 0.6, 0.2},
         .lp = 2400, .hp = 600, .duty = 0.15, .trem_rate = 31, .trem_depth = 0.6},
    };
    // Growl and hiss in one: a saw that follows the event's pitch and drops by 18 percent, and
    // noise that stays where it is.
    static const Instrument caw = {
        {.wave = Wave::Saw, .ratio_end = 0.82, .gain = 0.45, .env = {0.015, 0.08, 0.7, 0.08}, .lp = 2000, .hp = 500,
         .vib_rate = 30, .vib_depth = 0.5},
        {.wave = Wave::Noise, .ratio = 1400, .fixed_hz = true, .gain = 0.25, .env = {0.015, 0.08, 0.6, 0.08},
         .lp = 2600, .hp = 700},
    };
    p.push_back({.name = "ambience_deadwood", .dir = "music", .about = "stage 5: cold wind in a dead wood, creaks, crows",
                 .loop = loop, .crossfade = xfade,
                 .build = [wind] { return wind(dead_bed, dead_gust, {0.8, 4.6}); },
                 .spots = [] {
                   std::vector<Event> e;
                   // The second argument is the pitch in Hz, low enough for the saw to be heard as
                   // single pulses more than as a tone. Gains above 1 are no trouble here, as the
                   // finished mix is normalised.
                   e.push_back({&creak, 55, 1.2, 0.9, 1.6, -0.5});
                   e.push_back({&creak, 48, 5.9, 1.1, 1.3, 0.4});
                   // Three caws 0.35 s apart from one crow on the right, and later a single one
                   // from the left in answer.
                   for (auto [at, pan] : {std::pair{3.2, 0.7}, {3.55, 0.7}, {3.9, 0.7}, {7.2, -0.6}})
                     e.push_back({&caw, 560, at, 0.2, 1.2, pan});
                   return e;
                 },
                 .spot_reverb = {0.8, 0.5, 0.3}, .stereo = true, .rms_db = -26.0});
  }
}

// Everything sfx_synth renders, in the order --list shows it.
std::vector<Piece> catalogue() {
  // Filling the list makes no sound and no events; it stores names, settings and builders. Pieces
  // can be added to any of these functions and need no other registration.
  std::vector<Piece> p;
  add_moves(p);
  add_events(p);
  add_voices(p);
  add_music(p);
  add_ambience(p);
  return p;
}

// ------------------------------------------------------------------ main
// Seeds come from the name (not std::hash, which differs between standard
// libraries) so each sound keeps its own noise wherever it is rendered.
std::uint32_t fnv1a(std::string_view text) {
  std::uint32_t h = 2166136261u;
  // Unsigned arithmetic wraps at 32 bits by definition, and the cast makes a char above 127 hash
  // the same where plain char is signed and where it is not. Together they give one seed per name
  // on each platform.
  for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

int usage(std::FILE* to) {
  std::fputs(
      "sfx_synth: renders the game's sound effects and music to 16-bit WAV.\n"
      "\n"
      "usage: sfx_synth --out DIR [--only NAME]...   render into DIR/sounds and DIR/music\n"
      "       sfx_synth --list                       list what can be rendered\n"
      "       sfx_synth --help                       this text\n"
      "\n"
      "DIR is normally the repo's assets folder. Output is deterministic: running it\n"
      "again gives byte-identical files. Everything is 44100 Hz, the mixer's rate.\n"
      "Effects are mono, peaking at -9 dBFS; music is stereo at about -14 dBFS RMS\n"
      "and loops seamlessly.\n",
      to);
  // The stream tells why the text is shown: asked for, it goes to stdout and the exit code is 0;
  // as the answer to a wrong command line it goes to stderr with 2.
  return to == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  std::vector<std::string> only;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Help wins at once, whatever follows it. The other options are gathered first, so a wrong
    // argument after --list still ends in the usage text.
    if (a == "--help" || a == "-h") return usage(stdout);
    // An option that needs a value and stands last fails its `i + 1 < argc` test and falls through
    // to the usage error. The ++i steps over the value so that it is not read as an option. A
    // second --out replaces the first, while each --only adds a name.
    if (a == "--list") list = true;
    else if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--only" && i + 1 < argc) only.emplace_back(argv[++i]);
    else return usage(stderr);
  }
  const std::vector<Piece> pieces = catalogue();
  // Comes before the check for --out, since listing writes nothing and needs no folder.
  if (list) {
    for (const Piece& p : pieces) std::printf("%-14s %-7s %s\n", p.name.c_str(), p.dir.c_str(), p.about.c_str());
    return 0;
  }
  if (out.empty()) return usage(stderr);
  // All names are checked before anything is rendered, so a misspelt one stops the run with code 2
  // and no files are written.
  for (const std::string& name : only) {
    if (std::none_of(pieces.begin(), pieces.end(), [&](const Piece& p) { return p.name == name; })) {
      std::fprintf(stderr, "unknown sound '%s' (see --list)\n", name.c_str());
      return 2;
    }
  }

  int failures = 0;
  std::printf("%-28s %8s %10s %10s\n", "file", "seconds", "peak dBFS", "RMS dBFS");
  for (const Piece& p : pieces) {
    // No --only means everything. The pieces are gone through in catalogue order, so the order of
    // the names does not matter, and one given twice is rendered once.
    if (!only.empty() && std::find(only.begin(), only.end(), p.name) == only.end()) continue;
    const std::vector<Event> events = p.build();
    // Three kinds of piece part ways here: music loops wrap round, ambiences (a loop with a
    // crossfade) are blended, and effects simply end. `looped` is true for the first kind alone.
    const bool looped = p.loop > 0 && p.crossfade <= 0;
    // A wrapped loop is rendered at its exact length with no tail, and the same flag goes to the
    // echo, the reverb and the DC filter, so that what rings past the end comes back at the start.
    // The other two kinds pass no length but 2.5 s for the tail.
    sfx::Buffer b =
        sfx::render(events, p.rate, looped ? p.loop : 0.0, fnv1a(p.name), looped ? 0.0 : 2.5, p.stereo);
    sfx::apply_delay(b, p.delay, looped);
    sfx::apply_reverb(b, p.reverb, looped);
    sfx::remove_dc(b, looped);
    // At 44100 Hz the ambiences have loop = 352800 samples and a blend of 88200.
    if (p.crossfade > 0) {
      const auto loop = static_cast<std::size_t>(std::llround(p.loop * p.rate));
      // Makes the buffer exactly loop + crossfade long: a longer tail is cut off, a shorter render
      // is filled up with silence. The blend needs that many samples, and both channels must
      // agree.
      b.s.resize(loop + static_cast<std::size_t>(p.crossfade * p.rate), 0.0f);
      if (b.stereo()) b.r.resize(b.s.size(), 0.0f);
      sfx::crossfade_loop(b, loop);
    } else if (!looped) {
      // Brings the last 20 ms down to silence, so an effect whose tail is cut does not end in a
      // click. A loop must not get this: it would leave a dip at each turn.
      sfx::fade_out(b, 0.02);
    }
    if (p.spots) {
      // The dots are rendered as a wrapped loop of the plain loop length even though their bed was
      // blended, so both fit sample on sample. The suffix gives them a seed other than the bed's.
      sfx::Buffer dots = sfx::render(p.spots(), p.rate, p.loop, fnv1a(p.name + "/spots"), 0.0, p.stereo);
      sfx::apply_reverb(dots, p.spot_reverb, true);
      sfx::remove_dc(dots, true);
      // Mixed after the blend, so no bird or drop is faded at the seam. Both sizes are tested,
      // which also leaves the right channel alone if either buffer has none.
      for (std::size_t i = 0; i < b.s.size() && i < dots.s.size(); ++i) b.s[i] += dots.s[i];
      for (std::size_t i = 0; i < b.r.size() && i < dots.r.size(); ++i) b.r[i] += dots.r[i];
    }
    // Comes last, on the finished mix: the level then holds for bed and spots together, and their
    // balance, set by the gains, is kept.
    sfx::normalise(b, p.peak_db, p.rms_db, p.ceiling_db);
    const std::filesystem::path dir = std::filesystem::path(out) / p.dir;
    // Makes the missing parent folders too, and does nothing if the folder is already there.
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / (p.name + ".wav");
    // A file that cannot be written is reported and counted, and the rest are still rendered; the
    // exit code tells of it at the end.
    if (!sfx::write_wav(file.string(), b)) {
      std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
      ++failures;
      continue;
    }
    // Measured on the normalised buffer, so the table shows the levels as they were handed to the
    // file and can be compared with `peak_db` and `rms_db`.
    const sfx::Levels l = sfx::measure(b);
    std::printf("%-28s %8.2f %10.1f %10.1f\n", (p.dir + "/" + p.name + ".wav").c_str(),
                static_cast<double>(b.s.size()) / p.rate, l.peak_db, l.rms_db);
  }
  // 1 if some file could not be written, which sets it apart from the 2 of a wrong command line.
  return failures ? 1 : 0;
}
