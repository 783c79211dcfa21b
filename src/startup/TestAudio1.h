// The loading screens: TestAudio1 (the first loading screen of "BeforeLoad": short bar, rotating tips, the
// shared status line, and the background load of "0Loading"), Loading (a plain bar that loads "1Main") and
// LoadImgCustom (places a loading view by the screen height). Main thread only.
#pragma once

#include "engine/core/AsyncOperation.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace bingo {

class TestAudio1 : public engine::Component {
public:
    engine::Ref<engine::Image> loadImg;
    engine::Ref<engine::Text> percentText;
    engine::Ref<engine::Text> filePrecentText;
    engine::Ref<engine::Text> statuText;
    engine::Ref<engine::GameObject> starImageObj;
    float targetPorgressPrecent = 0.1f;
    bool isLoadScene = false;
    std::vector<std::string> tipsArr;
    engine::Ref<engine::RectTransform> loadImg_RectTransform;
    engine::Ref<engine::RectTransform> starImageObj_RectTransform;
    std::shared_ptr<engine::AsyncOperation> loadOperation;  // the background load of "0Loading"

    // Builds the first loading screen under a canvas of its own and returns its component.
    static TestAudio1* CreateLoadingScreen();

    void HandleTips();
    engine::Routine ShowTips2();

    // Registers Loading and LoadImgCustom as view-template types, so that scenes and templates can hold them.
    static void RegisterViewTypes();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
};

class Loading : public engine::Cloneable<Loading> {
public:
    engine::Ref<engine::Image> loadImg;
    engine::Ref<engine::Text> percentText;
    bool bNeedUpdate = false;
    bool hasPushScene = false;

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Start() override;
    void Update() override;
};

class LoadImgCustom : public engine::Cloneable<LoadImgCustom> {
public:
    engine::Ref<engine::GameObject> loadUI;
    float screenH = 0;
    float posYScale = 0.31388888f;
    float posY = 0;

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Start() override;
};

}  // namespace bingo
