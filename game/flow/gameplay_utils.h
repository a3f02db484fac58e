#pragma once
// Game-wide operations that belong to no object.

#include <string>

namespace hk {

class TypeRegistry;

/// Where OpenWebsite goes unless level data says otherwise.
inline constexpr const char* kMakersPage = "https://hingeknight.example.org";

/// Game-wide operations; never instantiated.
class GameplayUtils {
public:
    GameplayUtils() = delete;
    /// The maker's web page; level data may set another address.
    static inline std::string s_websiteAddress = kMakersPage;

    /// Throws the running game away and loads scene 0 in place of everything; the laps survive
    /// unless `clearLaps`.
    static void RestartGame(bool clearLaps);
    /// Plays the click sound and opens the maker's page in the browser.
    static void OpenWebsite();

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
