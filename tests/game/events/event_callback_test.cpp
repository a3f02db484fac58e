/*
 * Pins down how an EventCallback keeps and calls its listeners: duplicates, removal, changes made
 * while it is dispatching, and listeners that have been destroyed. The Bus tests use plain
 * Listener structs that write their name and the value to one log, so the log shows who was called
 * and in what order. The last test uses a static game event and a listener owned by the engine.
 */
#include "game/events/event_callback.h"
#include "game/events/event_manager.h"
#include "platform/core/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hk {
namespace {

struct Listener {
    std::vector<std::string>* log;
    std::string name;
    // Both pointers stay null unless a test sets them, and must be set before RegisterOther or
    // UnregisterOther is dispatched.
    EventCallback<int>* bus = nullptr;
    Listener* other = nullptr;
    void OnValue(int v) { log->push_back(name + std::to_string(v)); }
    void OnOther(int) { log->push_back(name + "!"); }
    void RegisterOther(int v) {
        OnValue(v);
        bus->Register(other, &Listener::OnValue);
    }
    void UnregisterOther(int v) {
        OnValue(v);
        bus->Unregister(other, &Listener::OnValue);
    }
};

class Bus : public ::testing::Test {
protected:
    std::vector<std::string> log;
    EventCallback<int> bus;
    Listener a{&log, "a"}, b{&log, "b"};
};

TEST_F(Bus, EqualityIsByObjectAndMethod) {
    bus.Dispatch(1);  // nobody listens: nothing happens
    bus.Register(&a, &Listener::OnValue);
    bus.Register(&a, &Listener::OnValue);
    bus.Register(&a, &Listener::OnOther);
    bus.Dispatch(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a1", "a!"}));
    // Takes away one of the two equal entries, so the next dispatch calls OnValue once.
    bus.Unregister(Callback<int>(&a, &Listener::OnValue));  // made afresh
    bus.Unregister(&b, &Listener::OnValue);                 // never registered
    log.clear();
    bus.Dispatch(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "a!"}));
}

TEST_F(Bus, UnregisterRemovesTheLastEqualEntry) {
    bus.Register(&a, &Listener::OnValue);
    bus.Register(&b, &Listener::OnValue);
    bus.Register(&a, &Listener::OnValue);
    // From a, b, a the last entry goes, leaving a, b; removing the first would have left b, a.
    bus.Unregister(&a, &Listener::OnValue);
    bus.Dispatch(0);
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "b0"}));
}

TEST_F(Bus, DispatchWalksTheListAsItWasWhenItBegan) {
    a.bus = &bus;
    a.other = &b;
    bus.Register(&a, &Listener::RegisterOther);
    bus.Dispatch(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1"})) << "registered during the dispatch: called from the next";
    log.clear();
    bus.Unregister(&a, &Listener::RegisterOther);
    bus.Register(&a, &Listener::UnregisterOther);
    // Putting b at the back matters: if it ran before a's handler, its call would prove nothing
    // about removal during a dispatch.
    bus.Unregister(&b, &Listener::OnValue);
    bus.Register(&b, &Listener::OnValue);  // a's handler now runs before b's
    bus.Dispatch(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "b2"})) << "unregistered mid-dispatch: still called this once";
    log.clear();
    bus.Dispatch(3);
    EXPECT_EQ(log, (std::vector<std::string>{"a3"}));
}

// A Behaviour belongs to its game object and is destroyed with it, unlike the plain Listener.
struct ObjectListener : Behaviour {
    int heard = 0;
    void OnEvent() { ++heard; }
};

TEST(GameEvents, ADestroyedListenerThatForgotToUnregisterIsSkipped) {
    Engine engine;
    auto* l = engine.CreateObject("l")->AddComponent<ObjectListener>();
    EventManager::onGameStarted.Register(l, &ObjectListener::OnEvent);
    EventManager::onGameStarted.Dispatch();
    EXPECT_EQ(l->heard, 1);
    GameObject::Destroy(&l->gameObject());
    // The object is really destroyed in this frame; until then the listener still exists.
    engine.RunFrame(0.02);
    EventManager::onGameStarted.Dispatch();  // must not touch freed memory
    EXPECT_EQ(EventManager::onGameStarted.count(), 1u) << "the registration itself stays until unregistered";
}

}  // namespace
}  // namespace hk
