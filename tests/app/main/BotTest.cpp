#include "app/main/Bot.h"
#include "app/main/Application.h"
#include "app/main/Options.h"
#include "app/main/RunReporter.h"
#include "app/main/Trace.h"
#include "flow/StateFactory.h"
#include "tests/game/GameTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace wh::app {
namespace {

std::vector<std::string> Lines(std::FILE* file, std::string_view prefix = "bot:") {
    std::fflush(file);
    std::rewind(file);
    std::vector<std::string> lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, file)) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
}

// The bot in the shipped game, frame by frame as the headless loop runs it; the round's results are made
// as the game makes them (a loser, the race's end entering the completed state between frames).
class BotTest : public game::testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        reporter = std::make_unique<RunReporter>(nullptr, trace);
    }
    void TearDown() override {
        reporter.reset();
        std::fclose(out);
        GameFixture::TearDown();
    }
    void BotFrame(Bot& bot) {
        bot.BeforeFrame(*engine);
        Frame();
        reporter->AfterFrame(engine->Time().FrameCount);
        bot.AfterFrame(*engine, reporter->Snapshot());
    }
    template <class T> int Count() { return World() ? ecs::Filter<ecs::Inc<T>>(*World()).Count() : 0; }
    // Frames until `done` holds or `limit` frames have run; whether it held.
    template <class F> bool Until(Bot& bot, F done, int limit = 3000) {
        for (int i = 0; i < limit && !done(); ++i) BotFrame(bot);
        return done();
    }

    std::FILE* out = nullptr;
    Trace trace;
    std::unique_ptr<RunReporter> reporter;
};

TEST_F(BotTest, StartsPlayRestartsAFailedLevelAndGoesOnAfterACompletedOne) {
    ASSERT_TRUE(Engine::CurrentService<scene::SceneManager>().LoadSceneNow(0));
    Bot bot(out, 3);
    ASSERT_TRUE(Until(bot, [&] { return Count<flow::GamePlayState>() > 0; })) << "the bot taps to start";
    for (int i = 0; i < 60; ++i) BotFrame(bot);
    ecs::Filter<ecs::Inc<game::PlayerView>> player(*World());
    player.GetEntity(0).Get<game::Loser>(); // a car, say
    ASSERT_TRUE(Until(bot, [&] { return bot.LevelsPlayed() == 1; }));
    // The failed screen's button: the same level again.
    ASSERT_TRUE(Until(bot, [&] { return Count<flow::GamePlayState>() > 0; })) << "restarted and started";
    EXPECT_EQ(levels::ProgressionInfo::CurrentLevel, 0);

    flow::StateFactory::CreateState<flow::RoundCompletedState>(*World());
    ASSERT_TRUE(Until(bot, [&] { return bot.LevelsPlayed() == 2; }));
    ASSERT_TRUE(Until(bot, [&] { return Count<flow::GamePlayState>() > 0; })) << "the next level started";
    EXPECT_EQ(levels::ProgressionInfo::CurrentLevel, 1);
    flow::StateFactory::CreateState<flow::RoundCompletedState>(*World());
    ASSERT_TRUE(Until(bot, [&] { return bot.Done(); }));
    EXPECT_EQ(bot.ExitCode(), 0);
    EXPECT_EQ(bot.LevelsPlayed(), 3);

    const std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("bot: level 1: failed, money ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("bot: level 1: completed, money ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("bot: level 2: completed, money ", 0), 0u) << lines[2];
    for (const std::string& l : lines) EXPECT_NE(l.find(", diamonds "), std::string::npos) << l;
}

// A headless bot run over `levels` levels with fresh preferences in `prefs` and the shipped assets.
Options HeadlessBotOptions(const std::filesystem::path& prefs, int levels) {
    std::filesystem::remove_all(prefs);
    Options options;
    options.Headless = true;
    options.Bot = true;
    options.Levels = levels;
    options.PrefsDir = prefs.string();
    options.AssetRoot = std::string(WH_SOURCE_DIR) + "/assets";
    return options;
}

// The program's bot plays its levels through, in either level mode (the shipped levels all have their
// finish), and the two modes give the same results: a level's play is the same however it was loaded.
std::vector<std::string> BotResults(const char* name, const std::string& gameScene, int& code) {
    const auto prefs = std::filesystem::temp_directory_path() / name;
    Options options = HeadlessBotOptions(prefs, 3);
    options.Seed = 5;
    options.GameScene = gameScene;
    std::FILE* out = std::tmpfile();
    EXPECT_NE(out, nullptr);
    if (!out) return {};
    code = RunApplication(options, out);
    std::vector<std::string> lines = Lines(out);
    std::fclose(out);
    std::filesystem::remove_all(prefs);
    return lines;
}

TEST(BotRun, ThreeLevelsEndTheSameInTheAddressAndTheAdditiveMode) {
    int addressCode = -1, additiveCode = -1;
    const std::vector<std::string> address = BotResults("wh_bot_address", "", addressCode);
    const std::vector<std::string> additive = BotResults("wh_bot_additive", "GameAdditive", additiveCode);
    EXPECT_EQ(addressCode, 0);
    EXPECT_EQ(additiveCode, 0);
    ASSERT_EQ(address.size(), 3u);
    for (const std::string& line : address)
        EXPECT_NE(line.find(", money "), std::string::npos) << "a result line: " << line;
    EXPECT_EQ(additive, address);
}

// The program's own run: the bot never hangs the headless runner. A level ends (or, on a road that has
// nothing to end it, the bot says so and stops with its own code). Memory is measured at each level end.
TEST(BotRun, TheHeadlessBotReportsEveryLevelItPlays) {
    const auto prefs = std::filesystem::temp_directory_path() / "wh_bot_run";
    Options options = HeadlessBotOptions(prefs, 2);
    options.MemoryEvery = 1;
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    const int code = RunApplication(options, out);
    const std::vector<std::string> lines = Lines(out);
    const std::vector<std::string> memory = Lines(out, "soak:");
    std::fclose(out);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(code, Bot::ExitHang) << lines.back();
    if (code == 0) {
        EXPECT_EQ(lines.size(), 2u);
        ASSERT_EQ(memory.size(), 3u);
        EXPECT_EQ(memory[0].rfind("soak: after 1 levels: resident ", 0), 0u) << memory[0];
        EXPECT_EQ(memory[1].rfind("soak: after 2 levels: resident ", 0), 0u) << memory[1];
        EXPECT_EQ(memory[2].rfind("soak: 2 levels, resident after 1 levels ", 0), 0u) << memory[2];
        for (const std::string& m : memory) EXPECT_EQ(m.find("unknown"), std::string::npos) << m;
    } else {
        EXPECT_EQ(code, Bot::ExitNoEnd);
        EXPECT_NE(lines.back().find("nothing ended the level"), std::string::npos) << lines.back();
    }
    std::filesystem::remove_all(prefs);
}

} // namespace
} // namespace wh::app
