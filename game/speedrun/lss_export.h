#pragma once
// The splits as a LiveSplit splits file (.lss, Run version 1.7.0).

#include "game/speedrun/split_book.h"

#include <filesystem>
#include <string>

namespace hk {

class LssExport {
public:
    LssExport() = delete;
    static constexpr const char* kGameName = "Hinge Knight";

    /// The XML text of one category.
    static std::string ToText(const SplitCategory& category);
    /// Writes `category` to `path` atomically. False with `error` when it could not.
    static bool Write(const SplitCategory& category, const std::filesystem::path& path, std::string& error);
};

}  // namespace hk
