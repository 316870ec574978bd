/*
 * Carries a competitor's settings from the design data into the race. SetData stores them in the
 * component's fields, and EntityInit copies those fields into the entity's Competitor, which
 * RoundFinishSprintSystem then moves. SetData must therefore come before EntityInit: a later call
 * changes the look but not the running Competitor.
 */
#include "game/roundend/CompetitorViewComponent.h"

#include "engine/scene/SceneObject.h"
#include "game/roundend/FinishSprintViewComponent.h"
#include "game/roundend/SprintComponents.h"

namespace wh::game::roundend {

void CompetitorViewComponent::Reflect(serial::TypeInfo<CompetitorViewComponent>& t) {
    t.Field("Animator", &CompetitorViewComponent::Animator)
        .Field("Grades", &CompetitorViewComponent::Grades)
        .Field("Sticks", &CompetitorViewComponent::Sticks)
        .Field("GradeWithSticks", &CompetitorViewComponent::GradeWithSticks)
        .Field("InitialGrade", &CompetitorViewComponent::InitialGrade)
        .Field("CompetitorTimeToMaxSpeed", &CompetitorViewComponent::CompetitorTimeToMaxSpeed)
        .Field("StartPoint", &CompetitorViewComponent::StartPoint)
        .Field("FinishPoint", &CompetitorViewComponent::FinishPoint)
        .Field("MaxSpeed", &CompetitorViewComponent::MaxSpeed);
}

void CompetitorViewComponent::EntityInit(ecs::Entity ecsEntity, ecs::World&, bool) {
    // Assigning a whole new value also puts the members not named here back to their defaults.
    ecsEntity.Get<Competitor>() = {.Animator = Animator,
                                   .CompetitorTimeToMaxSpeed = CompetitorTimeToMaxSpeed,
                                   .StartPoint = StartPoint,
                                   .FinishPoint = FinishPoint,
                                   .MaxSpeed = MaxSpeed};
    if (anim::Animator* animator = Animator.Get()) {
        // A grade is a quarter step of the blend: grade 0 gives 0, grade 2 gives 0.5 and grade 4
        // gives 1.
        animator->SetFloat("StageBlend", static_cast<float>(InitialGrade) * 0.25f);
        animator->SetBool("Walk", false);
    }
}

void CompetitorViewComponent::SetData(const SprintCompetitorData& data) {
    for (const scene::ObjectRef& look : Grades)
        if (look) look->SetActive(false);
    // The sign is tested before the cast, which would turn a negative grade into a huge index.
    if (data.CompetitorGrade >= 0 && static_cast<size_t>(data.CompetitorGrade) < Grades.size())
        if (scene::SceneObject* look = Grades[static_cast<size_t>(data.CompetitorGrade)].Get())
            look->SetActive(true);
    for (const scene::ObjectRef& stick : Sticks)
        if (stick) stick->SetActive(GradeWithSticks == data.CompetitorGrade);
    InitialGrade = data.CompetitorGrade;
    CompetitorTimeToMaxSpeed = data.CompetitorTimeToMaxSpeed;
    StartPoint = data.StartPoint;
    FinishPoint = data.FinishPoint;
    MaxSpeed = data.MaxSpeed;
}

} // namespace wh::game::roundend
