// The additive level mode's game scene is the game scene with its level spawner switched to level scenes,
// written by scripts/make-additive-scene.sh; this keeps the two from drifting apart.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// A file that cannot be opened reads as an empty string, so callers check for that. Binary mode
// keeps line endings as stored, which the byte-for-byte comparison below relies on.
std::string Read(const std::string& relative) {
    std::ifstream in(std::string(WH_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns false and leaves the text untouched unless `from` occurs exactly once. The second search
// starts at `at + 1`, so overlapping matches count too: "aa" in "aaa" is refused.
bool ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) return false;
    text.replace(at, from.size(), to);
    return true;
}

TEST(GameScenes, TheAdditiveGameSceneIsTheGameSceneWithLevelScenes) {
    std::string expected = Read("assets/scenes/Game.scene.json");
    ASSERT_FALSE(expected.empty());
    // The note's wording is compared as well, so it must change here and in the script together.
    ASSERT_TRUE(ReplaceOnce(expected, "\"// \": \"Build index 1: ",
                            "\"// \": \"Build index 2, written by scripts/make-additive-scene.sh from "
                            "Game.scene.json, with levels loaded as scenes (--level-mode additive): "));
    ASSERT_TRUE(
        ReplaceOnce(expected, "\"_spawnerMode\": \"addresable\",", "\"_spawnerMode\": \"sceneAdditive\","));
    ASSERT_TRUE(ReplaceOnce(
        expected, "\"_levels\": {\"asset\": \"config/LevelsCollection\"},",
        "\"_additiveSceneSpawnerConfig\": {\"asset\": \"config/AdditiveSceneModeSpawnConfig\"},"));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole scenes.
    EXPECT_TRUE(Read("assets/scenes/GameAdditive.scene.json") == expected)
        << "assets/scenes/GameAdditive.scene.json is out of date: run scripts/make-additive-scene.sh";
}

} // namespace
