#!/usr/bin/env bash
# Writes assets/scenes/GameAdditive.scene.json, the game scene of the additive level mode (--level-mode
# additive), from assets/scenes/Game.scene.json: the same scene with its level spawner in the additive-scene
# mode. Run it after changing the game scene; a test fails while the two disagree.
set -euo pipefail
cd "$(dirname "$0")/.."
sed -e 's|"// ": "Build index 1: |"// ": "Build index 2, written by scripts/make-additive-scene.sh from Game.scene.json, with levels loaded as scenes (--level-mode additive): |' \
    -e 's|"_spawnerMode": "addresable",|"_spawnerMode": "sceneAdditive",|' \
    -e 's|"_levels": {"asset": "config/LevelsCollection"},|"_additiveSceneSpawnerConfig": {"asset": "config/AdditiveSceneModeSpawnConfig"},|' \
    assets/scenes/Game.scene.json > assets/scenes/GameAdditive.scene.json
