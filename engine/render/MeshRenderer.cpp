/*
 * Lists drawing components in the current engine's render scene while they are enabled. The stored
 * scene pointer doubles as the listed flag, so repeated enabling adds nothing and the destructor
 * can repeat the disabling step. The static queries fall back to empty or default values when
 * there is no scene.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderScene.h"
#include "engine/scene/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>

namespace wh::render {

void MeshRenderer::OnEnabled() {
    if (_scene || !Engine::HasCurrent()) return;
    _scene = &RenderScene::Of(Engine::Current());
    _scene->Add(*this);
}

void MeshRenderer::OnDisabled() {
    if (_scene) _scene->Remove(*this);
    _scene = nullptr;
}

MeshRenderer::~MeshRenderer() {
    OnDisabled();
}

Matrix4 MeshRenderer::ModelMatrix() const {
    Matrix4 m = GetTransform().LocalToWorld();
    // Size acts on the mesh first, then Center, so Center is not scaled by Size. A vertex at y 0.5
    // with Size.y 2 and Center.y 1 lands at 2 in object space.
    if (Center != Vector3(0)) m = glm::translate(m, Center);
    if (Size != Vector3(1)) m = glm::scale(m, Size);
    return m;
}

const std::vector<MeshRenderer*>& MeshRenderer::Enabled() {
    static const std::vector<MeshRenderer*> none;
    RenderScene* scene = RenderScene::Find();
    return scene ? scene->Renderers() : none;
}

void RenderSettings::OnEnabled() {
    if (_scene || !Engine::HasCurrent()) return;
    _scene = &RenderScene::Of(Engine::Current());
    _scene->Add(*this);
}

void RenderSettings::OnDisabled() {
    if (_scene) _scene->Remove(*this);
    _scene = nullptr;
}

RenderSettings::~RenderSettings() {
    OnDisabled();
}

bool RenderSettings::Any() {
    const RenderScene* scene = RenderScene::Find();
    return scene && scene->HasSettings();
}

Environment RenderSettings::Current() {
    const RenderScene* scene = RenderScene::Find();
    return scene ? scene->CurrentEnvironment() : Environment{};
}

} // namespace wh::render
