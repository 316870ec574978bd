// The init scene's starter: loads the game scene (build index 1) a fixed delay after its first frame.
#pragma once

#include "app/Installers.h"

namespace wh::app {

class AppStartup : public AMonoInstaller {
public:
    static constexpr double LoadDelaySeconds = 0.89;
    static constexpr int GameSceneBuildIndex = 1;

    static void Reflect(serial::TypeInfo<AppStartup>& t);

    void Install(IContainer&) override {}
    void OnStart() override;
    void OnFrame() override;

    // Schedules the load once; later calls do nothing.
    void InitCallback();
    bool LoadStarted() const { return _loadStarted; }

private:
    void LoadGame();

    bool _loadStarted = false;
    bool _loadDone = false;
    double _loadAt = 0; // engine time at which LoadGame runs
};

} // namespace wh::app
