#pragma once
// The publisher's play-time compliance service: a loading panel it shows while the game starts
// and an on-screen log, both of which the game switches off once its game scene is there.
// Without a publisher, Get() gives the null service: no panel, and a log switch that does nothing.

#include "platform/core/engine_service.h"

namespace hk {

class GameObject;
class PublisherShell;

class ComplianceService : public EngineService {
public:
    /// The current engine's compliance service, else the null service.
    static ComplianceService& Get();

    /// Its loading panel, a scene object; null when it has none.
    virtual GameObject* loadingPanel() = 0;
    /// Switches its on-screen log on or off.
    virtual void SetLogShown(bool shown) = 0;

    /// The level data's shell was created; it lasts as long as its scene.
    virtual void AttachShell(PublisherShell& /*shell*/) {}
};

}  // namespace hk
