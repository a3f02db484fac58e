/*
 * Pins down the order in which Engine creates, steps and destroys objects and their behaviours.
 * Most tests attach Probe components that write each step to a Journal, run whole frames, then
 * compare the journal with the expected lines or counts. Activation and creation outside a batch
 * act at once, while Destroy() only marks an object and the end of the frame removes it. Ref
 * handles and the engine's object list show what is left afterwards. The FrameClock tests check
 * how frame time is turned into fixed physics steps.
 */
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "probe.h"

#include <gtest/gtest.h>

namespace hk::test {
namespace {

using Lines = std::vector<std::string>;

// Makes exact journal comparisons possible: with a whole number of steps per frame, each frame
// adds one "fixed" line per live probe.
EngineConfig OneStepPerFrame() {
    EngineConfig c;
    c.fixedFrameTime = 0.02;  // exactly one physics step per frame
    return c;
}

TEST(Lifecycle, StepsOfOneObjectComeInFrameOrder) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine(OneStepPerFrame());
    GameObject* go = engine.CreateObject("a");
    go->AddComponent<Probe>(j, "a");
    EXPECT_EQ(j.lines, (Lines{"a.create", "a.enable"})) << "a live object is created inside AddComponent";

    engine.RunFrame();
    // The first frame adds "start" once, ahead of the physics step, so a behaviour is set up
    // before any per-frame work reaches it.
    EXPECT_EQ(j.lines, (Lines{"a.create", "a.enable", "a.start", "a.fixed", "a.update", "a.late"}));

    j.Clear();
    GameObject::Destroy(go);
    EXPECT_TRUE(j.lines.empty()) << "destruction waits for the end of the frame";
    engine.RunFrame();
    EXPECT_EQ(j.lines, (Lines{"a.disable", "a.destroy"})) << "a destroyed object is skipped for the rest of the frame";
}

TEST(Lifecycle, BatchCreatesTheWholeSceneBeforeAnythingStarts) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine(OneStepPerFrame());
    // Within a batch AddComponent holds back the creation step, so the journal stays empty until
    // EndCreationBatch().
    engine.BeginCreationBatch();
    GameObject* a = engine.CreateObject("a");
    a->AddComponent<Probe>(j, "a");
    GameObject* b = engine.CreateObject("b", &a->transform());
    b->AddComponent<Probe>(j, "b");
    GameObject* hidden = engine.CreateObject("hidden");
    // Switched off before the batch ends, so the object is passed over when the batch creates its
    // members.
    hidden->SetActive(false);
    hidden->AddComponent<Probe>(j, "hidden");
    EXPECT_TRUE(j.lines.empty());
    engine.EndCreationBatch();
    // Each object is created and enabled before the next one is touched; the pass does not create
    // them all first and enable them afterwards.
    EXPECT_EQ(j.lines, (Lines{"a.create", "a.enable", "b.create", "b.enable"}))
        << "an inactive object is not created at load";

    engine.RunFrame();
    j.Clear();
    hidden->SetActive(true);
    EXPECT_EQ(j.lines, (Lines{"hidden.create", "hidden.enable"})) << "created at its first activation";
    engine.RunFrame();
    EXPECT_EQ(j.Count("hidden.start"), 1);
    // Compares positions rather than the whole journal, since other probes write lines in the same
    // frame. A missing "start" would sit at end() and fail the check.
    EXPECT_LT(std::find(j.lines.begin(), j.lines.end(), "hidden.start") - j.lines.begin(),
              std::find(j.lines.begin(), j.lines.end(), "hidden.update") - j.lines.begin());
}

// The single-instance pattern: a second copy destroys its own object at creation.
class Single : public Behaviour {
public:
    // Shared by the whole class and so by every engine in the process. As a Ref it does not keep
    // its target alive; it reads empty once that is destroyed.
    static inline Ref<Single> Instance;
    Single(Journal& j) : _j(j) {}

protected:
    void OnCreate() override {
        // Returning before the assignment below leaves the first copy registered. The duplicate
        // only requests its own destruction, so it is still valid while this step finishes.
        if (Instance) {
            GameObject::Destroy(&gameObject());
            _j.Add("duplicate.create");
            return;
        }
        Instance = this;
    }
    void OnStart() override { _j.Add("start"); }
    void OnUpdate() override { _j.Add("update"); }
    void OnDestroy() override { _j.Add("destroy"); }

private:
    Journal& _j;
};

TEST(Lifecycle, DuplicateSingleInstanceNeverStartsButIsDestroyed) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine(OneStepPerFrame());
    // The static outlives any single test, so it is cleared to make the first copy here really the
    // first.
    Single::Instance.reset();
    GameObject* first = engine.CreateObject("first");
    first->AddComponent<Single>(j);
    // Without the batch, Single would run its creation step inside AddComponent, before the
    // sibling probe was even attached.
    engine.BeginCreationBatch();
    GameObject* second = engine.CreateObject("second");
    second->AddComponent<Single>(j);
    second->AddComponent<Probe>(j, "sibling");
    engine.EndCreationBatch();
    // The destroy request has already been made, but the object exists until the frame ends, so it
    // can still be referenced here.
    Ref<GameObject> secondRef(second);

    engine.RunFrame();
    // "start" and "update" come from the first copy, "destroy" from the second at the end of the
    // frame. OnDestroy therefore runs even for a behaviour that never started.
    EXPECT_EQ(j.lines, (Lines{"duplicate.create", "start", "update", "destroy"}));
    EXPECT_EQ(j.Count("sibling.create"), 0) << "destroying in the creation step stops the object's set-up";
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(Single::Instance.get(), first->GetComponent<Single>());

    GameObject::Destroy(first);
    engine.RunFrame();
    EXPECT_FALSE(Single::Instance) << "the class-wide reference reads unset after destruction";
}

TEST(Lifecycle, ObjectsMadeOrKilledMidFrame) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine(OneStepPerFrame());
    GameObject* spawner = engine.CreateObject("spawner");
    Probe* p = spawner->AddComponent<Probe>(j, "spawner");
    GameObject* victim = engine.CreateObject("victim");
    victim->AddComponent<Probe>(j, "victim");
    // Gets the start steps out of the way, so the next frame shows only what the callback causes.
    engine.RunFrame();
    j.Clear();

    p->onUpdate = [&](Probe&) {
        engine.CreateObject("child")->AddComponent<Probe>(j, "child");
        GameObject::Destroy(victim);
        // Keeps later frames from spawning again. It has to stay the last statement, because
        // clearing the function destroys the running lambda together with its captures.
        p->onUpdate = nullptr;
    };
    engine.RunFrame();
    EXPECT_EQ(j.Count("child.create"), 1);
    EXPECT_EQ(j.Count("child.update"), 0) << "a behaviour made during the per-frame pass starts next frame";
    EXPECT_EQ(j.Count("victim.late"), 0) << "no step after a destroy request";
    EXPECT_EQ(j.Count("victim.destroy"), 1);
    j.Clear();
    engine.RunFrame();
    EXPECT_EQ(j.Count("child.start"), 1);
    EXPECT_EQ(j.Count("child.update"), 1);
}

TEST(Lifecycle, DeactivationSwitchesOffTheWholeTree) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine(OneStepPerFrame());
    GameObject* root = engine.CreateObject("root");
    GameObject* child = engine.CreateObject("child", &root->transform());
    Probe* cp = child->AddComponent<Probe>(j, "child");
    engine.RunFrame();
    j.Clear();

    root->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // The child's own flag is untouched; only the combined state follows the parent. That is how
    // the child comes back by itself when the root is switched on.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(cp->isActiveAndEnabled());
    engine.RunFrame();
    // Only the switch-off is logged: the frame that follows adds no fixed, update or late line.
    EXPECT_EQ(j.lines, (Lines{"child.disable"}));

    j.Clear();
    root->SetActive(true);
    engine.RunFrame();
    EXPECT_EQ(j.lines, (Lines{"child.enable", "child.fixed", "child.update", "child.late"})) << "no second start";

    j.Clear();
    cp->SetEnabled(false);
    engine.RunFrame();
    EXPECT_EQ(j.lines, (Lines{"child.disable"})) << "a disabled behaviour gets no steps";
}

// A plain interface that does not derive from Behaviour, used to check that references and
// look-ups work through a second base class.
class Marker {
public:
    virtual ~Marker() = default;
};
class Marked : public Behaviour, public Marker {};
class MoreMarked : public Marked {};

TEST(Lifecycle, ReferencesReadEmptyAfterDestruction) {
    Engine engine;
    GameObject* root = engine.CreateObject("root");
    GameObject* child = engine.CreateObject("child", &root->transform());
    auto* m = child->AddComponent<MoreMarked>();
    Ref<GameObject> rootRef(root), childRef(child);
    Ref<Marked> compRef(m);
    // The cast moves the pointer to the Marker part, which need not share an address with the
    // Behaviour part. The reference must still notice the component's end through it.
    Ref<Marker> interfaceRef(static_cast<Marker*>(m));
    Ref<Behaviour> baseRef = compRef;
    ASSERT_TRUE(interfaceRef);
    EXPECT_EQ(baseRef.get(), m);

    GameObject::Destroy(root);
    EXPECT_TRUE(childRef) << "still there until the end of the frame";
    // Only the root was passed to Destroy(), yet the child is marked at once: the request covers
    // the whole subtree.
    EXPECT_TRUE(child->isDestroying());
    engine.RunFrame();
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(compRef);
    EXPECT_FALSE(interfaceRef);
    EXPECT_FALSE(baseRef);
    EXPECT_EQ(engine.objects().size(), 0u);
}

TEST(Lifecycle, ComponentLookUpMatchesSubclassesAndInterfaces) {
    Engine engine;
    GameObject* root = engine.CreateObject("root");
    GameObject* a = engine.CreateObject("a", &root->transform());
    GameObject* b = engine.CreateObject("b", &root->transform());
    // Created last but placed under `a`, so finding it before `b` proves the search follows the
    // tree and not creation order.
    GameObject* deep = engine.CreateObject("deep", &a->transform());
    auto* inDeep = deep->AddComponent<MoreMarked>();
    auto* inB = b->AddComponent<Marked>();
    a->SetActive(false);

    EXPECT_EQ(root->GetComponentInChildren<Marker>(), static_cast<Marker*>(inDeep)) << "depth-first, inactive included";
    // Passing false skips inactive objects. `deep` is active itself but sits under the inactive
    // `a`, so the search goes on to `b`.
    EXPECT_EQ(root->GetComponentInChildren<Marked>(false), inB);
    // The upward search begins with the object itself. For the same reason the root, which has no
    // component and no parent, finds nothing.
    EXPECT_EQ(deep->GetComponentInParent<Marked>(), inDeep);
    EXPECT_EQ(root->GetComponentInParent<Marked>(), nullptr);
    std::vector<Marked*> all;
    root->GetComponentsInChildren(all);
    // Inactive objects are included by default here, so both the component under `a` and the one
    // on `b` are collected.
    EXPECT_EQ(all.size(), 2u);
}

TEST(Lifecycle, SurvivorsOutliveDestroyAll) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    GameObject* keep = engine.CreateObject("keep");
    // The mark is set on the child but must hold for the root above it, since destroying the root
    // would take the child along.
    engine.CreateObject("keepChild", &keep->transform())->SetSurvivesLoads();
    GameObject* drop = engine.CreateObject("drop");
    drop->AddComponent<Probe>(j, "drop");
    EXPECT_TRUE(keep->survivesLoads());

    engine.DestroyAllExceptSurvivors();
    EXPECT_EQ(j.Count("drop.destroy"), 1) << "at once, not at the end of a frame";
    ASSERT_EQ(engine.objects().size(), 2u);
    EXPECT_EQ(engine.RootObjects().at(0), keep);
}

TEST(Lifecycle, DestructionStepsMayDestroyMore) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    GameObject* other = engine.CreateObject("other");
    other->AddComponent<Probe>(j, "other");
    class Chain : public Behaviour {
    public:
        Ref<GameObject> next;
        // Requests another destruction while the end-of-frame pass is already running. The same
        // RunFrame() must pick it up, or `other` would linger for another frame.
        void OnDestroy() override { GameObject::Destroy(next.get()); }
    };
    GameObject* first = engine.CreateObject("first");
    first->AddComponent<Chain>()->next = other;
    GameObject::Destroy(first);
    engine.RunFrame();
    EXPECT_EQ(j.Count("other.destroy"), 1);
    EXPECT_TRUE(engine.objects().empty());
}

TEST(FrameClock, TimeScaleZeroStopsScaledTimeAndPhysicsSteps) {
    EngineConfig c;
    c.fixedFrameTime = 0.05;  // 2.5 physics steps per frame
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine(c);
    float seenInStep = 0;
    auto* p = engine.CreateObject("p")->AddComponent<Probe>(j, "p");
    p->onFixed = [&](Probe&) { seenInStep = Time::DeltaTime(); };
    engine.RunFrame();
    engine.RunFrame();
    // Two frames of 0.05 s make 0.10 s, which is five steps of 0.02 s. The half step left by the
    // first frame is carried over, not lost.
    EXPECT_EQ(j.Count("p.fixed"), 5) << "steps catch up with scaled time";
    EXPECT_FLOAT_EQ(seenInStep, 0.02f) << "frame time inside a physics step is the step";
    // Outside the physics step the value is back to the full frame time.
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);

    j.Clear();
    // Scale zero freezes scaled time, but frames go on: update still runs, unscaled time keeps its
    // value, and the frame count reaches 2 + 10 = 12.
    Time::SetTimeScale(0);
    const double gameTime = Time::GameTime();
    engine.RunFrames(10);
    EXPECT_EQ(j.Count("p.fixed"), 0);
    EXPECT_EQ(j.Count("p.update"), 10);
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.05f);
    EXPECT_EQ(Time::GameTime(), gameTime);
    EXPECT_EQ(Time::FrameCount(), 12);
}

TEST(FrameClock, AStallCannotSpiral) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    engine.CreateObject("p")->AddComponent<Probe>(j, "p");
    // The cap turns 5 s into 0.1 s, so 0.1 / 0.02 = 5 steps run instead of 250.
    engine.RunFrame(5.0);  // a five-second hitch
    EXPECT_EQ(j.Count("p.fixed"), 5) << "capped at 0.1 s of frame time";
    j.Clear();
    engine.RunFrame(0.02);
    // The time above the cap is dropped, not owed. The limit of 2 leaves room for a small
    // remainder from the frame before.
    EXPECT_LE(j.Count("p.fixed"), 2);
}

}  // namespace
}  // namespace hk::test

namespace hk::test {
namespace {

// Destruction steps that build onto, or take from, the tree being destroyed.
class Meddler : public Behaviour {
public:
    Ref<GameObject> moveOut;
    void OnDestroy() override {
        // Adds a child to an object that is already being destroyed; it must go down with its
        // parent.
        Engine::Current().CreateObject("late child", &transform());
        // Takes a child out of the dying tree and makes it a root, although it was already marked
        // for destruction together with that tree.
        if (moveOut) moveOut->transform().SetParent(nullptr);
    }
};

TEST(Lifecycle, DestructionStepsThatReshapeTheTreeLeaveNothingDangling) {
    Journal j;
    Engine engine;
    GameObject* root = engine.CreateObject("root");
    GameObject* child = engine.CreateObject("child", &root->transform());
    child->AddComponent<Probe>(j, "child");
    root->AddComponent<Meddler>()->moveOut = child;
    GameObject* bystander = engine.CreateObject("bystander");
    GameObject::Destroy(root);
    engine.RunFrame();
    EXPECT_EQ(j.Count("child.destroy"), 1) << "exactly once, though it left the tree";
    // The bystander alone remains, so the late child was removed as well, and moving `child` to
    // the top level did not save it.
    ASSERT_EQ(engine.objects().size(), 1u);
    EXPECT_EQ(engine.objects()[0].get(), bystander);
}

}  // namespace
}  // namespace hk::test
