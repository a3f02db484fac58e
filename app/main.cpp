// Hinge Knight: the game executable.

#include "game/flow/run_report.h"
#include "game/game_types.h"
#include "game/speedrun/replay_verifier.h"
#include "game/speedrun/speedrun_manager.h"
#include "platform/app/app_session.h"
#include "platform/app/app_options.h"
#include "platform/core/application.h"
#include "platform/settings/settings_store.h"

#include <cstdio>
#include <string_view>
#include <vector>

// Turns the command line into one outcome, checked in a fixed order: a parse error (message and
// usage on stderr, exit code 2), help, version, the export of stored splits, replay verification,
// or the normal game. The first match returns, so help wins over version when both are given. The
// last two share the same hooks for type registration and the run report.
int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    hk::AppOptions options;
    std::string error;
    if (!hk::ParseAppOptions(args, options, error)) {
        std::fprintf(stderr, "hingeknight: %s\n%s", error.c_str(), hk::AppUsage("hingeknight").c_str());
        return 2;
    }
    if (options.showHelp) {
        std::fputs(hk::AppUsage("hingeknight").c_str(), stdout);
        return 0;
    }
    if (options.showVersion) {
        // Printed by length, so the version text need not end in a null character.
        std::printf("Hinge Knight %.*s\n", static_cast<int>(hk::Application::Version().size()),
                    hk::Application::Version().data());
        return 0;
    }
    if (!options.exportSplitsFile.empty())
        return hk::SpeedrunManager::ExportStoredSplits(hk::SettingsStore::DefaultPath(options.settingsDir),
                                                       options.exportSplitsFile);
    hk::GameHooks hooks;
    hooks.registerTypes = hk::RegisterGameTypes;
    hooks.report = hk::AddRunReport;
    if (options.verify) return hk::ReplayVerifier::Run(options, hooks);
    return hk::RunApp(options, hooks);
}
