// The init scene's starter: loads the game scene (build index 1, or the scene chosen at launch) a fixed
// delay after its first frame.
#pragma once

#include "app/Installers.h"

#include <string>

namespace wh::app {

class AppStartup : public AMonoInstaller {
public:
    static constexpr double LoadDelaySeconds = 0.89;
    static constexpr int GameSceneBuildIndex = 1;

    static void Reflect(serial::TypeInfo<AppStartup>& t);
    // The build list's scene of this name replaces build index 1 as the game scene; empty restores it.
    static void ChooseGameScene(std::string name) { ChosenGameScene() = std::move(name); }

    void Install(IContainer&) override {}
    void OnStart() override;
    void OnFrame() override;

    // Schedules the load once; later calls do nothing.
    void InitCallback();
    bool LoadStarted() const { return _loadStarted; }

private:
    void LoadGame();
    static std::string& ChosenGameScene() {
        static std::string name;
        return name;
    }

    bool _loadStarted = false;
    bool _loadDone = false;
    double _loadAt = 0; // engine time at which LoadGame runs
};

} // namespace wh::app
