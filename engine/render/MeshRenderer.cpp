#include "engine/render/MeshRenderer.h"

#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace wh::render {
namespace {
std::vector<MeshRenderer*>& EnabledList() {
    static std::vector<MeshRenderer*> list;
    return list;
}
std::vector<RenderSettings*>& SettingsList() {
    static std::vector<RenderSettings*> list;
    return list;
}
} // namespace

void MeshRenderer::OnEnabled() {
    if (_listIndex >= 0) return;
    auto& list = EnabledList();
    _listIndex = static_cast<int>(list.size());
    list.push_back(this);
}

void MeshRenderer::OnDisabled() {
    if (_listIndex < 0) return;
    // Order-keeping erase: draw order within a batch then stays the enabling order, run after run.
    auto& list = EnabledList();
    list.erase(list.begin() + _listIndex);
    for (size_t i = static_cast<size_t>(_listIndex); i < list.size(); ++i)
        list[i]->_listIndex = static_cast<int>(i);
    _listIndex = -1;
}

MeshRenderer::~MeshRenderer() {
    OnDisabled();
}

Matrix4 MeshRenderer::ModelMatrix() const {
    Matrix4 m = GetTransform().LocalToWorld();
    if (Center != Vector3(0)) m = glm::translate(m, Center);
    if (Size != Vector3(1)) m = glm::scale(m, Size);
    return m;
}

const std::vector<MeshRenderer*>& MeshRenderer::Enabled() {
    return EnabledList();
}

void RenderSettings::OnEnabled() {
    auto& list = SettingsList();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void RenderSettings::OnDisabled() {
    std::erase(SettingsList(), this);
}

RenderSettings::~RenderSettings() {
    OnDisabled();
}

bool RenderSettings::Any() {
    return !SettingsList().empty();
}

Environment RenderSettings::Current() {
    const auto& list = SettingsList();
    return list.empty() ? Environment{} : list.front()->Get();
}

} // namespace wh::render
