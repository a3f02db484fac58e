#include "platform/audio/audio_service.h"

#include "platform/core/log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>

namespace hk {

namespace {

constexpr int kInitialChannels = 8;

float ChunkSeconds(const Mix_Chunk& chunk) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0) return 0;
    const int bytesPerFrame = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    return bytesPerFrame > 0 ? static_cast<float>(chunk.alen) / static_cast<float>(bytesPerFrame * frequency) : 0;
}

}  // namespace

AudioService::AudioService(const AudioConfig& config) {
    std::string why;
    if (config.dummyDriver) {
        if (!Open(config, true, why)) Log::Error("Audio is off: {}", why);
        return;
    }
    if (Open(config, false, why)) return;
    Close();
    Log::Warning("No sound device ({}); audio goes to the dummy driver", why);
    std::string dummyWhy;
    if (!Open(config, true, dummyWhy)) Log::Error("Audio is off: {}", dummyWhy);
}

AudioService::~AudioService() { Close(); }

bool AudioService::Open(const AudioConfig& config, bool dummy, std::string& why) {
    // An override, so it also beats an SDL_AUDIODRIVER naming a driver that cannot work here.
    if (dummy) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const int initialised = SDL_InitSubSystem(SDL_INIT_AUDIO);
    // The driver is picked at initialisation; the override must not outlive this choice.
    if (dummy) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (initialised != 0) {
        why = SDL_GetError();
        return false;
    }
    _audioSubsystem = true;
    if (Mix_OpenAudio(config.frequency, MIX_DEFAULT_FORMAT, config.outputChannels, config.chunkSize) != 0) {
        why = Mix_GetError();
        return false;
    }
    _open = true;
    if (const char* name = SDL_GetCurrentAudioDriver()) _driver = name;
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) Log::Warning("OGG clips cannot be decoded: {}", Mix_GetError());
    _slots.assign(static_cast<size_t>(Mix_AllocateChannels(kInitialChannels)), ChannelSlot{});
    return true;
}

void AudioService::Close() {
    if (_open) {
        Mix_HaltChannel(-1);
        _clips.clear();
        Mix_CloseAudio();
        Mix_Quit();
    }
    _clips.clear();
    _slots.clear();
    _open = false;
    _driver.clear();
    if (_audioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _audioSubsystem = false;
}

std::shared_ptr<AudioClip> AudioService::LoadClip(const std::filesystem::path& path) {
    std::string error;
    return LoadClip(path, error);
}

std::shared_ptr<AudioClip> AudioService::LoadClip(const std::filesystem::path& path, std::string& error) {
    const std::string key = path.lexically_normal().generic_string();
    if (auto it = _clips.find(key); it != _clips.end()) return it->second;
    if (!_open) {
        error = fmt::format("Cannot load audio clip '{}': audio is off", path.string());
        Log::Error("{}", error);
        return nullptr;
    }
    // We close the file ourselves: SDL_mixer 2.6 leaks it on some unrecognised data.
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    Mix_Chunk* chunk = file ? Mix_LoadWAV_RW(file, 0) : nullptr;
    if (file) SDL_RWclose(file);
    if (!chunk) {
        error = fmt::format("Cannot load audio clip '{}': {}", path.string(), Mix_GetError());
        Log::Error("{}", error);
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip(path.string(), chunk, ChunkSeconds(*chunk)));
    _clips.emplace(key, clip);
    return clip;
}

int AudioService::AcquireChannel(bool transient, uint64_t& token) {
    if (!_open) return -1;
    auto reusable = [](const ChannelSlot& slot, int channel) {
        return slot.token == 0 || (slot.transient && !Mix_Playing(channel));
    };
    int channel = -1;
    for (size_t i = 0; i < _slots.size() && channel < 0; ++i)
        if (reusable(_slots[i], static_cast<int>(i))) channel = static_cast<int>(i);
    if (channel < 0) {
        // Growing keeps the channels that play; only shrinking would stop any.
        const int wanted = std::max(kInitialChannels, channelCount() * 2);
        const int allocated = Mix_AllocateChannels(wanted);
        if (allocated <= channelCount()) return -1;
        channel = channelCount();
        _slots.resize(static_cast<size_t>(allocated));
    }
    Mix_HaltChannel(channel);
    Mix_Volume(channel, MIX_MAX_VOLUME);
    token = _nextToken++;
    _slots[static_cast<size_t>(channel)] = {token, transient};
    return channel;
}

bool AudioService::OwnsChannel(int channel, uint64_t token) const {
    return channel >= 0 && channel < channelCount() && token != 0 && _slots[static_cast<size_t>(channel)].token == token;
}

void AudioService::ReleaseChannel(int channel, uint64_t token) {
    if (!OwnsChannel(channel, token)) return;
    Mix_HaltChannel(channel);
    _slots[static_cast<size_t>(channel)] = {};
}

}  // namespace hk
