// A walking obstacle's name, patrol and contact: it shows a name drawn from RandomNames, patrols between
// where it stands and TargetPoint when Moving, and on contact strikes (once), stops for good and turns to
// whoever touched it. Its trigger stays on.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/serial/Registry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/hazards/ObstacleViewComponent.h"

#include <string>
#include <vector>

namespace wh::game::hazards {

class MovingDude : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "MovingDude"; }
    static void Reflect(serial::TypeInfo<MovingDude>& t);

    void OnStart() override;
    void OnTriggerBegin(const scene::TriggerContact& contact) override;

    scene::Ref<ObstacleViewComponent> Dude;
    scene::TransformRef TargetPoint;
    bool Moving = false;
    float TimeToMove = 3; // seconds of one way
    std::vector<std::string> RandomNames;
    scene::Ref<ui::TextLabel> TextComponent;

private:
    scene::TransformRef Person() const;

    Vector3 _startPosition{0, 0, 0};
    tween::Sequence _sequence;
    bool _touched = false;
};

} // namespace wh::game::hazards
