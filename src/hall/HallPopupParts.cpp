// The hall popups' shared sound call and child lookup.
#include "hall/HallPopupParts.h"

#include "engine/core/Transform.h"
#include "ui/AppAudio.h"

namespace bingo {

void PlayPopupSound(int channel, const std::string& name, float volume) {
    if (AppAudio* audio = AppAudio::Get()) audio->PlayNewAudio(channel, name, false, volume);
}

engine::Transform* ChildAt(engine::Transform* parent, int index) {
    if (!parent || index < 0 || index >= parent->childCount()) return nullptr;
    return parent->GetChild(index);
}

}  // namespace bingo
