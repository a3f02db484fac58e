#include "platform/audio/audio_clip.h"

#include <SDL2/SDL_mixer.h>

namespace hk {

AudioClip::AudioClip(std::string path, Mix_Chunk* chunk, float length)
    : _path(std::move(path)), _chunk(chunk), _length(length) {}

// Mix_FreeChunk first halts any channel still playing it, so a clip can go at any time.
AudioClip::~AudioClip() { Mix_FreeChunk(_chunk); }

}  // namespace hk
