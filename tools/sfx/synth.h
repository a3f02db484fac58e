// Small deterministic synthesiser: oscillators, ADSR, sweeps, one-pole filters,
// delay and a Schroeder reverb, rendered into float buffers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sfx {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Env {
  double attack = 0.005;   // seconds to full level
  double decay = 0.1;      // seconds from full level to sustain
  double sustain = 0.7;    // level held while the note is down
  double release = 0.1;    // seconds to silence after the note ends
};

// One oscillator of an instrument. Frequencies are ratios of the note's pitch
// unless `fixed_hz` is set, in which case they are absolute Hz.
struct Layer {
  Wave wave = Wave::Sine;
  double ratio = 1.0;         // start frequency (ratio or Hz)
  double ratio_end = 0.0;     // end frequency of an exponential sweep; 0 = no sweep
  double sweep_time = 0.0;    // seconds for the sweep; 0 = whole sounding length
  bool fixed_hz = false;
  double gain = 1.0;
  Env env;
  double hold = -1.0;         // if >= 0, the layer is held this long whatever the note length
  double delay = 0.0;         // start offset inside the note, seconds
  double lp = 0.0;            // one-pole low-pass cutoff Hz (0 = off)
  double lp_end = 0.0;        // cutoff at the end of the filter sweep (0 = same as lp)
  double lp_time = 0.0;       // seconds for the filter sweep; 0 = whole sounding length
  double hp = 0.0;            // one-pole high-pass cutoff Hz (0 = off)
  double duty = 0.5;          // square pulse width
  double detune_cents = 0.0;
  double vib_rate = 0.0;      // Hz
  double vib_depth = 0.0;     // semitones
  double trem_rate = 0.0;     // Hz amplitude wobble
  double trem_depth = 0.0;    // 0..1
  // Noise only: 0 = white; otherwise sample-and-hold at the layer frequency,
  // which gives pitched, gritty noise.
};

using Instrument = std::vector<Layer>;

struct Event {
  const Instrument* inst = nullptr;
  double freq = 440.0;   // note pitch Hz (ignored by fixed_hz layers)
  double start = 0.0;    // seconds
  double length = 0.1;   // seconds the note is held
  double gain = 1.0;
  double pan = 0.0;      // -1 left .. 1 right; only stereo renders use it
};

struct Delay {
  double time = 0.0;      // seconds; 0 = off
  double feedback = 0.3;
  double mix = 0.3;
};

struct Reverb {
  double size = 0.0;      // 0 = off; ~0.5 small room, ~0.85 hall
  double damp = 0.4;      // high-frequency damping in the tails
  double mix = 0.2;
};

struct Buffer {
  int rate = 44100;
  std::vector<float> s;  // mono, or the left channel
  std::vector<float> r;  // the right channel of a stereo buffer; empty for mono
  bool stereo() const { return !r.empty(); }
};

// Renders events into a buffer. With `loop_seconds` > 0 the buffer is exactly
// that long and anything that rings past the end wraps round to the start, so
// the file loops without a click or a cut-off tail. A stereo render places each
// event by its pan (equal power).
Buffer render(const std::vector<Event>& events, int rate, double loop_seconds, std::uint32_t seed,
              double tail_seconds = 0.5, bool stereo = false);

void apply_delay(Buffer& b, const Delay& d, bool looped);
void apply_reverb(Buffer& b, const Reverb& r, bool looped);
void fade_out(Buffer& b, double seconds);

// Gentle 12 Hz high-pass: sample-and-hold noise and pulses leave an offset
// that would waste headroom.
void remove_dc(Buffer& b, bool looped);

// Blends the part after `loop_samples` into the start and truncates, for noise
// beds that have no notes to wrap.
void crossfade_loop(Buffer& b, std::size_t loop_samples);

struct Levels {
  double peak_db = -120.0;
  double rms_db = -120.0;
};
Levels measure(const std::vector<float>& s);
Levels measure(const Buffer& b);  // over every channel

// Scales to the peak target, or to the RMS target if given, never letting the
// peak pass `peak_ceiling_db` (a gentle soft clip takes over above the knee).
void normalise(Buffer& b, double peak_db, double rms_db, double peak_ceiling_db);

bool write_wav(const std::string& path, const Buffer& b);

double note_hz(std::string_view name);  // "A4", "F#3", "Bb2"

}  // namespace sfx
