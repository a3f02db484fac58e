#pragma once
// Game-wide operations that belong to no object.

#include "platform/core/math.h"
#include "platform/core/random.h"

#include <span>
#include <string>
#include <vector>

namespace hk {

class BaseEntity;
class TypeRegistry;

/// Where OpenWebsite goes unless level data says otherwise: empty is the game's own manual,
/// installed with it (the maker has no web page yet).
inline constexpr const char* kMakersPage = "";

/// Game-wide operations; never instantiated.
class GameplayUtils {
public:
    GameplayUtils() = delete;
    /// The maker's web page; level data may set another address.
    static inline std::string s_websiteAddress = kMakersPage;

    /// Throws the running game away and loads scene 0 in place of everything; the laps survive
    /// unless `clearLaps`.
    static void RestartGame(bool clearLaps);
    /// Plays the click sound and opens the maker's page in the browser: the manual installed
    /// with the game while the address is empty.
    static void OpenWebsite();

    static void RegisterType(TypeRegistry& r);

    /// Knock-back: an impulse on `target`'s body of `dir` normalised times `force` (with its
    /// vertical part dropped first when `flatten`) plus `upForce` straight up. With `cancelVel`
    /// the body is stopped first. Any entity with a body can be pushed, actors included; a null
    /// target or one without a body is left alone.
    static void Push(BaseEntity* target, Vec3 dir, float force, float upForce, bool flatten, bool cancelVel);

    /// A uniformly chosen element from the current engine's random source, or T{} when empty.
    template <class T>
    static T GetRandom(std::span<const T> items) {
        if (items.empty()) return T{};
        return items[static_cast<size_t>(Random::Range(0, static_cast<int>(items.size())))];
    }
    template <class T>
    static T GetRandom(const std::vector<T>& list) {
        return GetRandom(std::span<const T>(list));
    }
    /// A missing list (null) gives T{}.
    template <class T>
    static T GetRandom(const std::vector<T>* list) {
        return list ? GetRandom(*list) : T{};
    }
};

}  // namespace hk
