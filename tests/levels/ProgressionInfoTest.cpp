/*
 * Checks that the current level survives a round trip through the preferences store, and that the
 * loader component brings it back while the scene is built and then removes itself, its object or
 * nothing. CurrentLevel is static and outlives each test, so every check first sets it to a value
 * that Load must replace.
 */
#include "LevelsTestSupport.h"

#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"
#include "levels/ProgressionInfo.h"
#include "levels/ProgressionInfoSaveDataLoader.h"

namespace wh::levels {
namespace {

using ProgressionInfoTest = testing::PrefsFixture;

TEST_F(ProgressionInfoTest, LoadsZeroWhenNothingIsStoredAndSavesWithAFlush) {
    ProgressionInfo::CurrentLevel = 9;
    ProgressionInfo::Load();
    EXPECT_EQ(ProgressionInfo::CurrentLevel, 0);
    ProgressionInfo::CurrentLevel = 4;
    ProgressionInfo::Save();
    EXPECT_EQ(store.GetInt("ls_current_level", -1), 4);
    // Save flushes the store itself, exactly once, so callers need no flush of their own.
    EXPECT_EQ(store.SaveCount(), 1);
    ProgressionInfo::CurrentLevel = 0;
    ProgressionInfo::Load();
    EXPECT_EQ(ProgressionInfo::CurrentLevel, 4);
}

TEST_F(ProgressionInfoTest, LoaderLoadsOnCreationThenDoesItsAfterLoadAction) {
    struct Case {
        AfterLoadAction Action;
        bool ComponentStays, ObjectStays;
    };
    const Case cases[] = {{AfterLoadAction::RemoveComponent, false, true},
                          {AfterLoadAction::RemoveGameObject, false, false},
                          {AfterLoadAction::DoNothing, true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.Action));
        store.SetInt("ls_current_level", 6);
        ProgressionInfo::CurrentLevel = 0;
        Engine engine;
        scene::Runtime& runtime = scene::Runtime::Install(engine);
        runtime.BeginBuild();
        scene::SceneObject& object = runtime.CreateObject("loader");
        // The action is set before EndBuild, which is when the loader runs: the level is already 6
        // before the first frame.
        object.AddComponent<ProgressionInfoSaveDataLoader>()._afterLoad = k.Action;
        runtime.EndBuild();
        EXPECT_EQ(ProgressionInfo::CurrentLevel, 6);
        // The frame may destroy the object and leave the reference dangling, so later checks go
        // through this handle, which then tests false.
        const scene::ObjectRef handle = object.Handle();
        engine.Frame(0.016f);
        ASSERT_EQ(static_cast<bool>(handle), k.ObjectStays);
        if (handle) {
            EXPECT_EQ(handle->GetComponent<ProgressionInfoSaveDataLoader>() != nullptr, k.ComponentStays);
        }
    }
}

} // namespace
} // namespace wh::levels
