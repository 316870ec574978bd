// What the level spawners show while a level loads.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/scene/Behaviour.h"
#include "engine/serial/Registry.h"
#include "engine/ui/Button.h"

#include <string>

namespace wh::levels {

class LevelLoadingView : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "LevelLoadingView"; }
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Loading progress, 0..1.
    virtual void RecordProgress(float progress) = 0;
};

// A loading view shown and hidden by animator states, with an optional progress bar.
class AnimatedLevelLoadingView : public LevelLoadingView {
public:
    std::string_view TypeName() const override { return "AnimatedLevelLoadingView"; }
    static void Reflect(serial::TypeInfo<AnimatedLevelLoadingView>& t);

    // Activates the view and resets its bar; plays the show state unless the view counts as shown.
    void Show() override;
    void Hide() override;
    void RecordProgress(float progress) override;
    void Enable();
    // For the authored animation or scene; no code calls it.
    void Disable();

    bool Shown() const { return _shown; }

    scene::Ref<anim::Animator> _animator;
    scene::Ref<ui::Slider> _progress;
    bool _hasProgressView = false;
    std::string _showCode = "Show";
    std::string _hideCode = "Hide";
    bool _shown = true; // the view is up when the game starts
};

} // namespace wh::levels
