/*
 * Turns a list of timed notes into float samples and then into a 16-bit WAV. render sums the
 * layers of the events into one buffer; the effect, fade, loop and level functions rewrite that
 * buffer in place, and write_wav saves it. Delay and reverb keep the buffer's length, so their
 * tails ring in the silence render appends, or wrap round in a loop, and trimming with fade_out
 * belongs after them. Both channels of a stereo buffer must stay equally long, because several
 * steps index one by the other's size. Noise is seeded per layer, so equal input gives equal
 * noise.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

namespace sfx {
namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

// xorshift32: tiny, fast and the same on every machine, so files are reproducible.
struct Rng {
  std::uint32_t x;
  // A zero state would stay zero through every shift and xor, so seed 0 is swapped for a fixed
  // nonzero value.
  explicit Rng(std::uint32_t seed) : x(seed ? seed : 0x9e3779b9u) {}
  float next() {  // -1..1
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return static_cast<float>(static_cast<double>(x) / 2147483648.0 - 1.0);
  }
};

// Scrambles two numbers into one seed so that neighbouring layers get unrelated noise streams.
// Changing a constant changes the noise in every rendered file.
std::uint32_t mix_seed(std::uint32_t a, std::uint32_t b) {
  std::uint32_t h = a * 0x85ebca6bu ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  return h;
}

// PolyBLEP removes most of the aliasing of the naive saw and square.
double blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Level at time t for a note released at held. Decay is exponential and has about 0.7% of its
// distance left after e.decay seconds, since exp(-5) is 0.0067.
double env_level(const Env& e, double t, double held) {
  auto shape = [&](double u) {
    if (u < e.attack) return e.attack > 0 ? u / e.attack : 1.0;
    const double d = std::max(e.decay, 1e-4);
    return e.sustain + (1.0 - e.sustain) * std::exp(-5.0 * (u - e.attack) / d);
  };
  if (t < held) return shape(t);
  const double r = std::max(e.release, 1e-4);
  const double x = (t - held) / r;
  if (x >= 1.0) return 0.0;
  // Release starts from whatever level the note had reached, so letting go during the attack makes
  // no jump: attack 0.1 and held 0.05 release from 0.5. Halfway through the release, a quarter of
  // that level is left.
  return shape(held) * (1.0 - x) * (1.0 - x);
}

double one_pole_coef(double hz, int rate) {
  // The clamp keeps the coefficient between 0 and 1, about 0.94 at most, so the filters stay
  // stable whatever cutoff is asked for.
  hz = std::clamp(hz, 1.0, rate * 0.45);
  return 1.0 - std::exp(-kTau * hz / rate);
}

// Writes the layer into `out` at `gain_l` and, for stereo, into `right` at `gain_r`.
void render_layer(const Layer& L, const Event& ev, int rate, std::uint32_t seed, std::vector<float>& out,
                  std::vector<float>* right, double gain_l, double gain_r, bool looped) {
  const double held = L.hold >= 0 ? L.hold : ev.length;
  // The release is added to the held time, so the layer is rendered until its envelope reaches
  // zero.
  const double total = held + L.env.release;
  const auto n = static_cast<std::size_t>(total * rate);
  const auto start = static_cast<std::int64_t>(std::llround((ev.start + L.delay) * rate));
  const double base = L.fixed_hz ? 1.0 : ev.freq;
  const double f0 = L.ratio * base * std::pow(2.0, L.detune_cents / 1200.0);
  const double f1 = L.ratio_end > 0 ? L.ratio_end * base * std::pow(2.0, L.detune_cents / 1200.0) : f0;
  const double sweep_t = L.sweep_time > 0 ? L.sweep_time : total;
  const double lp0 = L.lp, lp1 = L.lp_end > 0 ? L.lp_end : L.lp;
  const double lp_t = L.lp_time > 0 ? L.lp_time : total;
  Rng rng(seed);
  double phase = 0.0, lp_a = 0.0, lp_b = 0.0, hp_s = 0.0;
  float held_noise = rng.next();
  const double hp_k = L.hp > 0 ? one_pole_coef(L.hp, rate) : 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    double f = f0;
    // Moves by equal ratios rather than equal steps: halfway from 800 to 200 Hz it is at 400, not
    // 500. The min holds the end frequency once the sweep is over.
    if (f1 != f0) f = f0 * std::pow(f1 / f0, std::min(t / sweep_t, 1.0));
    if (L.vib_depth > 0) f *= std::pow(2.0, L.vib_depth * std::sin(kTau * L.vib_rate * t) / 12.0);
    // Capped at half a cycle per sample, which blep relies on and which lets the single
    // subtraction below bring phase back under 1.
    const double dt = std::min(f / rate, 0.5);
    double x = 0.0;
    switch (L.wave) {
      case Wave::Sine: x = std::sin(kTau * phase); break;
      case Wave::Triangle: x = 1.0 - 4.0 * std::abs(phase - 0.5); break;
      case Wave::Saw: x = 2.0 * phase - 1.0 - blep(phase, dt); break;
      case Wave::Square: {
        x = phase < L.duty ? 1.0 : -1.0;
        x += blep(phase, dt);
        // Shifts the phase so the falling edge at duty lands on 0, where blep expects an edge. The
        // sign is opposite to the rising edge's.
        x -= blep(std::fmod(phase + 1.0 - L.duty, 1.0), dt);
        // With duty 0.25 the mean is -0.5, so the levels become 1.5 and -0.5, which average to
        // zero over a cycle.
        x -= 2.0 * L.duty - 1.0;  // a narrow pulse is lopsided; centre it so it carries no DC
        break;
      }
      case Wave::Noise: x = f > 0 ? held_noise : rng.next(); break;
    }
    // Phase is accumulated rather than computed from t, so sweeps and vibrato change the pitch
    // without a jump in the waveform.
    phase += dt;
    if (phase >= 1.0) {
      phase -= 1.0;
      if (L.wave == Wave::Noise) held_noise = rng.next();
    }
    if (lp0 > 0) {
      const double c = lp1 != lp0 ? lp0 * std::pow(lp1 / lp0, std::min(t / lp_t, 1.0)) : lp0;
      const double k = one_pole_coef(c, rate);
      lp_a += k * (x - lp_a);  // two poles in series for a 12 dB/octave slope
      lp_b += k * (lp_a - lp_b);
      x = lp_b;
    }
    if (hp_k > 0) {
      // hp_s follows the slow part of the signal; subtracting it leaves the highs.
      hp_s += hp_k * (x - hp_s);
      x -= hp_s;
    }
    double amp = env_level(L.env, t, held) * L.gain * ev.gain;
    // The factor swings between 1 - trem_depth and 1, so tremolo only lowers the level.
    if (L.trem_depth > 0) amp *= 1.0 - L.trem_depth * (0.5 + 0.5 * std::sin(kTau * L.trem_rate * t));
    const std::int64_t at = start + static_cast<std::int64_t>(i);
    std::size_t to = 0;
    if (looped) {
      const auto len = static_cast<std::int64_t>(out.size());
      // The remainder of a negative number is negative in C++, hence the second step: at -3 with
      // len 100 gives 97.
      to = static_cast<std::size_t>(((at % len) + len) % len);
    } else if (at >= 0) {
      to = static_cast<std::size_t>(at);
      // A one-shot buffer grows as layers need it, and both channels grow together to keep their
      // lengths equal.
      if (to >= out.size()) {
        out.resize(to + 1, 0.0f);
        if (right) right->resize(to + 1, 0.0f);
      }
    } else {
      continue;
    }
    out[to] += static_cast<float>(x * amp * gain_l);
    if (right) (*right)[to] += static_cast<float>(x * amp * gain_r);
  }
}

// Runs a stateful effect over a looped buffer twice and keeps the second pass,
// so the effect's memory at the start is what the end of the loop left in it.
template <class Fn>
void run_effect(std::vector<float>& s, bool looped, Fn&& fn) {
  // fn carries its state by reference, so it must be declared outside the lambda to survive from
  // the first pass to the second, and be called in sample order.
  const std::vector<float> dry = s;
  if (looped) {
    for (std::size_t i = 0; i < dry.size(); ++i) (void)fn(dry[i]);
  }
  for (std::size_t i = 0; i < dry.size(); ++i) s[i] = fn(dry[i]);
}

// Every channel of the buffer, with its index (0 left or mono, 1 right).
template <class Fn>
void each_channel(Buffer& b, Fn&& fn) {
  fn(b.s, 0);
  if (b.stereo()) fn(b.r, 1);
}

}  // namespace

Buffer render(const std::vector<Event>& events, int rate, double loop_seconds, std::uint32_t seed, double tail_seconds,
              bool stereo) {
  Buffer b;
  b.rate = rate;
  const bool looped = loop_seconds > 0;
  const std::size_t length = looped ? static_cast<std::size_t>(std::llround(loop_seconds * rate)) : 0;
  b.s.assign(length, 0.0f);
  if (stereo) b.r.assign(length, 0.0f);
  std::uint32_t idx = 0;
  for (const Event& ev : events) {
    const double angle = (std::clamp(ev.pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4;
    // Pan maps to an angle from 0 to a quarter turn, so the squared gains add up to 1; centre
    // gives 0.707 on both sides. In mono gr goes unused.
    const double gl = stereo ? std::cos(angle) : 1.0, gr = std::sin(angle);
    // Seeds depend on the position of event and layer: event 2, layer 3 uses 2 * 131 + 3 = 265.
    // Reordering events therefore changes their noise.
    std::uint32_t li = 0;
    for (const Layer& L : *ev.inst)
      render_layer(L, ev, rate, mix_seed(seed, idx * 131u + li++), b.s, stereo ? &b.r : nullptr, gl, gr, looped);
    ++idx;
  }
  if (!looped) {
    each_channel(b, [&](std::vector<float>& s, int) {
      s.resize(s.size() + static_cast<std::size_t>(tail_seconds * rate), 0.0f);
    });
  }
  return b;
}

void apply_delay(Buffer& b, const Delay& d, bool looped) {
  if (d.time <= 0) return;
  each_channel(b, [&](std::vector<float>& s, int) {
    // At least one sample long, so the modulo below has a nonzero divisor. Each channel gets its
    // own line and starts from silence.
    std::vector<float> line(std::max<std::size_t>(1, static_cast<std::size_t>(d.time * b.rate)), 0.0f);
    std::size_t pos = 0;
    float tone = 0.0f;
    run_effect(s, looped, [&](float x) {
      const float y = line[pos];
      // darken each repeat slightly so echoes sit behind the dry sound
      tone += 0.5f * (y - tone);
      // The slot is read before it is overwritten, so y is what went in one full line ago.
      // Feedback must stay below 1 in magnitude for the echoes to die away.
      line[pos] = static_cast<float>(x + d.feedback * tone);
      pos = (pos + 1) % line.size();
      return static_cast<float>(x + d.mix * y);
    });
  });
}

void apply_reverb(Buffer& b, const Reverb& r, bool looped) {
  if (r.size <= 0) return;
  // The lengths below are samples at 44.1 kHz; scaling keeps the delay times the same at other
  // rates, so 1116 becomes 558 at 22050 Hz.
  const double scale = b.rate / 44100.0;
  struct Comb {
    std::vector<float> buf;
    std::size_t pos = 0;
    float lp = 0.0f;
  };
  struct Allpass {
    std::vector<float> buf;
    std::size_t pos = 0;
  };
  const int comb_len[] = {1116, 1188, 1277, 1356, 1422, 1491};
  const int ap_len[] = {556, 441, 341};
  each_channel(b, [&](std::vector<float>& s, int channel) {
    // the right channel's tanks are a little longer, so the two tails differ and the room is wide
    const int spread = channel * 23;
    std::vector<Comb> combs;
    for (int l : comb_len) combs.push_back({std::vector<float>(static_cast<std::size_t>((l + spread) * scale), 0.0f)});
    std::vector<Allpass> aps;
    for (int l : ap_len) aps.push_back({std::vector<float>(static_cast<std::size_t>((l + spread) * scale), 0.0f)});
    const auto fb = static_cast<float>(r.size);
    const auto damp = static_cast<float>(r.damp);
    run_effect(s, looped, [&](float x) {
      float wet = 0.0f;
      // The combs run in parallel on the same input and are summed. Their differing lengths keep
      // the repeats from piling up together, and r.size, as the feedback gain, sets how slowly
      // they decay.
      for (Comb& c : combs) {
        const float y = c.buf[c.pos];
        c.lp = y * (1.0f - damp) + c.lp * damp;
        c.buf[c.pos] = x * 0.15f + c.lp * fb;
        c.pos = (c.pos + 1) % c.buf.size();
        wet += y;
      }
      // These run in series, each taking the previous one's output through wet, and smear the
      // combs' separate echoes into a denser tail.
      for (Allpass& a : aps) {
        const float y = a.buf[a.pos];
        a.buf[a.pos] = wet + y * 0.5f;
        a.pos = (a.pos + 1) % a.buf.size();
        wet = y - wet;
      }
      return static_cast<float>(x + r.mix * wet);
    });
  });
}

void remove_dc(Buffer& b, bool looped) {
  const double k = one_pole_coef(12.0, b.rate);
  each_channel(b, [&](std::vector<float>& s, int) {
    double lp = 0.0;
    run_effect(s, looped, [&](float x) {
      // lp settles on the slow average of the signal, and what is left after subtracting it is
      // centred on zero.
      lp += k * (x - lp);
      return static_cast<float>(x - lp);
    });
  });
}

void fade_out(Buffer& b, double seconds) {
  // drop trailing near-silence first, then a short fade so nothing clicks
  std::size_t end = b.s.size();
  // 3e-5 lies just under one 16-bit step (1/32767). Both channels must be quiet, so they are cut
  // at the same sample.
  auto quiet = [&](std::size_t i) { return std::abs(b.s[i]) < 3e-5f && (!b.stereo() || std::abs(b.r[i]) < 3e-5f); };
  while (end > 0 && quiet(end - 1)) --end;
  each_channel(b, [&](std::vector<float>& s, int) {
    s.resize(end);
    const auto n = std::min(s.size(), static_cast<std::size_t>(seconds * b.rate));
    for (std::size_t i = 0; i < n; ++i) {
      const double g = static_cast<double>(i) / static_cast<double>(n);
      // i counts back from the end: the last sample is multiplied by 0, and one halfway into the
      // fade by 0.25.
      s[s.size() - 1 - i] *= static_cast<float>(g * g);
    }
  });
}

void crossfade_loop(Buffer& b, std::size_t loop) {
  if (b.s.size() <= loop) return;
  each_channel(b, [&](std::vector<float>& s, int) {
    const std::size_t x = s.size() - loop;
    for (std::size_t i = 0; i < x && i < loop; ++i) {
      const double w = static_cast<double>(i) / static_cast<double>(x);  // 0 -> 1 over the overlap
      // equal-power blend: noise stays at the same loudness through the seam
      const double a = std::sin(w * std::numbers::pi / 2), c = std::cos(w * std::numbers::pi / 2);
      // At i = 0 this is exactly s[loop], the sample that followed s[loop - 1], so the jump from
      // the loop's end to its start continues the original sound.
      s[i] = static_cast<float>(s[i] * a + s[loop + i] * c);
    }
    s.resize(loop);
  });
}

Levels measure(const std::vector<float>& s) {
  double peak = 0.0, sum = 0.0;
  for (float v : s) {
    peak = std::max(peak, static_cast<double>(std::abs(v)));
    sum += static_cast<double>(v) * v;
  }
  Levels l;
  if (peak > 0) l.peak_db = 20.0 * std::log10(peak);
  // Ten times the log of the mean square equals twenty times the log of its root. Silence or an
  // empty buffer skips both logs and keeps the -120 defaults.
  if (!s.empty() && sum > 0) l.rms_db = 10.0 * std::log10(sum / static_cast<double>(s.size()));
  return l;
}

Levels measure(const Buffer& b) {
  if (!b.stereo()) return measure(b.s);
  // Joining the channels gives one peak and one RMS for both, so normalise applies a single gain
  // and keeps the stereo balance.
  std::vector<float> both = b.s;
  both.insert(both.end(), b.r.begin(), b.r.end());
  return measure(both);
}

void normalise(Buffer& b, double peak_db, double rms_db, double ceiling_db) {
  const Levels now = measure(b);
  // Silence measures -120, and scaling it would call for a huge, meaningless gain.
  if (now.peak_db <= -119.0) return;
  // A negative rms_db selects loudness matching; zero or above falls back to the peak target. From
  // -20 to -14 dB, want is 6 and g about 2.
  const double want = rms_db < 0 ? rms_db - now.rms_db : peak_db - now.peak_db;
  const double g = std::pow(10.0, want / 20.0);
  const double c = std::pow(10.0, ceiling_db / 20.0);
  // effects are scaled to their peak exactly; only loudness-matched music can
  // overshoot, and its rare peaks are rounded off rather than clipped
  const double knee = rms_db < 0 ? c * 0.7 : 2.0;
  each_channel(b, [&](std::vector<float>& s, int) {
    for (float& v : s) {
      double y = v * g;
      const double a = std::abs(y);
      // Bends everything above the knee towards c without passing it: with c = 1 and knee 0.7, an
      // input of 1.0 comes out near 0.93.
      if (a > knee) y = std::copysign(knee + (c - knee) * std::tanh((a - knee) / (c - knee)), y);
      v = static_cast<float>(y);
    }
  });
}

bool write_wav(const std::string& path, const Buffer& b) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // Bytes are written lowest first by hand, as WAV requires, so the host's byte order doesn't
  // matter.
  auto u32 = [&](std::uint32_t v) {
    const unsigned char c[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(c, 1, 4, f);
  };
  auto u16 = [&](std::uint16_t v) {
    const unsigned char c[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(c, 1, 2, f);
  };
  const std::uint16_t channels = b.stereo() ? 2 : 1;
  const auto data = static_cast<std::uint32_t>(b.s.size() * 2 * channels);
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size leaves out its own first 8 bytes: 44 bytes of header minus 8, plus the samples.
  u32(36 + data);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // PCM
  u16(channels);
  u32(static_cast<std::uint32_t>(b.rate));
  u32(static_cast<std::uint32_t>(b.rate * 2 * channels));
  u16(static_cast<std::uint16_t>(2 * channels));
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(data);
  auto sample = [&](float v) {
    // Clamping comes before the conversion, since a value past 1.0 would wrap to the opposite sign
    // in 16 bits.
    const long q = std::lround(std::clamp(static_cast<double>(v), -1.0, 1.0) * 32767.0);
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
  };
  for (std::size_t i = 0; i < b.s.size(); ++i) {
    sample(b.s[i]);
    if (b.stereo()) sample(b.r[i]);
  }
  return std::fclose(f) == 0;
}

double note_hz(std::string_view name) {
  // Semitones above C, because octave numbers change at C, not at A.
  static constexpr int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw std::invalid_argument(std::string(name));
  int semi = kSemis[name[0] - 'A'];
  std::size_t i = 1;
  if (name[i] == '#') {
    ++semi;
    ++i;
  } else if (name[i] == 'b') {
    --semi;
    ++i;
  }
  if (i >= name.size()) throw std::invalid_argument(std::string(name));
  const int octave = std::stoi(std::string(name.substr(i)));
  // A4 gives 5 * 12 + 9 = 69, the 440 Hz reference; Bb2 gives 3 * 12 + 10 = 46, about 116.5 Hz.
  // Cb4 comes to 59, the same as B3.
  const int midi = (octave + 1) * 12 + semi;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

}  // namespace sfx
