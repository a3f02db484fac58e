#pragma once
// A label whose authored text is a template: the level writes "{0}/{1}", the code supplies
// the values. Also fades the label and makes it flicker.

#include "platform/core/behaviour.h"
#include "platform/core/color.h"
#include "platform/core/ref.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"
#include "platform/core/routine.h"
#include "platform/text/composite_format.h"

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace hk {

class TextUI : public Behaviour {
public:
    /// The wrapped label; when unset, the label on the same object.
    Ref<TextLabel> _text;
    bool _visibleOnAwake = true;
    /// Optional: a plate behind the label whose alpha follows the label's, scaled by its own.
    Ref<SpriteRenderer> _backdrop;

    /// Captures the label's current text as the template, once.
    void Init();
    /// Shows `txt` verbatim; the template is kept.
    void SetTextOverride(std::string txt);
    /// Shows the template filled with `args`: any mix of integers, floats and strings.
    template <class... A>
    void SetText(A&&... args) {
        _args.clear();  // kept, with its room, so that a counter's update allocates nothing
        (_args.push_back(ToFormatArg(std::forward<A>(args))), ...);
        SetTextArgs(_args);
    }
    /// The template filled with `args`. An invalid template is logged once and shown raw.
    void SetTextArgs(const std::vector<FormatArg>& args);
    /// SetText with one string, without building an argument list when the template is just
    /// "{0}" (the per-frame timer).
    void SetTextString(std::string_view value);

    /// Fades from alpha 1 to 0 after `delay`, then deactivates the object. `onComplete` may be empty.
    void FadeOut(float time, float delay, std::function<void()> onComplete);
    /// Sets alpha 0 now; after `delay` activates the object and fades to 1. `onComplete` may be empty.
    void FadeIn(float time, float delay, std::function<void()> onComplete);
    /// The label's overall alpha, 0 transparent to 1 opaque.
    void SetAlpha(float t);
    /// With `replaceAlpha` false the label keeps its current alpha.
    void SetTextColor(Color c, bool replaceAlpha);
    /// Shows or hides the label at random each frame for `duration` seconds of game time,
    /// then leaves it opaque. On an inactive object it finishes at once.
    void Flicker(float duration, std::function<void()> onComplete);

protected:
    void OnCreate() override;
    Routine HandleFlickering(float duration, std::function<void()> onComplete);

    bool _initialized = false;
    std::string _formatting;

private:
    template <class T>
    static FormatArg ToFormatArg(T&& value) {
        using V = std::decay_t<T>;
        if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) return FormatArg(value);
        else if constexpr (std::is_integral_v<V>) return FormatArg(static_cast<int64_t>(value));
        else return FormatArg(std::string(std::string_view(value)));
    }
    /// Null when the object has no label.
    TextLabel* label();

    std::vector<FormatArg> _args;
    std::string _filled;
    float _backdropAlpha = 1;  // the plate's own alpha, as the level set it
    bool _reportedBadTemplate = false;
    bool _reportedNoLabel = false;
};

}  // namespace hk
