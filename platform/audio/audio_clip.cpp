#include "platform/audio/audio_clip.h"

#include "platform/log/log.h"

#include <SDL2/SDL_mixer.h>

namespace hk {

AudioClip::AudioClip(std::string path, Mix_Chunk* chunk, float length)
    : _path(std::move(path)), _chunk(chunk), _length(length) {}

Mix_Chunk* AudioClip::chunk() const {
    if (_chunk || _failed) return _chunk;
    // We close the file ourselves: SDL_mixer 2.6 leaks it on some unrecognised data.
    SDL_RWops* file = SDL_RWFromFile(_path.c_str(), "rb");
    _chunk = file ? Mix_LoadWAV_RW(file, 0) : nullptr;
    if (file) SDL_RWclose(file);
    if (!_chunk) {
        _failed = true;
        Log::Error("Cannot decode audio clip '{}': {}", _path, Mix_GetError());
    }
    return _chunk;
}

// Mix_FreeChunk first halts any channel still playing it, so a clip can go at any time.
AudioClip::~AudioClip() {
    if (_chunk) Mix_FreeChunk(_chunk);
}

}  // namespace hk
