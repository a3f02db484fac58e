/*
 * Maps linear progress to eased progress with closed-form curves, holding no state between calls.
 * Evaluate settles both ends of the range first and then picks a formula; the bounce family is
 * built from one helper by mirroring and halving, and Punch has its own. A separate table pairs
 * each curve with its text name and is searched linearly in both directions.
 */
#include "platform/tween/easing.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace hk {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;
// The in-out back curve halves each side, so a larger factor is needed to keep the overshoot at
// about a tenth of the distance, as with kBack alone.
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas with the same curvature, shifted so that neighbours meet at 1. Since n equals d *
// d, the first reaches 1 at t = 1 / d; the second, centred on 1.5 / d, dips to 0.75 and is back at
// 1 at 2 / d. Changing one constant alone opens a jump between pieces.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float PunchCurve(float t) {
    // A damped spring: first swing close to the full distance, three dwindling rebounds.
    constexpr float kPeak = 0.77812f;  // the curve's first maximum, so that it reaches 1
    // The squared factor shrinks later swings: t = 0.125 gives about 0.98, t = 0.375 about -0.50.
    const float decay = (1 - t) * (1 - t);
    return std::sin(4 * kPi * t) * decay / kPeak;
}

// A curve left out of this table is reported as "Linear" by EaseName and cannot be found by
// EaseFromName, so extend it and its size together with the enum.
constexpr std::array<std::pair<Ease, std::string_view>, 26> kNames{{
    {Ease::Linear, "Linear"},       {Ease::InSine, "InSine"},         {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"}, {Ease::InQuad, "InQuad"},         {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"}, {Ease::InCubic, "InCubic"},       {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"}, {Ease::InQuart, "InQuart"},     {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"}, {Ease::InExpo, "InExpo"},       {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"}, {Ease::InBack, "InBack"},         {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"}, {Ease::InElastic, "InElastic"},   {Ease::OutElastic, "OutElastic"},
    {Ease::InOutElastic, "InOutElastic"}, {Ease::InBounce, "InBounce"}, {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"}, {Ease::Punch, "Punch"},
}};
}  // namespace

float Evaluate(Ease ease, float t) {
    // Exact ends matter because some formulas miss them: InExpo would give 2^-10, about 0.001, at
    // t = 0. Punch is the one curve that ends at 0.
    if (t <= 0) return 0.0f;
    if (t >= 1) return ease == Ease::Punch ? 0.0f : 1.0f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        // The in-out curves join two mirrored halves at 0.5: here t = 0.25 gives 0.125 and t =
        // 0.75 gives 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
        case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            const float u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
        case Ease::InElastic: {
            constexpr float c = 2 * kPi / 3;
            // The phase offset puts the sine at -1 when t = 1, so the curve arrives at exactly the
            // target without a jump.
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c);
        }
        case Ease::OutElastic: {
            constexpr float c = 2 * kPi / 3;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c) + 1;
        }
        case Ease::InOutElastic: {
            constexpr float c = 2 * kPi / 4.5f;
            return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                            : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c)) / 2 + 1;
        }
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
        case Ease::Punch: return PunchCurve(t);
    }
    return t;
}

std::string_view EaseName(Ease ease) {
    for (const auto& [e, n] : kNames)
        if (e == ease) return n;
    return "Linear";
}

// The match is exact and case-sensitive; an unknown name gives nullopt, leaving the fallback to
// the caller.
std::optional<Ease> EaseFromName(std::string_view name) {
    for (const auto& [e, n] : kNames)
        if (n == name) return e;
    return std::nullopt;
}

}  // namespace hk
