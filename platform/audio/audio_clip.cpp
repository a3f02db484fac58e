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

// Mix_FreeChunk first halts any channel still playing it, so a clip can go at any time.
AudioClip::~AudioClip() {
    if (_chunk) Mix_FreeChunk(_chunk);
}

}  // namespace hk
