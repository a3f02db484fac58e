#include "platform/audio/audio_service.h"

#include "platform/audio/output_limiter.h"
#include "platform/log/log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>
#include <utility>

namespace hk {

namespace {

constexpr int kInitialChannels = 8;

// The chunk is already in the mixer's output format, so its byte count gives the time: float
// stereo takes 8 bytes per frame, and 352800 bytes at 44100 Hz last one second.
float ChunkSeconds(const Mix_Chunk& chunk) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0) return 0;
    const int bytesPerFrame = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    return bytesPerFrame > 0 ? static_cast<float>(chunk.alen) / static_cast<float>(bytesPerFrame * frequency) : 0;
}

// Clips from this size on (music, ambience) are decoded when first played.
constexpr std::uintmax_t kDecodeLaterBytes = 256 * 1024;

// Builds the value from the highest byte down, so it doesn't depend on the machine's byte order:
// 0x44, 0xAC gives 0xAC44, which is 44100.
uint32_t LittleEndian(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The length of a PCM or float WAV file of at least `minBytes` from its header, or 0 when it is
// shorter, not such a file, or its header does not add up (such files are decoded at once,
// which reports errors).
float WavSeconds(const std::filesystem::path& path, std::uintmax_t minBytes) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size < minBytes) return 0;
    std::ifstream in(path, std::ios::binary);
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return 0;
    uint32_t rate = 0, bytesPerFrame = 0, format = 0;
    for (int chunks = 0; chunks < 64; ++chunks) {
        unsigned char head[8];
        if (!in.read(reinterpret_cast<char*>(head), 8)) return 0;
        const uint32_t length = LittleEndian(head + 4, 4);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (length < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return 0;
            format = LittleEndian(fmt, 2);
            rate = LittleEndian(fmt + 4, 4);
            bytesPerFrame = LittleEndian(fmt + 12, 2);
            in.seekg(static_cast<std::streamoff>(length - 16 + (length & 1)), std::ios::cur);
        } else if (std::memcmp(head, "data", 4) == 0) {
            const bool usable = (format == 1 || format == 3) && rate > 0 && bytesPerFrame > 0 && length <= size;
            return usable ? static_cast<float>(length / bytesPerFrame) / static_cast<float>(rate) : 0;
        } else {
            in.seekg(static_cast<std::streamoff>(length + (length & 1)), std::ios::cur);
        }
    }
    return 0;
}

}  // namespace

AudioService::AudioService(const AudioConfig& config) : _silentClips(config.silentClips) {
    std::string why;
    if (config.lockStepSeconds > 0) {
        if (!OpenLockStep(config, why)) {
            Log::Error("Audio is off: {}", why);
            Close();
        }
        return;
    }
    if (config.dummyDriver) {
        if (!Open(config, "dummy", why)) Log::Error("Audio is off: {}", why);
        return;
    }
    if (Open(config, nullptr, why)) return;
    Close();
    Log::Warning("No sound device ({}); audio goes to the dummy driver", why);
    std::string dummyWhy;
    if (!Open(config, "dummy", dummyWhy)) Log::Error("Audio is off: {}", dummyWhy);
}

AudioService::~AudioService() { Close(); }

bool AudioService::Open(const AudioConfig& config, const char* driver, std::string& why) {
    // An override, so it also beats an SDL_AUDIODRIVER naming a driver that cannot work here.
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    const int initialised = SDL_InitSubSystem(SDL_INIT_AUDIO);
    // The driver is picked at initialisation; the override must not outlive this choice.
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (initialised != 0) {
        why = SDL_GetError();
        return false;
    }
    _audioSubsystem = true;
    // No changes allowed: the device may want another rate or format, but SDL then converts the
    // finished stream, where a clip converted on its own would gain edges at its loop point.
    if (Mix_OpenAudioDevice(config.frequency, AUDIO_F32SYS, config.outputChannels, config.chunkSize, nullptr, 0) != 0) {
        why = Mix_GetError();
        return false;
    }
    _open = true;
    _frequency = config.frequency;
    _outputChannels = config.outputChannels;
    _limiter = std::make_unique<OutputLimiter>(_frequency, _outputChannels);
    _mixer.SetFrameChannels(_outputChannels);
    Mix_SetPostMix(&AudioService::PostMix, this);
    if (const char* name = SDL_GetCurrentAudioDriver()) _driver = name;
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) Log::Warning("OGG clips cannot be decoded: {}", Mix_GetError());
    _slots.assign(kInitialChannels, ChannelSlot{});
    _mixer.Grow(kInitialChannels);
    return true;
}

bool AudioService::OpenLockStep(const AudioConfig& config, std::string& why) {
    // A pipe with a name for the driver to open, read from our end before it does (a writer
    // waits for a reader), shrunk to one page so a single buffer fills it.
    static std::atomic<int> count{0};
    const std::filesystem::path fifo =
        std::filesystem::temp_directory_path() / fmt::format("hk-audio-{}-{}.pipe", ::getpid(), count++);
    if (::mkfifo(fifo.c_str(), 0600) != 0) {
        why = fmt::format("cannot make a pipe at {}: {}", fifo.string(), std::strerror(errno));
        return false;
    }
    _pipe = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (_pipe >= 0) ::fcntl(_pipe, F_SETPIPE_SZ, 4096);
    // The driver writes through a stdio buffer of a page too: a mixing buffer longer than both
    // can only leave when it is read, so the mixer makes the next no sooner. That takes two
    // frames' sound; each buffer holds what the frames before it started.
    const int frameSamples = static_cast<int>(std::lround(config.lockStepSeconds * config.frequency));
    const int frameBytes = frameSamples * config.outputChannels * static_cast<int>(sizeof(float));
    _framesPerBuffer = (2 * 4096) / std::max(frameBytes, 1) + 1;
    AudioConfig paced = config;
    paced.chunkSize = frameSamples * _framesPerBuffer;
    SDL_setenv("SDL_DISKAUDIOFILE", fifo.c_str(), 1);
    SDL_setenv("SDL_DISKAUDIODELAY", "0", 1);
    // It announces itself loudly; a capture is no mistake.
    SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
    const bool opened = _pipe >= 0 && Open(paced, "disk", why);
    SDL_LogResetPriorities();
    ::unlink(fifo.c_str());
    if (_pipe < 0) why = fmt::format("cannot read the pipe at {}: {}", fifo.string(), std::strerror(errno));
    if (!opened) return false;
    ::fcntl(_pipe, F_SETFL, ::fcntl(_pipe, F_GETFL) & ~O_NONBLOCK);
    return true;
}

void AudioService::EndFrame() {
    if (_pipe < 0 || !_open || ++_framesSinceBuffer < _framesPerBuffer) return;
    _framesSinceBuffer = 0;
    uint64_t before;
    {
        std::lock_guard lock(_stepMutex);
        before = _buffersMixed;
    }
    // Out goes the buffer the mixer made last, a little at a time, until it has made the next
    // with what these frames started; what is read past that is less than a buffer.
    char sink[1024];
    for (;;) {
        {
            std::lock_guard lock(_stepMutex);
            if (_buffersMixed > before) return;
        }
        const ssize_t n = ::read(_pipe, sink, sizeof sink);
        if (n == 0 || (n < 0 && errno != EINTR)) return;
    }
}

void AudioService::Close() {
    // In lock-step the mixing thread waits on the pipe: it is drained until the driver lets go.
    std::thread drain;
    if (_pipe >= 0)
        drain = std::thread([fd = _pipe] {
            char sink[4096];
            while (::read(fd, sink, sizeof sink) > 0) {
            }
        });
    if (_open) {
        Mix_SetPostMix(nullptr, nullptr);
        _mixer.Halt(-1);
        _clips.clear();
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (drain.joinable()) drain.join();
    if (_pipe >= 0) ::close(_pipe);
    _pipe = -1;
    _clips.clear();
    _slots.clear();
    _limiter.reset();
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
    // Long enough to be worth leaving until it is played, or never to be heard; the header
    // vouches for the file.
    if (const float seconds = WavSeconds(path, _silentClips ? 0 : kDecodeLaterBytes); seconds > 0) {
        std::shared_ptr<AudioClip> clip(new AudioClip(path.string(), nullptr, seconds));
        clip->_silent = _silentClips;
        _clips.emplace(key, clip);
        return clip;
    }
    // We close the file ourselves: SDL_mixer 2.6 leaks it on some unrecognised data.
    std::string why;
    SDL_RWops* file = OpenAudioFile(path.string(), why);
    Mix_Chunk* chunk = file ? Mix_LoadWAV_RW(file, 0) : nullptr;
    if (file) SDL_RWclose(file);
    if (!chunk) {
        error = fmt::format("Cannot load audio clip '{}': {}", path.string(), file ? Mix_GetError() : why.c_str());
        Log::Error("{}", error);
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip(path.string(), chunk, ChunkSeconds(*chunk)));

    _clips.emplace(key, clip);
    return clip;
}

bool AudioService::ReleaseSamples(const AudioClip& clip) {
    if (!clip._chunk) return true;
    if (_mixer.Plays(clip._chunk)) return false;
    Mix_FreeChunk(clip._chunk);
    clip._chunk = nullptr;
    return true;
}

int AudioService::AcquireChannel(bool transient, uint64_t& token) {
    if (!_open) return -1;
    int channel = _mixer.Find([this](int i, bool playing) {
        if (static_cast<size_t>(i) >= _slots.size()) return false;
        const ChannelSlot& slot = _slots[static_cast<size_t>(i)];
        return slot.token == 0 || (slot.transient && !playing);
    });
    if (channel < 0) {
        // Growing keeps the channels that play; only shrinking would stop any.
        const int wanted = std::max(kInitialChannels, channelCount() * 2);
        channel = channelCount();
        _slots.resize(static_cast<size_t>(wanted));
        _mixer.Grow(wanted);
    }
    _mixer.Halt(channel);
    token = _nextToken++;
    _slots[static_cast<size_t>(channel)] = {token, transient};
    return channel;
}

// Token 0 is refused explicitly, as it would otherwise match a free slot.
bool AudioService::OwnsChannel(int channel, uint64_t token) const {
    return channel >= 0 && channel < channelCount() && token != 0 && _slots[static_cast<size_t>(channel)].token == token;
}

void AudioService::ReleaseChannel(int channel, uint64_t token) {
    if (!OwnsChannel(channel, token)) return;
    _mixer.Halt(channel);
    _slots[static_cast<size_t>(channel)] = {};
}

namespace {
// The comparison is false for NaN, which becomes 0 like a negative gain; infinity is capped at 16.
float CleanGain(float gain) { return gain > 0 ? std::min(gain, 16.0f) : 0.0f; }  // NaN too
}  // namespace

bool AudioService::PlayOnChannel(int channel, const AudioClip& clip, bool loop, float gain, float pitch) {
    if (!_open || channel < 0 || channel >= channelCount()) return false;
    Mix_Chunk* chunk = clip.chunk();
    if (!chunk) return false;
    // Unheard (a headless game run), another pitch would only cost the resampling.
    _mixer.Play(channel, chunk, loop, CleanGain(gain), _silentClips ? 1 : pitch);
    return true;
}

void AudioService::SetChannelGain(int channel, float gain) { _mixer.SetGain(channel, CleanGain(gain)); }

float AudioService::ChannelGain(int channel) const { return _mixer.Gain(channel); }

void AudioService::SetMasterGain(float gain) { _masterGain.store(CleanGain(gain), std::memory_order_relaxed); }

void AudioService::PostMix(void* self, uint8_t* stream, int bytes) {
    auto& service = *static_cast<AudioService*>(self);
    const size_t frames = static_cast<size_t>(bytes) / (sizeof(float) * static_cast<size_t>(service._outputChannels));
    const size_t n = frames * static_cast<size_t>(service._outputChannels);
    // SDL_mixer's own channels play nothing: the stream is silence, and our channels go into it.
    for (std::vector<float>& stem : service._stemMix) stem.resize(n, 0.0f);
    service._mixer.Mix(reinterpret_cast<float*>(stream), n, service._stemMix, kStems);
    service.Master(reinterpret_cast<float*>(stream), frames);
}

void AudioService::Master(float* samples, size_t frames) {
    const size_t n = frames * static_cast<size_t>(_outputChannels);
    const float target = _masterGain.load(std::memory_order_relaxed);
    const float step = (target - _masterNow) / static_cast<float>(std::max<size_t>(n, 1));
    for (size_t i = 0; i < n; ++i) {
        samples[i] *= (_masterNow += step);
        for (std::vector<float>& stem : _stemMix) stem[i] *= _masterNow;
    }
    _masterNow = target;
    _limiter->Process(samples, frames);
    {
        std::lock_guard lock(_captureMutex);
        if (_capturing) {
            _capture.insert(_capture.end(), samples, samples + n);
            for (int k = 0; k < kStems; ++k) _stemCapture[k].insert(_stemCapture[k].end(), _stemMix[k].begin(), _stemMix[k].end());
        }
    }
    for (std::vector<float>& stem : _stemMix) std::fill(stem.begin(), stem.end(), 0.0f);
    if (_pipe >= 0) {
        std::lock_guard lock(_stepMutex);
        ++_buffersMixed;
    }
}

void AudioService::StartCapture() {
    std::lock_guard lock(_captureMutex);
    _capturing = true;
    _capture.clear();
    for (std::vector<float>& stem : _stemCapture) stem.clear();
}

std::vector<float> AudioService::TakeCapture() {
    std::lock_guard lock(_captureMutex);
    // Leaves an empty buffer behind under the lock, so each sample is handed over once.
    return std::exchange(_capture, {});
}

void AudioService::StopCapture() {
    std::lock_guard lock(_captureMutex);
    _capturing = false;
    _capture.clear();
    for (std::vector<float>& stem : _stemCapture) stem.clear();
}

std::vector<float> AudioService::TakeStemCapture(int stem) {
    if (stem < 1 || stem > kStems) return {};
    std::lock_guard lock(_captureMutex);
    return std::exchange(_stemCapture[stem - 1], {});
}

void AudioService::SetCaptureStem(int channel, int stem) { _mixer.SetStem(channel, stem); }

}  // namespace hk
