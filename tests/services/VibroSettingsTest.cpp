/*
 * Checks the vibration switch from its stored number to the haptic call it gates. Creating a
 * VibroSettings loads the stored value into a static switch, SetVibro changes and saves it, and
 * PlayHaptic obeys it. The tests use an in-memory preference store, so they can look at the keys
 * and count the saves directly.
 */
#include "services/VibroSettings.h"
#include "app/Container.h"
#include "engine/haptics/Haptics.h"
#include "engine/prefs/Prefs.h"
#include "services/PlayHaptic.h"
#include "services/VibroSettingsInstaller.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace wh::services {
namespace {

class VibroSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefs::Prefs::SetStore(store);
        // The haptic records are static and would otherwise carry over from earlier tests into the
        // count checked below.
        haptics::Haptics::ClearRecords();
    }
    // The global preferences use the fixture's own store, so they must let go of it before the
    // fixture is destroyed.
    void TearDown() override { prefs::Prefs::ResetStore(); }
    prefs::MemoryStore store;
};

TEST_F(VibroSettingsTest, StoredValueReadsAsOnOnlyWhenItIsOneOrMissing) {
    struct Case {
        std::optional<int> Stored;
        bool Enabled;
    };
    const std::vector<Case> cases = {{std::nullopt, true}, {1, true}, {0, false}, {2, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored ? std::to_string(*c.Stored) : std::string("no key"));
        // The cases share one store, so the number left by the previous case is removed first.
        store.DeleteKey(VibroSettings::Key);
        if (c.Stored) store.SetInt(VibroSettings::Key, *c.Stored);
        VibroSettings settings; // loads
        EXPECT_EQ(VibroSettings::VibroEnabled(), c.Enabled);
        // This can fail only in the case without a key, where a key afterwards would mean that
        // loading wrote one.
        EXPECT_FALSE(store.HasKey(VibroSettings::Key) && !c.Stored) << "loading writes nothing";
    }
}

TEST_F(VibroSettingsTest, SetVibroSetsTheSwitchAndSavesAtOnce) {
    VibroSettings settings;
    const int saves = store.SaveCount();
    settings.SetVibro(false);
    EXPECT_FALSE(VibroSettings::VibroEnabled());
    // The fallback of -5 is never a stored value here, so a missing key can't pass for a saved 0.
    EXPECT_EQ(store.GetInt(VibroSettings::Key, -5), 0);
    EXPECT_EQ(store.SaveCount(), saves + 1);
    settings.SetVibro(true);
    EXPECT_TRUE(VibroSettings::VibroEnabled());
    EXPECT_EQ(store.GetInt(VibroSettings::Key, -5), 1);
    EXPECT_EQ(store.SaveCount(), saves + 2);
}

TEST_F(VibroSettingsTest, InstallerBindsALoadedSettingThatLivesWithTheContainer) {
    store.SetInt(VibroSettings::Key, 0);
    VibroSettingsInstaller installer;
    // Points to the setting that lives with the container, so it is valid only until the inner
    // block ends.
    VibroSettings* bound = nullptr;
    {
        app::Container container(std::vector<app::IInstaller*>{&installer});
        container.Install();
        ASSERT_TRUE(container.SafeGetComponent(bound));
        ASSERT_NE(bound, nullptr);
        EXPECT_FALSE(VibroSettings::VibroEnabled()) << "the switch holds the stored value from install on";
        bound->SetVibro(true);
        EXPECT_EQ(store.GetInt(VibroSettings::Key, -5), 1);
    }
}

TEST_F(VibroSettingsTest, PlayHapticPlaysOnlyWhileVibrationIsOn) {
    VibroSettings settings;
    settings.SetVibro(true);
    EXPECT_TRUE(PlayHaptic(haptics::HapticPattern::Success));
    settings.SetVibro(false);
    EXPECT_FALSE(PlayHaptic(haptics::HapticPattern::Failure));
    // Two calls but one record: the refused call never reached the haptics. The size is asserted
    // before the record is indexed.
    ASSERT_EQ(haptics::Haptics::Records().size(), 1u);
    EXPECT_TRUE(haptics::Haptics::Records()[0].IsPattern);
    EXPECT_EQ(haptics::Haptics::Records()[0].Pattern, haptics::HapticPattern::Success);
}

} // namespace
} // namespace wh::services
