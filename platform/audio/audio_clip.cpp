#include "platform/audio/audio_clip.h"

#include "platform/log/log.h"
#include "platform/settings/atomic_file.h"

#include <SDL2/SDL_mixer.h>

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace hk {

namespace {

// Zeroes for silent clips: address space only. Read, untouched pages all map the kernel's one
// page of zeroes, so a silent track costs no memory however long it is.
constexpr size_t kSilenceBytes = size_t{1} << 30;

const Uint8* Silence() {
    static void* const zeroes =
        mmap(nullptr, kSilenceBytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return zeroes == MAP_FAILED ? nullptr : static_cast<const Uint8*>(zeroes);
}

// `seconds` of silence in the mixer's format, or null when it cannot be had.
Mix_Chunk* SilentChunk(float seconds) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    const Uint8* zeroes = Silence();
    if (!zeroes || Mix_QuerySpec(&frequency, &format, &channels) == 0) return nullptr;
    const auto frames = static_cast<size_t>(std::lround(static_cast<double>(seconds) * frequency));
    const size_t bytes = frames * static_cast<size_t>(channels) * (SDL_AUDIO_BITSIZE(format) / 8);
    if (bytes == 0 || bytes > kSilenceBytes) return nullptr;
    // The mixer only reads a chunk's data, and leaves data it did not allocate to its owner.
    return Mix_QuickLoad_RAW(const_cast<Uint8*>(zeroes), static_cast<Uint32>(bytes));
}

}  // namespace


SDL_RWops* OpenAudioFile(const std::string& path, std::string& why) {
    std::FILE* f = OpenRegularFile(path, why, size_t{512} << 20);
    if (!f) return nullptr;
    SDL_RWops* rw = SDL_RWFromFP(f, SDL_TRUE);
    if (!rw) {
        why = SDL_GetError();
        std::fclose(f);
    }
    return rw;
}

AudioClip::AudioClip(std::string path, Mix_Chunk* chunk, float length)
    : _path(std::move(path)), _chunk(chunk), _length(length) {}

Mix_Chunk* AudioClip::chunk() const {
    if (_chunk || _failed) return _chunk;
    if (_silent && (_chunk = SilentChunk(_length))) return _chunk;
    // We close the file ourselves: SDL_mixer 2.6 leaks it on some unrecognised data.
    std::string why;
    SDL_RWops* file = OpenAudioFile(_path, why);
    _chunk = file ? Mix_LoadWAV_RW(file, 0) : nullptr;
    if (file) SDL_RWclose(file);
    if (!_chunk) {
        _failed = true;
        Log::Error("Cannot decode audio clip '{}': {}", _path, file ? Mix_GetError() : why.c_str());
    }
    return _chunk;
}

Mix_Chunk* AudioClip::Variant(float pitch) const {
    // A twentieth of a cent: finer than anyone hears, coarse enough that a few steps share.
    const int step = static_cast<int>(std::lround(1200.0 * 20.0 * std::log2(std::max(pitch, 1e-3f))));
    if (step == 0 || _silent) return chunk();  // silence at any pitch is the same silence
    // The last used go to the back; the one asked for again joins them there.
    for (auto it = _variants.begin(); it != _variants.end(); ++it)
        if (it->first == step) {
            std::rotate(it, it + 1, _variants.end());
            return _variants.back().second;
        }
    const Mix_Chunk* source = chunk();
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!source || !Mix_QuerySpec(&frequency, &format, &channels) || format != AUDIO_F32SYS) return nullptr;
    // Heard at the mixer's rate, samples taken as if made at a higher one play faster and higher.
    const int from = static_cast<int>(std::lround(frequency * std::exp2(step / 24000.0)));
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(channels), from, AUDIO_F32SYS,
                                                 static_cast<Uint8>(channels), frequency);
    if (!stream) return nullptr;
    Mix_Chunk* out = nullptr;
    // The resampler holds back the last few milliseconds: silence after the clip pushes them
    // out, and the copy is cut to the clip's own length at the new pitch.
    const int frameBytes = channels * static_cast<int>(sizeof(float));
    const std::vector<char> silence(static_cast<size_t>(4096 * frameBytes), 0);
    const double frames = static_cast<double>(source->alen / static_cast<Uint32>(frameBytes)) * frequency / from;
    const int wanted = static_cast<int>(std::lround(frames)) * frameBytes;
    if (SDL_AudioStreamPut(stream, source->abuf, static_cast<int>(source->alen)) == 0 &&
        SDL_AudioStreamPut(stream, silence.data(), static_cast<int>(silence.size())) == 0 && SDL_AudioStreamFlush(stream) == 0) {
        const int bytes = std::min(SDL_AudioStreamAvailable(stream), wanted);
        auto* samples = static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(std::max(bytes, 1))));
        out = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
        if (samples && out && SDL_AudioStreamGet(stream, samples, bytes) == bytes) {
            // Owned like a loaded chunk, so Mix_FreeChunk frees both.
            out->allocated = 1;
            out->abuf = samples;
            out->alen = static_cast<Uint32>(bytes);
            out->volume = MIX_MAX_VOLUME;
            _variants.emplace_back(step, out);
            ForgetOldVariants();
        } else {
            SDL_free(samples);
            SDL_free(out);
            out = nullptr;
        }
    }
    SDL_FreeAudioStream(stream);
    if (!out) Log::Warning("Cannot change the pitch of '{}': {}", _path, SDL_GetError());
    return out;
}

void AudioClip::ForgetOldVariants() const {
    // A few pitches are kept, each a copy of the clip; older ones go once nothing plays them.
    const int channels = Mix_AllocateChannels(-1);
    auto playing = [&](const Mix_Chunk* chunk) {
        for (int c = 0; c < channels; ++c)
            if (Mix_Playing(c) && Mix_GetChunk(c) == chunk) return true;
        return false;
    };
    for (auto it = _variants.begin(); _variants.size() > kKeptVariants && it != _variants.end() - 1;) {
        if (playing(it->second)) {
            ++it;
            continue;
        }
        Mix_FreeChunk(it->second);
        it = _variants.erase(it);
    }
}

void AudioClip::FreeVariants() const {
    for (const auto& [step, variant] : _variants) Mix_FreeChunk(variant);
    _variants.clear();
}

// Mix_FreeChunk first halts any channel still playing it, so a clip can go at any time.
AudioClip::~AudioClip() {
    FreeVariants();
    if (_chunk) Mix_FreeChunk(_chunk);
}

}  // namespace hk
