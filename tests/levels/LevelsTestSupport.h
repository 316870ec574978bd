// A fresh in-memory preferences store and a seeded generator for every test of the level module, a
// loading view that records what the spawners ask of it, and files written into a throw-away folder.
#pragma once

#include "engine/core/Random.h"
#include "engine/prefs/Prefs.h"
#include "levels/LevelLoadingView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace wh::levels::testing {

class PrefsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        prefs::Prefs::SetStore(store);
        Random::Seed(1234);
    }
    void TearDown() override { prefs::Prefs::ResetStore(); }

    prefs::MemoryStore store;
};

class RecordingLoadingView : public LevelLoadingView {
public:
    void Show() override { Calls.push_back("Show"); }
    void Hide() override { Calls.push_back("Hide"); }
    void RecordProgress(float progress) override { Progress.push_back(progress); }
    std::vector<std::string> Calls;
    std::vector<float> Progress;
};

inline void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

} // namespace wh::levels::testing
