#pragma once
// Text that belongs to the publisher, not to the game.

#include <string>

namespace hk {

class ConstantData {
public:
    ConstantData() = delete;

    /// The publisher's consent notice (what its service collects, the permissions it uses, how
    /// it keeps and shares the data, the player's rights, its privacy contact). The wording is
    /// the publisher's and comes with its service: Main copies PublisherService::ConsentNotice()
    /// here at creation, so it stays empty without a publisher. Nothing reads it: the consent
    /// dialog's own text is level data.
    static inline std::string AgreeString;
};

}  // namespace hk
