#pragma once
// A decoded sound (WAV or OGG), loaded once by the audio service and shared by whoever plays it.
// Clips compare by identity: hold them as std::shared_ptr<AudioClip>, where two absent clips
// (null) are equal.

#include <string>
#include <utility>
#include <vector>

struct Mix_Chunk;
struct SDL_RWops;

namespace hk {

/// A sound file opened for the decoder: a regular file only (a FIFO or a device in its place
/// would hold the game), of at most 512 MB. Null with `why`.
SDL_RWops* OpenAudioFile(const std::string& path, std::string& why);

class AudioClip {
public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// The path it was loaded from, as given.
    const std::string& path() const { return _path; }
    /// Seconds of sound.
    float length() const { return _length; }
    /// The mixer's sample data. A long clip (music) is decoded on first use, so a run that never
    /// plays it never pays for it; null only if that decoding fails (the error is logged). A
    /// silent clip's data are zeroes of its length, shared by all such clips.
    Mix_Chunk* chunk() const;
    /// The sample data is in memory.
    bool decoded() const { return _chunk != nullptr; }
private:
    friend class AudioService;
    AudioClip(std::string path, Mix_Chunk* chunk, float length);

    std::string _path;

    mutable Mix_Chunk* _chunk;  // owned; null until decoded
    mutable bool _failed = false;
    bool _silent = false;  // plays zeroes of its length (see AudioConfig::silentClips)
    float _length;
};

}  // namespace hk
