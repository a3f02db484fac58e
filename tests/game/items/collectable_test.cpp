// The pick-ups and the feedback they give: floating texts and particle bursts.

#include "game/characters/particle_manager.h"
#include "game/characters/text_doober.h"
#include "game/characters/text_doober_manager.h"
#include "game/entities/pool_world.h"
#include "game/events/event_manager.h"
#include "game/items/ability_unlock.h"
#include "game/items/money_item.h"
#include "game/items/recovery_item.h"
#include "game/items/stat_increase_item.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/ui/text_ui.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/circle_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/text_label.h"

#include <gtest/gtest.h>

#include <string>

namespace hk {
namespace {

// Follows a pick-up from touch to reward: the item bursts particles, plays a short animation, then
// gives its amount to the PlayerController or PlayerActor and, for money and recovery, throws a
// floating text. The fixture builds just enough of a world for that, with both feedback managers,
// a controller and a knight. Tests call OnTriggerEnter or Collect themselves and then step frames,
// since nothing is given until the animation ends. A wait of 0.4 s covers it; 0.25 s does not.
// Texts and spawned items return to EntityPool, while placed items are destroyed.
int s_unlocks = 0;
// A plain function cannot reach the fixture, so the count is a global that the test using it sets
// to zero first.
void CountUnlock(AbilityId) { ++s_unlocks; }

class Feedback : public test::PoolWorld {
protected:
    Feedback() {
        // The label is a child object with id 2, which the TextDoober's _text refers to. The body
        // starts Static, so a throw has to make it Dynamic before it can move, and its mass of 1
        // makes the launch velocity equal the throw force.
        doober = Template("doober", R"({"type": "RigidBody", "_bodyType": "Static", "_mass": 1, "_gravityScale": 0},
                                       {"type": "TextDoober", "_text": 2})",
                          R"({"id": 2, "name": "label", "components": [{"type": "TextLabel", "_text": "{0}"},
                                                                        {"type": "TextUI", "_visibleOnAwake": false}]})");
        GameObject* fx = engine.CreateObject("feedback");
        texts = fx->AddComponent<TextDooberManager>();
        texts->_dooberPrefab = doober;
        particles = fx->AddComponent<ParticleManager>();
        // Four separate emitters, so a burst sent to the wrong one shows in its count or position.
        for (Ref<ParticleEmitter>* slot : {&particles->_playerHitParticles, &particles->_enemyHitParticles,
                                           &particles->_deathParticles, &particles->_healParticles})
            *slot = engine.CreateObject("emitter", &fx->transform())->AddComponent<ParticleEmitter>();
        GameObject* pcObject = engine.CreateObject("player");
        pc = pcObject->AddComponent<PlayerController>();
        GameObject* knightObject = engine.CreateObject("knight");
        // Kept inactive until the collider and _maxHP are in place, so the actor starts up with 10
        // HP rather than its default.
        knightObject->SetActive(false);
        knightObject->AddComponent<BoxCollider>();
        knight = knightObject->AddComponent<PlayerActor>();
        knight->_maxHP = 10;
        knightObject->SetActive(true);
        pc->_playerActor = knight;
        pc->_money = 100;
    }
    // The managers and the controller are reached through static Instance references, which must
    // not carry over into the next test's world.
    ~Feedback() override {
        PlayerController::Instance.reset();
        TextDooberManager::Instance.reset();
        ParticleManager::Instance.reset();
    }
    // Makes a placed item, one that did not come from the pool. After its animation it is
    // destroyed, so a test must not use the returned pointer past that point.
    template <class T>
    T* Item(Vec3 at = {3, 0, 0}) {
        GameObject* go = engine.CreateObject("item");
        go->transform().SetPosition(at);
        go->AddComponent<CircleCollider>()->SetTrigger(true);
        return go->AddComponent<T>();
    }
    // Returns the last living text in the pool's own order, not by time of throwing, or null when
    // none lives. A fading text already counts as dead. The cast holds because this template makes
    // only TextDoobers.
    TextDoober* LastText() {
        TextDoober* last = nullptr;
        for (const Ref<BaseEntity>& e : EntityPool::_entityMapping[doober])
            if (e && e->_isAlive()) last = static_cast<TextDoober*>(e.get());
        return last;
    }
    // Reads the label that is drawn rather than the text handed to ThrowDoober.
    std::string Shown(TextDoober* d) { return d->_text->gameObject().GetComponent<TextLabel>()->text(); }

    TemplateRef doober;
    TextDooberManager* texts = nullptr;
    ParticleManager* particles = nullptr;
    PlayerController* pc = nullptr;
    PlayerActor* knight = nullptr;
};

TEST_F(Feedback, ASecondManagerOfEitherKindRemovesItself) {
    GameObject* again = engine.CreateObject("again");
    again->AddComponent<TextDooberManager>();
    EXPECT_TRUE(again->isDestroying());
    GameObject* third = engine.CreateObject("third");
    third->AddComponent<ParticleManager>();
    EXPECT_TRUE(third->isDestroying());
    // Destruction is carried out before Instance is read, to show that the departing duplicates do
    // not clear or replace it.
    engine.FlushDestroyed();
    EXPECT_EQ(TextDooberManager::Instance.get(), texts);
    EXPECT_EQ(ParticleManager::Instance.get(), particles);
}

TEST_F(Feedback, WithoutRandomnessATextLeavesStraightUpWithTheThrowForce) {
    texts->_throwForce = {1, 10, 0};
    // The fifth argument is the randomness. At 0 the velocity is exactly the throw force.
    TextDoober* d = texts->ThrowDoober("+$5", {2, 1, 0}, Color{1, 0, 0, 1}, 0, 0.5f);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->_rigidBody->velocity(), Vec2(1, 10)) << "mass 1: the throw force exactly";
    EXPECT_EQ(d->transform().position(), Vec3(2, 1, 0));
    EXPECT_EQ(d->transform().parent(), &texts->transform());
    // The spread differs by axis: with 0.5, x may go either way, from 0.5 to 1.5, while y is only
    // ever raised, from 10 to 10.5. Twenty throws sample it, and the small margin allows for float
    // rounding.
    for (int i = 0; i < 20; ++i) {
        TextDoober* e = texts->ThrowDoober("x", {0, 0, 0}, Color::White(), 0.5f, 0.5f);
        const Vec2 v = e->_rigidBody->velocity();
        EXPECT_LE(std::fabs(v.x - 1), 0.5f + 1e-5f);
        EXPECT_GE(v.y, 10 - 1e-5f) << "the random part never lowers it";
        EXPECT_LE(v.y, 10.5f + 1e-5f);
    }
}

TEST_F(Feedback, ATextFlysFreezesStaysAndDiesAsItFadesThenComesBackFromThePool) {
    TextDoober* d = texts->ThrowDoober("+$5", {0, 0, 0}, Color{1, 1, 0, 1}, 0, 0.5f);
    EXPECT_EQ(Shown(d), "+$5");
    EXPECT_EQ(d->_rigidBody->bodyType(), BodyType::Dynamic);
    Frames(FramesIn(0.35));
    EXPECT_EQ(d->_rigidBody->bodyType(), BodyType::Static) << "frozen after the transition time";
    EXPECT_TRUE(d->_isAlive());
    // 0.85 s after the throw the text is dead but still visible. The pool goes by _isAlive, so it
    // may hand the text out in the middle of its fade.
    Frames(FramesIn(0.5));
    EXPECT_FALSE(d->_isAlive()) << "dead from the start of its fade-out";
    EXPECT_TRUE(d->_text->gameObject().activeSelf()) << "still fading";
    TextDoober* again = texts->ThrowDoober("+$7", {0, 0, 0}, Color::White(), 0, 0.5f);
    EXPECT_EQ(again, d) << "a fading text is handed out again";
    EXPECT_EQ(Shown(d), "+$7");
    // Long enough for the first throw's fade-out to finish if it were still running. Reuse has to
    // stop it, or it would switch off the label now showing +$7.
    Frames(FramesIn(0.2));
    EXPECT_TRUE(d->_text->gameObject().activeSelf()) << "its old fade-out does not hide the new text";
    EXPECT_EQ(EntityPool::Count(doober), 1u);
}

TEST_F(Feedback, BurstsMoveTheirEmitterAndHitsPickItByWhoseWeaponStruck) {
    // True selects the player's hit emitter and false the enemy's. Emitters are shared, so each
    // burst first moves its emitter to the given point. The counts differ so that a mix-up cannot
    // pass.
    particles->EmitHitParticles(true, {4, 2, 0}, 10);
    particles->EmitHitParticles(false, {-1, 0, 0}, 6);
    particles->EmitDeathParticles({0, 5, 0}, 3);
    particles->EmitHealParticles({7, 7, 0}, 2);
    EXPECT_EQ(particles->_playerHitParticles->aliveCount(), 10);
    EXPECT_EQ(particles->_playerHitParticles->transform().position(), Vec3(4, 2, 0));
    EXPECT_EQ(particles->_enemyHitParticles->aliveCount(), 6);
    EXPECT_EQ(particles->_deathParticles->aliveCount(), 3);
    EXPECT_EQ(particles->_healParticles->transform().position(), Vec3(7, 7, 0));
}

TEST_F(Feedback, AnItemGivesOnlyAtTheEndOfItsAnimationAndOnceForTwoTouches) {
    auto* coin = Item<MoneyItem>();
    coin->_value = 25;
    // A Ref turns false once its object is destroyed, so it can still be asked about the coin when
    // the raw pointer no longer can.
    const Ref<MoneyItem> placed(coin);
    Collider& body = *knight->_collider;
    // A second collider on the same knight, so one pass over the coin reports two touches. Only
    // the first may count: 100 + 25, not 150.
    auto* second = knight->gameObject().AddComponent<CircleCollider>();
    coin->OnTriggerEnter(body);
    coin->OnTriggerEnter(*second);
    EXPECT_EQ(particles->_healParticles->aliveCount(), BaseCollectable::HEAL_PARTICLES) << "the burst at once";
    EXPECT_EQ(pc->_money, 100) << "not at the touch";
    Frames(FramesIn(0.25));
    EXPECT_EQ(pc->_money, 100);
    EXPECT_GT(coin->transform().position().y, 0.5f) << "lifting";
    Frames(FramesIn(0.15));
    EXPECT_EQ(pc->_money, 125) << "once, at the animation's end";
    ASSERT_TRUE(LastText());
    EXPECT_EQ(Shown(LastText()), "+$25");
    EXPECT_FALSE(placed) << "a placed item goes";

    // A collider without a PlayerActor on its object; its touch must not even start the
    // collection.
    GameObject* stranger = engine.CreateObject("stranger");
    auto* c = stranger->AddComponent<CircleCollider>();
    auto* other = Item<MoneyItem>();
    other->OnTriggerEnter(*c);
    EXPECT_FALSE(other->_collected) << "only the player's actor collects";
}

struct RecoveryCase {
    int hp;
    float mp;
    int potions;
    const char* text;
};
// Needs no world, since RecoveryText builds its string from its three arguments alone.
class RecoveryTexts : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(RecoveryTexts, ListWhatWasGivenWithTheirLineBreaks) {
    const RecoveryCase& c = GetParam();
    EXPECT_EQ(RecoveryItem::RecoveryText(c.hp, c.mp, c.potions), c.text);
}
// An HP line reserves the MP line under it: with 3 HP and no MP a blank line follows, so potions
// stay on the third line. Without HP, a missing MP leaves no gap. The potions line has no break
// after it, and MP drops needless decimals: 2.5 stays, 10 has no point.
INSTANTIATE_TEST_SUITE_P(
    Table, RecoveryTexts,
    ::testing::Values(RecoveryCase{3, 0, 0, "<color=#00FF00>+3 HP</color>\n\n"},
                      RecoveryCase{3, 2.5f, 1, "<color=#00FF00>+3 HP</color>\n<color=#0000FF>+2.5 MP</color>\n"
                                               "<color=#FFFFFF>+1 potions</color>"},
                      RecoveryCase{3, 0, 1, "<color=#00FF00>+3 HP</color>\n\n<color=#FFFFFF>+1 potions</color>"},
                      RecoveryCase{0, 2.5f, 0, "<color=#0000FF>+2.5 MP</color>\n"},
                      RecoveryCase{0, 10, 0, "<color=#0000FF>+10 MP</color>\n"},
                      RecoveryCase{0, 0, 1, "<color=#FFFFFF>+1 potions</color>"}, RecoveryCase{0, 0, 0, ""}));

TEST_F(Feedback, RecoveryAndStatItemsApplyTheirAmountsInOrder) {
    auto* heart = Item<StatIncreaseItem>();
    heart->_maxHp = 2;
    heart->_maxMp = 20;
    heart->_baseAtk = 1;
    heart->_maxPotions = 2;
    // Raising a maximum also fills it: 10 + 2 gives 12 of 12 HP, and room for two potions arrives
    // with two potions in it.
    heart->Collect();
    Frames(FramesIn(0.4));
    EXPECT_EQ(knight->_maxHP, 12);
    EXPECT_EQ(knight->_hp, 12) << "a raised maximum fills up";
    EXPECT_FLOAT_EQ(knight->_mp, 120);
    EXPECT_EQ(knight->_baseAtk, 1);
    EXPECT_EQ(pc->_potionsCount, 2);
    EXPECT_FALSE(LastText()) << "no text for a stat";

    // The text lists what the item holds, not what could be used. The purse of potions is full at
    // 2 and health at 12, yet both lines appear.
    auto* potion = Item<RecoveryItem>();
    potion->_hpRecoveryAmount = 3;
    potion->_potionsCount = 1;
    potion->Collect();
    Frames(FramesIn(0.4));
    EXPECT_EQ(pc->_potionsCount, 2) << "capped by the room for them";
    ASSERT_TRUE(LastText());
    EXPECT_EQ(Shown(LastText()), "<color=#00FF00>+3 HP</color>\n\n<color=#FFFFFF>+1 potions</color>")
        << "the HP line also at full health";

    auto* empty = Item<RecoveryItem>();
    // The previous text is killed first; otherwise LastText could find it and hide whether a new
    // one was thrown.
    LastText()->TriggerKill();
    empty->Collect();
    Frames(FramesIn(0.4));
    ASSERT_TRUE(LastText()) << "an empty text is thrown too";
    EXPECT_EQ(Shown(LastText()), "");
}

TEST_F(Feedback, AnAbilityTakenIsNeverShownAgainAndUnlocksOnce) {
    s_unlocks = 0;
    // Kept in a variable because the same callback is needed to unregister. The event is static,
    // so a callback left on it would go on counting in later tests.
    const Callback<AbilityId> count(&CountUnlock);
    EventManager::onPlayerAbilityUnlock.Register(count);
    auto* crystal = Item<AbilityUnlock>();
    crystal->_ability = AbilityId::Glide;
    // Made before the ability is unlocked, so it does exist and can be collected. It shows that
    // the repeat is caught at the unlock as well as when an item appears.
    auto* twin = Item<AbilityUnlock>();
    twin->_ability = AbilityId::Glide;
    crystal->Collect();
    Frames(FramesIn(0.4));
    EXPECT_TRUE(pc->_unlockedAbilities.contains(AbilityId::Glide));
    EXPECT_TRUE(knight->_canGlide);
    twin->Collect();
    Frames(FramesIn(0.4));
    EXPECT_EQ(s_unlocks, 1) << "a second item of the same ability sends nothing";
    EventManager::onPlayerAbilityUnlock.Unregister(count);

    GameObject* go = engine.CreateObject("late");
    // Inactive while _ability is set, because the item compares it with the unlocked abilities
    // when it is activated.
    go->SetActive(false);
    go->AddComponent<AbilityUnlock>()->_ability = AbilityId::Glide;
    // Taken after the component is added but before activation, so an equal count afterwards means
    // activation did not register it.
    const size_t entities = BaseEntity::s_allEntities.size();
    go->SetActive(true);
    EXPECT_TRUE(go->isDestroying()) << "absent when its ability is had";
    EXPECT_EQ(BaseEntity::s_allEntities.size(), entities) << "never registered";
}

TEST_F(Feedback, APooledItemGoesBackToThePoolAndComesBackWhole) {
    const TemplateRef coinTemplate =
        Template("coin", R"({"type": "CircleCollider", "_isTrigger": true}, {"type": "MoneyItem", "_value": 5})");
    auto* coin = static_cast<MoneyItem*>(EntityPool::Spawn(coinTemplate, {1, 1, 0}, Quat(1, 0, 0, 0), nullptr));
    ASSERT_TRUE(coin);
    // Unlike a placed item, a spawned one is only switched off at the end, so this pointer stays
    // good and the next Spawn can return the same coin.
    coin->Collect();
    Frames(FramesIn(0.4));
    EXPECT_EQ(pc->_money, 105);
    EXPECT_FALSE(coin->_isAlive());
    EXPECT_FALSE(coin->gameObject().activeSelf());
    EXPECT_FALSE(coin->gameObject().isDestroying());
    EXPECT_EQ(EntityPool::Spawn(coinTemplate, {2, 0, 0}, Quat(1, 0, 0, 0), nullptr), coin);
    EXPECT_TRUE(coin->gameObject().activeSelf());
    // Reuse must undo what collecting did: _collected left set would make the coin ignore its next
    // taker, and a changed scale would show.
    EXPECT_FALSE(coin->_collected);
    EXPECT_EQ(coin->transform().localScale(), Vec3(1, 1, 1));
    coin->Collect();
    Frames(FramesIn(0.4));
    EXPECT_EQ(pc->_money, 110) << "and can be taken again";
}

}  // namespace
}  // namespace hk
