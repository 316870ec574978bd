// The switchers that do their step at once and continue the chain in the same call: activate an object,
// enable a canvas with its pointer-hit tester, enable a pointer-hit tester.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/Canvas.h"
#include "ui/AScreenSwitcher.h"

namespace wh::uicore {

class ActiveSwitcher : public AScreenSwitcher {
public:
    std::string_view TypeName() const override { return "ActiveSwitcher"; }
    void Show(int current) override;
    void Hide(int current) override;

    scene::ObjectRef _screen;
};

class CanvasSwitcher : public AScreenSwitcher {
public:
    std::string_view TypeName() const override { return "CanvasSwitcher"; }
    void Show(int current) override;
    void Hide(int current) override;
    ui::Canvas* Canvas() const { return _canvas.Get(); }

    scene::Ref<ui::Canvas> _canvas;
    scene::Ref<ui::GraphicRaycaster> _raycaster;
};

class RaycasterSwitcher : public AScreenSwitcher {
public:
    std::string_view TypeName() const override { return "RaycasterSwitcher"; }
    void Show(int current) override;
    void Hide(int current) override;

    scene::Ref<ui::GraphicRaycaster> _raycaster;
};

} // namespace wh::uicore
