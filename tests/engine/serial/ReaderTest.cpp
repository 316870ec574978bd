/*
 * Checks how JSON files turn into live objects and how live trees are copied. Each test writes its
 * files through the fixture, then reads them through the store as a scene, a stored asset or a
 * template, and inspects fields, references and callbacks. Template tests continue with
 * scene::Instantiate, whose copies must be wired to themselves and not to their source. The last
 * tests copy trees built in code, without files. Expected pointers are compared by identity, since
 * an equal-looking object in the wrong tree would be an error.
 */
#include "SerialFixture.h"

#include "engine/scene/Instantiate.h"

#include <cmath>

namespace wh::serial::testing {
namespace {

using scene::SceneObject;

SceneObject* Root(scene::Scene& s, const char* name) {
    return s.Find(name);
}

// Object 1 gives each field a value to check, object 2 leaves most fields at their defaults, and
// object 3 holds references to both. A reference names an object by id, and the type of the field
// decides what is stored: the object, its transform or a component. Any isn't tied to one
// component type here, so its entry names the component as well.
TEST_F(SerialTest, SceneFileSetsEveryFieldKindAndWakesAfterTheWholeFile) {
    Write("scenes/All.scene.json", R"({"objects": [
      {"id": 1, "name": "Hero", "layer": 3,
       "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
       "components": [{"type": "Health", "Max": 42, "Count": 7, "Regen": 1.5, "Precise": 0.25, "Alive": false,
                       "Label": "hero", "Facing": "Right", "Tint": "#ff000080", "Size": [1, 2],
                       "Offset": [4, 5, 6], "Extra": [1, 2, 3, 4], "Turn": [45, 0, 0], "Steps": [3, 2, 1]}]},
      {"id": 2, "name": "Child", "parent": 1, "active": false,
       "components": [{"type": "Health", "Facing": 1, "Tint": [0, 1, 0], "enabled": false}]},
      {"id": 3, "name": "Wiring",
       "components": [{"type": "Linker", "Target": {"ref": 2}, "Anchor": {"ref": 1}, "Vital": {"ref": 1},
                       "List": [{"ref": 1}, null, {"ref": 2}],
                       "Path": [{"Position": [1, 1, 1], "Target": {"ref": 2}}],
                       "Any": {"ref": 2, "component": "Health"}, "// note": "comments are ignored"}]}
    ]})");
    scene::Scene scene("All", -1);
    std::string error;
    ASSERT_TRUE(store->ReadScene("scenes/All.scene.json", scene, error)) << error;

    SceneObject* hero = Root(scene, "Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->Layer(), 3);
    EXPECT_EQ(hero->GetTransform().LocalPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(hero->GetTransform().LocalScale(), Vector3(2, 2, 2));
    // The angle went from degrees to a rotation and back, so it is compared with a tolerance
    // instead of exactly.
    EXPECT_NEAR(math::ToEuler(hero->GetTransform().LocalRotation()).y, 90, 1e-3);
    auto* h = hero->GetComponent<Health>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Max, 42);
    // CreatedWithMax holds the Max that the creation callback saw. 42 is the value from the file,
    // so the fields were filled in before the callback ran.
    EXPECT_EQ(h->CreatedWithMax, 42) << "OnCreated ran before the fields were set";
    EXPECT_EQ(h->Count, 7u);
    EXPECT_EQ(h->Regen, 1.5f);
    EXPECT_EQ(h->Precise, 0.25);
    EXPECT_FALSE(h->Alive);
    EXPECT_EQ(h->Label, "hero");
    EXPECT_EQ(h->Facing, Side::Right);
    EXPECT_NEAR(h->Tint.R, 1, 1e-6);
    EXPECT_NEAR(h->Tint.G, 0, 1e-6);
    // The last two hex digits are alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(h->Tint.A, 128 / 255.0f, 1e-6);
    EXPECT_EQ(h->Size, Vector2(1, 2));
    EXPECT_EQ(h->Offset, Vector3(4, 5, 6));
    EXPECT_EQ(h->Extra, Vector4(1, 2, 3, 4));
    EXPECT_NEAR(math::ToEuler(h->Turn).x, 45, 1e-3);
    EXPECT_EQ(h->Steps, (std::vector<int>{3, 2, 1}));

    SceneObject* child = hero->FindChild("Child");
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->ActiveSelf());
    auto* ch = child->GetComponent<Health>();
    // An enum may be written by name, as in Hero, or by number: the 1 in the file is Side::Left.
    EXPECT_EQ(ch->Facing, Side::Left);
    // The file lists three channels, and the missing alpha becomes 1.
    EXPECT_EQ(ch->Tint, (Color{0, 1, 0, 1}));
    EXPECT_FALSE(ch->Enabled());
    EXPECT_EQ(ch->Label, "none") << "unset fields keep the code's defaults";

    auto* l = Root(scene, "Wiring")->GetComponent<Linker>();
    EXPECT_EQ(l->Target.Get(), child);
    // Anchor and Vital both name object 1, yet one yields its transform and the other its Health.
    EXPECT_EQ(l->Anchor.Get(), &hero->GetTransform());
    EXPECT_EQ(l->Vital.Get(), h);
    ASSERT_EQ(l->List.size(), 3u);
    EXPECT_EQ(l->List[0].Get(), hero);
    // The null in the file keeps its place as an empty entry, so the indices of the entries after
    // it don't shift.
    EXPECT_FALSE(l->List[1]);
    EXPECT_EQ(l->List[2].Get(), child);
    ASSERT_EQ(l->Path.size(), 1u);
    EXPECT_EQ(l->Path[0].Target.Get(), child);
    EXPECT_EQ(l->Any.As<Health>(), ch);
}

// A and B name each other. Loading A brings in B, whose Next must end at the same A rather than at
// a second copy, so A has to be known under its address by the time B's reference is linked. A
// store that loaded afresh for each reference would never finish.
TEST_F(SerialTest, StoredAssetsAreLoadedOncePerAddressAndNamed) {
    Write("config/A.json", R"({"type": "Config", "Lives": 5, "Next": {"asset": "config/B"}})");
    Write("config/B.json", R"({"type": "Config", "Lives": 6, "Next": {"asset": "config/A"}})");
    std::string error;
    auto* a = store->LoadAs<Config>("config/A", error);
    ASSERT_NE(a, nullptr) << error;
    EXPECT_EQ(a->AssetName(), "A");
    EXPECT_EQ(a->Lives, 5);
    ASSERT_TRUE(a->Next);
    EXPECT_EQ(a->Next->Lives, 6);
    EXPECT_EQ(a->Next->Next.Get(), a) << "assets may refer to each other in a circle";
    EXPECT_EQ(a->Next.Address, "config/B");
    // Asking for B by address returns the object that A's reference already brought in, and the
    // count stays at two.
    EXPECT_EQ(store->LoadAs<Config>("config/B", error), a->Next.Get());
    EXPECT_EQ(store->Count(), 2u);
}

// The address differs from the path of the file. Without the catalog entry, an address is taken as
// the path minus .json, as in the test above, and no Configs/Main.json exists.
TEST_F(SerialTest, CatalogAddressesMapToFiles) {
    Write("catalog.json", R"({"addresses": {"Configs/Main": "config/Main.json"}})");
    Write("config/Main.json", R"({"type": "Config", "Lives": 9})");
    std::string error;
    ASSERT_TRUE(store->LoadCatalog(error)) << error;
    auto* c = store->LoadAs<Config>("Configs/Main", error);
    ASSERT_NE(c, nullptr) << error;
    EXPECT_EQ(c->Lives, 9);
    EXPECT_EQ(c->AssetName(), "Main");
}

// Templates: an object tree loaded once, instanced by other files with overrides.
class TemplateTest : public SerialTest {
protected:
    // Runs for each test of this fixture, after the base constructor, so Write is usable and each
    // test starts with its own Coin file. All references stay inside the tree, which lets the
    // tests tell a reference moved to the copy from one still aimed at the template.
    TemplateTest() {
        // Coin: root 1 (Linker wired to its own child and its own Health), child 2 with a Pickup.
        Write("templates/Coin.json", R"({"objects": [
          {"id": 1, "name": "Coin", "components": [
             {"type": "Linker", "Target": {"ref": 2}, "Vital": {"ref": 2}, "Anchor": {"ref": 2},
              "List": [{"ref": 1}, {"ref": 2}], "Path": [{"Target": {"ref": 2}}],
              "Any": {"ref": 2, "component": "Pickup"}}]},
          {"id": 2, "name": "Visual", "parent": 1, "components": [{"type": "Pickup", "Value": 1, "Max": 3}]}
        ]})");
    }
};

// The level places Coin twice, once with overrides and once plain. An override's target is an id
// inside the template, so 2 means Coin's child. A reference from outside needs a path: [5, 2] is
// the child with id 2 within instance 5, and [6, 2] is the same child in the other instance.
TEST_F(TemplateTest, InstanceReferencesPointIntoTheCopyAndOverridesApply) {
    Write("levels/L.json", R"({"objects": [
      {"id": 1, "name": "Level"},
      {"id": 5, "template": "templates/Coin", "parent": 1, "name": "Gold", "transform": {"position": [0, 0, 9]},
       "overrides": [{"target": 2, "component": "Pickup", "fields": {"Value": 50, "Label": "gold"}},
                     {"target": 2, "name": "Shiny", "layer": 4}]},
      {"id": 6, "template": "templates/Coin", "parent": 1},
      {"id": 7, "name": "Watcher", "parent": 1,
       "components": [{"type": "Linker", "Target": {"ref": [5, 2]}, "Vital": {"ref": [6, 2]}}]}
    ]})");
    std::string error;
    Template* level = store->LoadTemplate("levels/L", error);
    ASSERT_NE(level, nullptr) << error;
    // The test never loads Coin itself; reading the level did so, and it is found in the store
    // under its own address.
    Template* coin = dynamic_cast<Template*>(store->Find("templates/Coin"));
    ASSERT_NE(coin, nullptr);

    SceneObject& copy = scene::Instantiate(*level->Root());
    EXPECT_TRUE(copy.ActiveInHierarchy());
    // Children keep the order of the file: the two coins first, then the watcher.
    ASSERT_EQ(copy.Children().size(), 3u);
    SceneObject* gold = copy.Children()[0];
    SceneObject* plain = copy.Children()[1];
    EXPECT_EQ(gold->Name(), "Gold");
    EXPECT_EQ(plain->Name(), "Coin");
    EXPECT_EQ(gold->GetTransform().LocalPosition(), Vector3(0, 0, 9));

    SceneObject* shiny = gold->Children()[0];
    EXPECT_EQ(shiny->Name(), "Shiny");
    EXPECT_EQ(shiny->Layer(), 4);
    auto* pickup = shiny->GetComponent<Pickup>();
    EXPECT_EQ(pickup->Value, 50);
    EXPECT_EQ(pickup->Label, "gold");
    EXPECT_EQ(pickup->Max, 3) << "fields not overridden keep the template's values";
    EXPECT_EQ(plain->Children()[0]->GetComponent<Pickup>()->Value, 1)
        << "the override touched one instance only";
    // Checked on the loaded template because overrides that wrote through to it would also change
    // later instances.
    EXPECT_EQ(coin->Root()->Children()[0]->GetComponent<Pickup>()->Value, 1)
        << "the template itself is unchanged";

    // Every reference inside an instance points into that very instance.
    for (SceneObject* instance : {gold, plain}) {
        auto* link = instance->GetComponent<Linker>();
        SceneObject* visual = instance->Children()[0];
        EXPECT_EQ(link->Target.Get(), visual);
        EXPECT_EQ(link->Anchor.Get(), &visual->GetTransform());
        // Vital resolves to the Pickup, although in the scene test the same field took a plain
        // Health: a component of a derived type satisfies a reference to its base.
        EXPECT_EQ(link->Vital.Get(), visual->GetComponent<Pickup>());
        EXPECT_EQ(link->List[0].Get(), instance);
        EXPECT_EQ(link->List[1].Get(), visual);
        EXPECT_EQ(link->Path[0].Target.Get(), visual);
        EXPECT_EQ(link->Any.As<Pickup>(), visual->GetComponent<Pickup>());
    }
    // References by id path reach into instances.
    auto* watcher = copy.Children()[2]->GetComponent<Linker>();
    EXPECT_EQ(watcher->Target.Get(), shiny);
    EXPECT_EQ(watcher->Vital.Get(), plain->Children()[0]->GetComponent<Pickup>());

    // These lookups run on the template, not on the copy, and use ids from the file. An unknown id
    // at the end of a path gives null.
    EXPECT_EQ(level->FindByIdPath({5, 2})->Name(), "Shiny");
    EXPECT_EQ(level->FindById(7)->Name(), "Watcher");
    EXPECT_EQ(level->FindByIdPath({5, 9}), nullptr);
}

TEST_F(TemplateTest, TemplatesAreInactiveAndOutsideLoadedScenes) {
    std::string error;
    Template* coin = store->LoadTemplate("templates/Coin", error);
    ASSERT_NE(coin, nullptr) << error;
    EXPECT_TRUE(coin->Root()->ActiveSelf());
    // The root's own flag stays true while the hierarchy counts as inactive. A copy keeps that
    // flag and so becomes active once it lives outside the template.
    EXPECT_FALSE(coin->Root()->ActiveInHierarchy());
    EXPECT_EQ(coin->Root()->GetComponent<Linker>()->IsActiveAndEnabled(), false);
    // The file sets Max to 3, so a creation callback would have recorded 3. The untouched -1 shows
    // that none ran.
    EXPECT_EQ(coin->Root()->Children()[0]->GetComponent<Pickup>()->CreatedWithMax, -1)
        << "no callbacks in templates";
    for (const auto& s : runtime.LoadedScenes()) EXPECT_TRUE(s->Roots().empty());
    // A second load returns the same object, so pointers to a template obtained earlier still
    // match.
    EXPECT_EQ(store->LoadTemplate("templates/Coin", error), coin);
}

// Builds a tree with one reference to a child, one to a component inside the tree and one to an
// object outside it. References into the tree must move to the copy, while the one leading out
// must stay as it is.
TEST_F(SerialTest, InstantiateCopiesALiveTreeAndKeepsOutsideReferences) {
    SceneObject& outside = runtime.CreateObject("outside");
    SceneObject& a = runtime.CreateObject("a");
    SceneObject& b = runtime.CreateObject("b", &a);
    auto& health = b.AddComponent<Health>();
    health.Max = 77;
    auto& link = a.AddComponent<Linker>();
    link.Target = &b;
    link.Anchor = &outside;
    link.Vital = &health;
    link.Scratch = 5;

    SceneObject& copy = scene::Instantiate(a);
    auto* copyLink = copy.GetComponent<Linker>();
    SceneObject* copyB = copy.Children()[0];
    EXPECT_EQ(copyLink->Target.Get(), copyB);
    EXPECT_EQ(copyLink->Vital.Get(), copyB->GetComponent<Health>());
    EXPECT_EQ(copyLink->Anchor.Get(), &outside.GetTransform()) << "outside references are kept";
    EXPECT_EQ(copyB->GetComponent<Health>()->Max, 77);
    // The copy's callback saw 77, so its fields were copied before it ran.
    EXPECT_EQ(copyB->GetComponent<Health>()->CreatedWithMax, 77);
    EXPECT_EQ(copyLink->Scratch, 0) << "only registered fields are copied";

    // A handle to a destroyed object reads as null; the original stays intact.
    scene::ObjectRef handle = copyB;
    scene::Ref<Health> healthHandle = copyB->GetComponent<Health>();
    // The handles are checked after one more frame, so nothing is promised about them between this
    // call and that frame. The raw pointers into the copy must not be used after it, which is why
    // handles were taken first.
    runtime.Destroy(copy);
    engine.Frame(0.016f);
    EXPECT_FALSE(handle);
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(healthHandle.Get(), nullptr);
    EXPECT_EQ(link.Target.Get(), &b);
}

// The new parent is the very tree being copied. The copy must have one child, b. If the walk over
// a's children picked up the copy just attached there, the copy would contain itself. Afterwards a
// holds b and the copy, two children.
TEST_F(SerialTest, InstantiateUnderItselfCopiesTheTreeAsItWas) {
    SceneObject& a = runtime.CreateObject("a");
    runtime.CreateObject("b", &a);
    SceneObject& copy = scene::Instantiate(a, &a);
    EXPECT_EQ(copy.Parent(), &a);
    EXPECT_EQ(copy.Children().size(), 1u);
    EXPECT_EQ(a.Children().size(), 2u);
}

} // namespace
} // namespace wh::serial::testing
