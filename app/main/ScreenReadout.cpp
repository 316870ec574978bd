/*
 * Rebuilds three JSON texts after each frame, for the screens, the HUD and the buttons, and sends
 * those that differ from what was last sent. AfterFrame finds the game's world once and hands it
 * to the three Describe methods, which read its screen components; without a world they still
 * build a valid, empty form. DescribeHud also leaves the plain label texts in _money, _diamonds
 * and _level for the trace. The button places come from the UI's draw list, which is why the hook
 * runs after drawing.
 */
#include "app/main/ScreenReadout.h"

#include "app/EcsStartup.h"
#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "ui/ECSUIScreen.h"
#include "ui/ScreenComponents.h"
#include "ui/hud/CurrentLevelPanel.h"
#include "ui/hud/HudViewRefs.h"
#include "ui/hud/MoneyCounter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace wh::app {
namespace {

// After everything of a frame, drawing included (and after the run reporter).
constexpr FramePosition AfterDraw{FrameStep::Render, 1001};

// to_chars writes no terminator, so the end pointer it returns sets the length. 24 characters hold
// the longest 64-bit number, 20 with its sign.
void AppendInt(std::string& out, long long value) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, written.ptr);
}

// A JSON string: quotes, backslashes and control characters escaped.
void AppendString(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // A tab or line break turns into a space here. The unsigned cast in the test keeps
            // UTF-8 bytes, negative where char is signed, out of this branch.
            out += ' ';
        } else {
            out += c;
        }
    }
    out += '"';
}

// The component's Active flag is not enough: the screen's handle must still resolve and its object
// must be active along with its parents.
bool Shown(const uicore::UIScreen& screen) {
    const uicore::ECSUIScreen* s = screen.Screen.Get();
    return screen.Active && s && s->Object().ActiveInHierarchy();
}

// The label's text while it is drawn into `shown` ("" when not drawn), and as JSON (null when not drawn).
void AppendLabel(std::string& out, const ui::TextLabel* label, std::string& shown) {
    if (label && label->Object().ActiveInHierarchy()) {
        shown = label->Text;
        AppendString(out, label->Text);
    } else {
        // Cleared so that the trace says "" for a hidden label rather than repeating its last
        // text.
        shown.clear();
        out += "null";
    }
}

} // namespace

ScreenReadout::~ScreenReadout() {
    // The hook's lambda holds this, so it is removed first; the engine must still be alive here.
    if (_hookEngine) _hookEngine->RemoveHook(_hook);
}

void ScreenReadout::InstallAfterFrame(Engine& engine) {
    // Installing again moves the hook, so the read-out is not built twice a frame.
    if (_hookEngine) _hookEngine->RemoveHook(_hook);
    _hookEngine = &engine;
    _hook = engine.AddHook(AfterDraw, [this, &engine] { AfterFrame(engine.Time().FrameCount); });
}

// Asks the remembered startup first. Only when that handle gives nothing are the loaded scenes
// searched root by root, and the first startup found is remembered. Null when there is no scene
// runtime or no startup yet.
ecs::World* ScreenReadout::GameWorld() {
    if (EcsStartup* startup = _startup.Get()) return startup->GetWorld();
    if (!Engine::FindCurrentService<scene::Runtime>()) return nullptr;
    for (const auto& s : Engine::CurrentService<scene::Runtime>().LoadedScenes())
        for (scene::SceneObject* root : s->Roots())
            if (auto* startup = root->GetComponentInChildren<EcsStartup>()) {
                _startup = startup;
                return startup->GetWorld();
            }
    return nullptr;
}

void ScreenReadout::AfterFrame(uint64_t frame) {
    ecs::World* world = GameWorld();
    DescribeScreens(world);
    DescribeHud(world);
    DescribeButtons(world);
    Publish(ScreensKey, _screens, _publishedScreens);
    // Has to come before the HUD's Publish, which overwrites _publishedHud and would make this
    // comparison find no change.
    if (_trace && _hud != _publishedHud)
        _trace->Write(frame, "hud", {{"money", _money}, {"diamonds", _diamonds}, {"level", _level}});
    Publish(HudKey, _hud, _publishedHud);
    Publish(ButtonsKey, _buttons, _publishedButtons);
}

void ScreenReadout::Publish(const char* key, const std::string& text, std::string& published) {
    // A built text holds at least its brackets, so it differs from the empty initial value and the
    // first frame sends all three.
    if (text == published) return;
    published = text;
    platform::PublishJson(key, text);
}

void ScreenReadout::DescribeScreens(ecs::World* world) {
    // Layers in the order first seen; the main layer first and always.
    int32_t layers[8] = {0};
    // Only element 0 gets NoScreenID here and the rest are zero, so a newly found layer sets its
    // own below.
    int32_t ids[8] = {uicore::NoScreenID};
    size_t count = 1;
    if (world) {
        auto screens = world->GetFilter<ecs::Inc<uicore::UIScreen>>();
        for (int i : screens) {
            const uicore::UIScreen& s = screens.Get1(i);
            size_t k = std::find(layers, layers + count, s.Layer) - layers;
            if (k == count) {
                // A ninth distinct layer is left out, while screens on the eight known layers are
                // still read.
                if (count == std::size(layers)) continue;
                layers[count] = s.Layer;
                ids[count++] = uicore::NoScreenID;
            }
            // A layer whose screens are all hidden stays listed with NoScreenID. If two screens of
            // a layer are shown, the later one in the filter wins.
            if (Shown(s)) ids[k] = s.ID;
        }
    }
    _screens.clear();
    _screens += '{';
    for (size_t k = 0; k < count; ++k) {
        if (k) _screens += ',';
        // JSON keys must be strings, so the layer number is quoted: layer 0 showing screen 3 gives
        // {"0":3}.
        _screens += '"';
        AppendInt(_screens, layers[k]);
        _screens += "\":";
        AppendInt(_screens, ids[k]);
    }
    _screens += '}';
}

void ScreenReadout::DescribeHud(ecs::World* world) {
    const hud::MoneyCounter* counter = nullptr;
    const ui::TextLabel* level = nullptr;
    if (world) {
        auto counters = world->GetFilter<ecs::Inc<hud::MoneyCounterViewRef>>();
        for (int i : counters)
            if (const hud::MoneyCounter* c = counters.Get1(i).Value.Get();
                c && c->Object().ActiveInHierarchy())
                counter = c;
        auto screens = world->GetFilter<ecs::Inc<uicore::UIScreen>>();
        for (int i : screens) {
            const uicore::UIScreen& s = screens.Get1(i);
            if (!Shown(s)) continue;
            _levelScratch.clear();
            s.Screen.Get()->Object().GetComponentsInChildren(_levelScratch);
            // The last panel with a label wins, whether or not the label is visible; AppendLabel
            // decides that and writes null for a hidden one.
            for (const hud::CurrentLevelPanel* panel : _levelScratch)
                if (panel->_view.Get()) level = panel->_view.Get();
        }
    }
    _hud.clear();
    _hud += "{\"money\":";
    AppendLabel(_hud, counter ? counter->TextMoney.Get() : nullptr, _money);
    _hud += ",\"diamonds\":";
    AppendLabel(_hud, counter ? counter->TextDiamonds.Get() : nullptr, _diamonds);
    _hud += ",\"level\":";
    AppendLabel(_hud, level, _level);
    _hud += '}';
}

void ScreenReadout::DescribeButtons(ecs::World* world) {
    _buttons.clear();
    _buttons += '[';
    const ui::UiSystem* uiSystem = Engine::FindCurrentService<ui::UiSystem>();
    if (world && uiSystem) {
        // The lower bound keeps the divisions below from dividing by zero.
        const float scale = std::max(platform::PixelsPerCssPixel(), 1e-6f);
        const float height = uiSystem->ScreenSize().y;
        bool first = true;
        auto screens = world->GetFilter<ecs::Inc<uicore::UIScreen>>();
        for (int i : screens) {
            const uicore::UIScreen& s = screens.Get1(i);
            if (!Shown(s)) continue;
            _buttonScratch.clear();
            s.Screen.Get()->Object().GetComponentsInChildren(_buttonScratch);
            for (const ui::Button* button : _buttonScratch) {
                if (!button->IsActiveAndEnabled() || !button->IsInteractable()) continue;
                // The button's own graphic as last drawn gives its place on the screen.
                const auto& items = uiSystem->Items();
                auto item = std::find_if(items.begin(), items.end(), [&](const ui::DrawItem& d) {
                    return d.Object == &button->Object();
                });
                // A button whose object has no item in the draw list has no known place, so it is
                // not listed.
                if (item == items.end()) continue;
                // Grows a box around all corners, so a rotated graphic is reported by its upright
                // bounding box.
                float x0 = item->Corners[0].x, x1 = x0, y0 = item->Corners[0].y, y1 = y0;
                for (const Vector3& c : item->Corners) {
                    x0 = std::min(x0, c.x);
                    x1 = std::max(x1, c.x);
                    y0 = std::min(y0, c.y);
                    y1 = std::max(y1, c.y);
                }
                // A flag rather than the loop index, because buttons may be skipped and the list
                // runs on across screens.
                if (!first) _buttons += ',';
                first = false;
                _buttons += "{\"name\":";
                AppendString(_buttons, button->Object().Name());
                _buttons += ",\"x\":";
                AppendInt(_buttons, std::lround(x0 / scale));
                _buttons += ",\"y\":";
                // The UI's y grows upward and the page's downward, so the top edge y1 is measured
                // from the screen height: height 1600, y1 1500 and scale 2 give 50.
                AppendInt(_buttons, std::lround((height - y1) / scale));
                _buttons += ",\"w\":";
                AppendInt(_buttons, std::lround((x1 - x0) / scale));
                _buttons += ",\"h\":";
                AppendInt(_buttons, std::lround((y1 - y0) / scale));
                _buttons += '}';
            }
        }
    }
    _buttons += ']';
}

} // namespace wh::app
