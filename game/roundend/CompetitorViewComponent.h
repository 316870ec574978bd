// A computer competitor of the sprint race: puts its Competitor on its entity and shows its grade's look.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/serial/Registry.h"
#include "game/core/ViewComponents.h"

#include <cstdint>
#include <vector>

namespace wh::game::roundend {

struct SprintCompetitorData;

class CompetitorViewComponent : public ViewComponent {
public:
    std::string_view TypeName() const override { return "CompetitorViewComponent"; }
    static void Reflect(serial::TypeInfo<CompetitorViewComponent>& t);

    // Gives the entity its Competitor and poses the animator for its grade, standing.
    void EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) override;
    // Design time: takes over the finish's data for this competitor and shows the look of its grade (a
    // grade without a look shows none).
    void SetData(const SprintCompetitorData& data);

    scene::Ref<anim::Animator> Animator;
    std::vector<scene::ObjectRef> Grades; // one look per grade; exactly one is active
    std::vector<scene::ObjectRef> Sticks; // shown only for GradeWithSticks
    int32_t GradeWithSticks = 1;
    int32_t InitialGrade = 0;
    float CompetitorTimeToMaxSpeed = 5;
    scene::TransformRef StartPoint;
    scene::TransformRef FinishPoint;
    float MaxSpeed = 0;
};

} // namespace wh::game::roundend
