/*
 * Sends one touch and one mouse click along the whole way from injected event to button callback,
 * using the log and Pressed() to see what arrived.
 */
#include "platform/input/input_service.h"
#include "platform/ui/button.h"
#include "platform/ui/holdable_button.h"
#include "platform/ui/input_pointer_source.h"
#include "ui_fixture.h"

namespace hk::test {
namespace {

// The real input path: events injected into the input service reach the buttons.
class InputPointerSourceTest : public UiFixture {
protected:
    void SetUp() override {
        input = engine.AddService(std::make_unique<InputService>(engine));
        // The base set-up has to come first, since it creates the event system and the canvas used
        // below. After the source is swapped, the fixture's scripted pointers no longer feed the
        // event system.
        UiFixture::SetUp();
        ui->SetSource(std::make_unique<InputPointerSource>());
        GameObject* go = Element("walk", {0, 0}, {200, 100});
        button = go->AddComponent<HoldableButton>();
        button->onPointerDown.Add([this] { log += "down "; });
        button->onClick.Add([this] { log += "click "; });
    }
    InputService* input = nullptr;
    HoldableButton* button = nullptr;
    std::string log;
};

TEST_F(InputPointerSourceTest, TouchHoldsAndClicks) {
    input->Inject(InputEvent::TouchBegin(4, Screen({0, 0})));
    Frame();
    EXPECT_EQ(log, "down ");
    EXPECT_TRUE(button->Pressed());
    input->Inject(InputEvent::TouchEnd(4, Screen({0, 0})));
    Frame();
    Frame();
    EXPECT_EQ(log, "down click ");
    EXPECT_FALSE(button->Pressed());
}

TEST_F(InputPointerSourceTest, MouseClickInsideOneFrameStillClicksButNeverHolds) {
    // The button events carry no position, so the move has to come first to put the pointer over
    // the button.
    input->Inject(InputEvent::PointerMove(Screen({0, 0})));
    input->Inject(InputEvent::PointerDown(0));
    input->Inject(InputEvent::PointerUp(0));
    Frame();
    EXPECT_FALSE(button->Pressed());
    Frame();
    EXPECT_EQ(log, "down click ");
}

}  // namespace
}  // namespace hk::test
