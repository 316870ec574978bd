// A fresh in-memory preferences store and a seeded generator for every test of the level module.
#pragma once

#include "engine/core/Random.h"
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>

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

} // namespace wh::levels::testing
