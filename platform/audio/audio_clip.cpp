#include "platform/audio/audio_clip.h"

#include "platform/core/log.h"
#include "platform/settings/atomic_file.h"

#include <SDL2/SDL_mixer.h>

namespace hk {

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
