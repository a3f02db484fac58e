#pragma once
// The compliance service's stand-in beside LocalPublisherService: its loading panel is the
// shell's, shown from the shell's creation until the game hides it, and its on-screen log is
// a switch that only reports. Every call goes to the log.

#include "platform/core/ref.h"
#include "platform/publisher/compliance_service.h"

namespace hk {

class LocalComplianceService : public ComplianceService {
public:
    /// The shell's loading panel, or null without a shell.
    GameObject* loadingPanel() override;
    void SetLogShown(bool shown) override;
    /// Shows the shell's loading panel; the log is on again, as at a start.
    void AttachShell(PublisherShell& shell) override;

    bool logShown() const { return _logShown; }

private:
    Ref<PublisherShell> _shell;
    bool _logShown = true;
};

}  // namespace hk
