// The audio operations of the application object by audio channel, with the pool of audio sources and the clip
// cache. GameManager derives from AppAudio and keeps these names; screens below the start-up reach them through
// AppAudio::Get(). Main thread only.
#pragma once

#include "base/AppObject.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Ref.h"
#include "engine/ui/AudioSource.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
}

namespace bingo {

class AppAudio : public AppObject {
public:
    // The application object's audio, null when there is none.
    static AppAudio* Get();

    std::vector<engine::Ref<engine::AudioSource>> audio;  // the audio channels, taken on the first frame
    std::map<std::string, std::shared_ptr<engine::AudioClip>> clipDict;

    // Audio channels: 0 music, 1 sound effects, 2 voice, 3 a second sound-effect channel. A channel outside
    // the pool is a logged error and nothing happens; a clip missing from the resources plays nothing.
    // Plays on channels 0 and 2 (and every channel of PlayHallAudio and PlayAudioFromAssetBundle) take the
    // channel's own source; other channels the highest idle source of the pool, which grows by one source
    // when all are busy. A volume above 1 plays at 1.
    void OpenMusic(int channel);
    void CloseMusic(int channel);
    void StopMusic(int channel);
    // Stops every pooled source whose clip name starts with musicName.
    void StopMusic(const std::string& musicName);
    void PlayHallAudio(int index, const std::string& name, bool isloop, float volume);
    void PlayNewAudio(int channel, const std::string& name, bool loop, float volume);
    void PlayAudioWithLocalPath(int channel, const std::string& localPath, bool loop, float volume);
    // The clip is cached under abPath + "_" + name.
    void PlayAudioFromABPath(int channel, const std::string& abPath, const std::string& name, bool loop, float volume);
    // Sets no volume; channel 3 plays nothing while its own source is playing.
    void PlayAudio(int channel, const std::string& name, bool loop);
    void PlayClickAudio();
    // A missing asset plays the own source without a clip; a name ending in "bg_music" plays at 0.6.
    void PlayAudioFromAssetBundle(int channel, const std::string& videoPath, const std::string& videoName, bool loop);
    void PlayEffect(const std::string& name) { (void)name; }
    void PlayEffect(const engine::AssetBundlePtr& bundle) { (void)bundle; }
    // Applies the channel's stored switch to the source.
    void Settings(engine::AudioSource* source, int channel);

private:
    engine::AudioSource* ChannelSource(int channel) const;
    engine::AudioSource* IdleSource();
    // Own source for channels 0 and 2, the idle-source rule for the others.
    engine::AudioSource* NewAudioSource(int channel);
    void Play(engine::AudioSource* source, int channel, const std::shared_ptr<engine::AudioClip>& clip,
              std::optional<float> volume, bool loop);
    std::shared_ptr<engine::AudioClip> ResourceClip(const std::string& key, const std::string& path);
};

}  // namespace bingo
