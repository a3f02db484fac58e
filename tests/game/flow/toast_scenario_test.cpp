// Every achievement's toast on the real level data, drawn headless: its texts stay inside the
// panel and the panel inside the view.

#include "game/flow/achievement_manager.h"
#include "game/flow/main.h"
#include "game/ui/achievement_toast_ui.h"
#include "game/ui/text_ui.h"
#include "platform/render/text_label.h"
#include "platform/ui/canvas.h"
#include "support/booted_game.h"

namespace hk {
namespace {

class EveryToast : public test::BootedGame {
protected:
    // The unlocked names are static, so they are cleared here to keep one test's unlocks from
    // reaching the next.
    ~EveryToast() override { AchievementManager::s_unlockedNames.clear(); }

    // Allows half a pixel of slack on each edge: against an outer left edge of 10, an inner one of
    // 9.5 passes and 9.4 fails.
    bool Inside(const Rect& inner, const Rect& outer) {
        return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.xMax() <= outer.xMax() + 0.5f &&
               inner.yMax() <= outer.yMax() + 0.5f;
    }

    /// The label laid out as the canvas draws it.
    const TextLayout& LaidOut(const Canvas& canvas, TextLabel& label) {
        // The layout needs the same box and scale factor as the drawing, or lines would wrap
        // elsewhere and the measured size would mean nothing.
        const Rect v = session.render().viewport();
        const Rect box = canvas.OutputRect(v, label.gameObject());
        return label.Layout(session.render().fonts(), canvas.ScaleFactor(v), {box.w, box.h});
    }

    /// The label's text as it is drawn, output pixels.
    Rect TextRect(const Canvas& canvas, TextLabel& label) {
        const Rect box = canvas.OutputRect(session.render().viewport(), label.gameObject());
        const TextLayout& layout = LaidOut(canvas, label);
        // Left-aligned and vertically centred, as the toast's labels are.
        EXPECT_EQ(label.alignment(), TextAlignment::Left);
        // The layout has a size but no place, so the place is worked out here. A text 24 high in a
        // box 40 high at y 100 starts at 100 + 8 = 108. A text taller than its box gets a negative
        // offset and sticks out at both ends, which Inside then reports.
        return {box.x, box.y + (box.h - layout.height()) * 0.5f, layout.width(), layout.height()};
    }
};

TEST_F(EveryToast, FitsItsTextsInsideThePanelAndThePanelInsideTheView) {
    // The title has to be up before Space is tapped; the assertion on the state stops the test if
    // the game did not start.
    engine().RunFrames(75);
    Tap(KeyCode::Space);
    ASSERT_EQ(Main::Instance->_state, Main::GameState::Game);
    AchievementManager* manager = AchievementManager::Instance.get();
    ASSERT_NE(manager, nullptr);
    AchievementToastUI* toast = manager->_toast.get();
    ASSERT_NE(toast, nullptr);
    const Canvas* canvas = toast->gameObject().GetComponentInParent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    TextLabel* title = toast->_titleText->gameObject().GetComponent<TextLabel>();
    TextLabel* description = toast->_descriptionText->gameObject().GetComponent<TextLabel>();
    ASSERT_TRUE(title && description);
    // A short showing time keeps the loop over all the achievements quick.
    toast->_showTime = 0.2f;
    // Pins the size of the list, since an empty or shortened one would let the loop pass with
    // toasts unchecked.
    ASSERT_EQ(manager->_achievements.size(), 13u);

    const Rect view = session.render().viewport();
    for (const AchievementInfo& info : manager->_achievements) {
        SCOPED_TRACE(info._title);
        // The panel is measured only after the slide has ended, as its place is still changing
        // before that. Waiting at the bottom of the loop until the toast is no longer busy makes
        // sure that the next Announce does not meet one still showing.
        toast->Announce(info);
        Frames(toast->_transitionInTime + 0.1);  // slid in
        ASSERT_EQ(description->text(), info._description);
        const Rect panel = canvas->OutputRect(view, toast->gameObject());
        EXPECT_TRUE(Inside(panel, view)) << "the panel is in view";
        for (TextLabel* label : {title, description}) {
            const Rect box = canvas->OutputRect(view, label->gameObject());
            const Rect text = TextRect(*canvas, *label);
            EXPECT_TRUE(Inside(box, panel)) << label->gameObject().name() << " lies inside the panel";
            // Stricter than the Inside check below, which would let the text run half a pixel past
            // its label.
            EXPECT_LE(text.w, box.w) << '"' << label->text() << "\" is " << text.w << " pixels wide";
            EXPECT_TRUE(Inside(text, box)) << '"' << label->text() << "\" fits its label";
        }
        EXPECT_LE(LaidOut(*canvas, *description).lineCount(), 2);
        Shot("toast_" + std::string(AchievementName(info._id)));
        while (toast->busy()) engine().RunFrame();
    }
}

}  // namespace
}  // namespace hk
