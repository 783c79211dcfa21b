// The effect pool over real view files in the resources folder: last in, first out reuse, lazy cleaning of
// destroyed idle objects, the sweep of destroyed handed-out objects, and the failures.
#include "ui/EffectPool.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using bingo::EffectPool;
using engine::GameObject;

constexpr const char* kSpark = "effect/2021/nengliangcao";

class EffectPoolTest : public testsupport::EngineFixture {
protected:
    EffectPoolTest() {
        temp_.Write("shipped/Resources/effect/2021/nengliangcao.view.json",
                    R"({"name": "nengliangcao", "transform": {"type": "Transform", "localPosition": [1, 2, 3]}})");
    }
    static bingo::PoolObj& Pool() { return *EffectPool::objDict.at(kSpark); }
};

TEST_F(EffectPoolTest, HandsOutNewObjectsThenTheLastReturnedFirst) {
    GameObject* a = EffectPool::PopPool(kSpark, nullptr);
    GameObject* b = EffectPool::PopPool(kSpark, nullptr);  // nothing returned yet: a second copy
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->name(), "nengliangcao(Clone)");
    EXPECT_EQ(Pool().useList.size(), 2u);

    EffectPool::PushPool(a);
    EffectPool::PushPool(b);
    EffectPool::PushPool(b);  // twice: kept once
    EXPECT_EQ(Pool().idleList.size(), 2u);
    EXPECT_TRUE(Pool().useList.empty());

    GameObject* parent = GameObject::Create("bar");
    EXPECT_EQ(EffectPool::PopPool(kSpark, parent->transform()), b);
    EXPECT_EQ(b->parent(), parent);
    EXPECT_EQ(b->transform()->localPosition(), (engine::Vector3{1, 2, 3}));  // local placement kept
    EXPECT_EQ(EffectPool::PopPool(kSpark, nullptr), a);
    EXPECT_EQ(Pool().useList.size(), 2u);
    EXPECT_EQ(EffectPool::effectObj_Path_Dic.size(), 2u);
}

TEST_F(EffectPoolTest, ObjectsTheyNeverHandedOutAndPathsWithoutAPool) {
    GameObject* stranger = GameObject::Create("stranger");
    EffectPool::PushPool(stranger);  // never handed out: ignored
    EXPECT_TRUE(EffectPool::objDict.empty());

    EffectPool::PushPool("effect/other", stranger);  // explicit path without a pool: a pool with it idle
    ASSERT_EQ(EffectPool::objDict.count("effect/other"), 1u);
    EXPECT_EQ(EffectPool::PopPool("effect/other", nullptr), stranger);
}

TEST_F(EffectPoolTest, DestroyedIdleObjectsAreDroppedWhenMet) {
    GameObject* a = EffectPool::PopPool(kSpark, nullptr);
    GameObject* b = EffectPool::PopPool(kSpark, nullptr);
    EffectPool::PushPool(a);
    EffectPool::PushPool(b);
    engine::DestroyImmediate(b);
    EXPECT_EQ(EffectPool::PopPool(kSpark, nullptr), a);  // b dropped, the one before it handed out
    EXPECT_TRUE(Pool().idleList.empty());

    EffectPool::PushPool(a);
    engine::DestroyImmediate(a);
    GameObject* c = EffectPool::PopPool(kSpark, nullptr);  // every idle entry dead: a new copy
    ASSERT_TRUE(c);
    EXPECT_EQ(Pool().idleList.size(), 0u);
    EXPECT_EQ(Pool().useList.size(), 1u);
    EXPECT_EQ(EffectPool::effectObj_Path_Dic.size(), 1u);
}

TEST_F(EffectPoolTest, HandedOutObjectsThatDieAreForgottenAtTheNextUse) {
    // A caller that never returns its effect (the progress spark) must not grow the pool for the run.
    for (int i = 0; i < 50; ++i) {
        GameObject* spark = EffectPool::PopPool(kSpark, nullptr);
        engine::Destroy(spark);
        engine::Engine::Step(1.0f / 30);
    }
    EXPECT_EQ(Pool().useList.size(), 1u);  // only the last one, until the pool is used again
    EXPECT_EQ(EffectPool::effectObj_Path_Dic.size(), 1u);
    EffectPool::PushPool(kSpark, GameObject::Create("x"));
    EXPECT_TRUE(Pool().useList.empty());
    EXPECT_TRUE(EffectPool::effectObj_Path_Dic.empty());
}

TEST_F(EffectPoolTest, AMissingResourceIsAnErrorForTheCallerAndLeavesAnEmptyPool) {
    testsupport::LogCapture log(true);
    EXPECT_THROW(EffectPool::PopPool("effect/none", nullptr), std::runtime_error);
    EXPECT_TRUE(log.Contains("effect/none", engine::LogType::Error));
    ASSERT_EQ(EffectPool::objDict.count("effect/none"), 1u);
    EXPECT_TRUE(EffectPool::objDict.at("effect/none")->idleList.empty());
    EXPECT_TRUE(EffectPool::objDict.at("effect/none")->useList.empty());
}

}  // namespace
