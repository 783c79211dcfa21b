// The application object's audio operations by audio channel, with the clip cache and the stored switches.
#include "ui/AppAudio.h"

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/AudioClip.h"
#include "engine/ui/AudioSource.h"
#include "base/Player.h"
#include "content/BundleAssets.h"
#include "ui/AudioChannels.h"

namespace bingo {

// Plays clips on a shared pool of audio sources and caches the clips by a string key. A play
// operation gets its clip from the cache or a loader, picks either the channel's own source or an
// idle one, and ends in Play, which sets the clip, volume, loop and mute state. A source's
// position in the pool is its channel number, so sources are only appended here, never removed or
// reordered. The channel passed along still decides the mute switch when the sound runs on another
// source.
AppAudio* AppAudio::Get() { return dynamic_cast<AppAudio*>(AppObject::Current.get()); }

// The result can be null without a log line too, when the pooled reference itself is empty, so
// callers have to test it.
engine::AudioSource* AppAudio::ChannelSource(int channel) const {
    if (channel < 0 || static_cast<std::size_t>(channel) >= audio.size()) {
        engine::Log::Error("GameManager: 音频通道 " + std::to_string(channel) + " 不存在");
        return nullptr;
    }
    return audio[static_cast<std::size_t>(channel)].get();
}

engine::AudioSource* AppAudio::IdleSource() {
    // The pick covers the whole pool, including the channels' own sources: with four sources, 3
    // playing and 2 idle, it is source 2. An empty pool gives -1 and grows like a busy one.
    const int idle = AudioChannels::LastIdle(audio);
    if (idle >= 0) return audio[static_cast<std::size_t>(idle)].get();
    auto* added = gameObject()->AddComponent<engine::AudioSource>();
    added->playOnAwake = false;
    audio.emplace_back(added);
    return added;
}

// A cached key returns before path is looked at, so path matters only for the first load of a key.
// A failed load is not cached, and the next call tries again.
std::shared_ptr<engine::AudioClip> AppAudio::ResourceClip(const std::string& key, const std::string& path) {
    if (auto it = clipDict.find(key); it != clipDict.end()) return it->second;
    auto loaded = engine::AssetCast<engine::AudioClip>(engine::Resources::Load(path, "AudioClip"));
    if (!loaded) {
        engine::Log::Error("GameManager: 找不到音频 " + path);
        return nullptr;
    }
    // The cache keeps a copy of its own, separate from the loaded asset object.
    auto copy = std::make_shared<engine::AudioClip>(*loaded);
    clipDict[key] = copy;
    return copy;
}

void AppAudio::Play(engine::AudioSource* source, int channel, const std::shared_ptr<engine::AudioClip>& clip,
                       std::optional<float> volume, bool loop) {
    // Lets callers pass on the result of a source lookup without testing it.
    if (!source) return;
    source->clip = clip;
    // Without a volume the source keeps the one it has, which on a pooled source may come from an
    // earlier play.
    if (volume) source->SetVolume(*volume);
    source->Play();
    source->loop = loop;
    // Needed on every play: an idle source may still carry the mute state of the channel that used
    // it last.
    Settings(source, channel);
}

void AppAudio::Settings(engine::AudioSource* source, int channel) { AudioChannels::ApplySwitch(source, channel); }

// Changes only the source, not the stored switch; the next Play on that source applies the stored
// value again through Settings. The same goes for CloseMusic.
void AppAudio::OpenMusic(int channel) {
    if (auto* s = ChannelSource(channel)) s->mute = false;
}

void AppAudio::CloseMusic(int channel) {
    if (auto* s = ChannelSource(channel)) s->mute = true;
}

void AppAudio::StopMusic(int channel) {
    if (auto* s = ChannelSource(channel)) s->Stop();
}

void AppAudio::PlayHallAudio(int index, const std::string& name, bool isloop, float volume) {
    // The channel is checked before the clip, so a bad index loads nothing.
    engine::AudioSource* source = ChannelSource(index);
    if (!source) return;
    auto clip = ResourceClip(name, "Audio/Hall/" + name);
    if (!clip) return;
    Play(source, index, clip, volume, isloop);
}

engine::AudioSource* AppAudio::NewAudioSource(int channel) {
    // Music and voice reuse one source each, so a new clip replaces the current one; sound effects
    // go to idle sources and can overlap.
    if (channel == AudioChannels::kMusic || channel == AudioChannels::kVoice) return ChannelSource(channel);
    return IdleSource();
}

void AppAudio::StopMusic(const std::string& musicName) {
    for (const auto& ref : audio) {
        engine::AudioSource* s = ref.get();
        // The match is by prefix, so an empty musicName stops every source that has a clip.
        // Stopped sources stay in the pool and count as idle again.
        if (s && s->clip && s->clip->name().starts_with(musicName)) s->Stop();
    }
}

void AppAudio::PlayNewAudio(int channel, const std::string& name, bool loop, float volume) {
    auto clip = ResourceClip(name, "Audio/New/" + name);
    if (!clip) return;
    Play(NewAudioSource(channel), channel, clip, volume, loop);
}

void AppAudio::PlayAudioWithLocalPath(int channel, const std::string& localPath, bool loop, float volume) {
    auto clip = ResourceClip(localPath, localPath);
    if (!clip) return;
    Play(NewAudioSource(channel), channel, clip, volume, loop);
}

void AppAudio::PlayAudioFromABPath(int channel, const std::string& abPath, const std::string& name, bool loop,
                                      float volume) {
    // The bundle path is part of the key, so equal names in two bundles stay apart: "hall" and
    // "win" give "hall_win".
    const std::string key = abPath + "_" + name;
    std::shared_ptr<engine::AudioClip> clip;
    if (auto it = clipDict.find(key); it != clipDict.end()) {
        clip = it->second;
    } else {
        auto loaded = engine::AssetCast<engine::AudioClip>(BundleAssets::Load(abPath, name, "AudioClip"));
        if (!loaded) {
            engine::Log::Error("GameManager: 找不到音频 " + abPath + " " + name);
            return;
        }
        clip = std::make_shared<engine::AudioClip>(*loaded);
        clipDict[key] = clip;
    }
    Play(NewAudioSource(channel), channel, clip, volume, loop);
}

void AppAudio::PlayClickAudio() { PlayAudio(AudioChannels::kSound, "btnClick", false); }

void AppAudio::PlayAudio(int channel, const std::string& name, bool loop) {
    auto clip = ResourceClip(name, "Audio/Game/" + name);
    if (!clip) return;
    engine::AudioSource* source = nullptr;
    if (channel == AudioChannels::kMusic || channel == AudioChannels::kVoice) {
        source = ChannelSource(channel);
    } else if (channel == AudioChannels::kSecondSound) {
        engine::AudioSource* own = ChannelSource(channel);
        // The own source serves only as the busy test. The sound goes to the highest idle source,
        // which is the own one as long as no later source is idle.
        if (!own || own->isPlaying()) return;
        source = IdleSource();
    } else {
        source = IdleSource();
    }
    Play(source, channel, clip, std::nullopt, loop);
}

void AppAudio::PlayAudioFromAssetBundle(int channel, const std::string& videoPath, const std::string& videoName,
                                           bool loop) {
    engine::AudioSource* source = ChannelSource(channel);
    if (!source) return;
    // May stay null after a failed load; Play is still called, so the source loses its previous
    // clip.
    std::shared_ptr<engine::AudioClip> clip;
    if (auto it = clipDict.find(videoName); it != clipDict.end()) {
        clip = it->second;
    } else if (auto loaded = engine::AssetCast<engine::AudioClip>(BundleAssets::Load(videoPath, videoName, "AudioClip"))) {
        clip = std::make_shared<engine::AudioClip>(*loaded);
        clipDict[videoName] = clip;
    }
    // The length test keeps size() - 8 from wrapping below zero. "hall_bg_music" has 13
    // characters, so the comparison starts at position 5 and matches.
    const bool bgMusic = videoName.size() >= 8 && videoName.compare(videoName.size() - 8, 8, "bg_music") == 0;
    Play(source, channel, clip, bgMusic ? std::optional<float>(0.6f) : std::nullopt, loop);
}

}  // namespace bingo
