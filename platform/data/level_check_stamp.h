#pragma once
// Remembers that the level data under an asset folder passed the start-up check, so that a
// start with nothing changed need not check it again (a third of a headless run's time).
//
// The stamp covers what the check's verdict depends on: this executable (its size and time),
// the types registered, and the asset folder (its place, every file's path and size, the bytes
// of every .json, .tmj and .tsj file, the target of every link). Any change misses, and the data
// are checked as always; a stamp that cannot be read or written only costs the check. Only the
// folder checked last is remembered.

#include "platform/data/type_registry.h"

#include <filesystem>
#include <string>

namespace hk {

class LevelCheckStamp {
public:
    /// hingeknight/checked in the user's cache folder (see UserDirs); empty when there is none
    /// (then nothing is remembered).
    static std::filesystem::path DefaultDir();

    LevelCheckStamp(std::filesystem::path dir, const std::filesystem::path& assetRoot, const TypeRegistry& registry);

    /// The data were found valid, as they are now, by this executable.
    bool Fresh() const;
    /// Remembers that the data as they are now are valid.
    void Record() const;

private:
    std::filesystem::path _file;  // empty: remember nothing
    std::string _stamp;
};

}  // namespace hk
