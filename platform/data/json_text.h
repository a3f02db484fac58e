#pragma once
// Every JSON file the engine reads goes through here, so a bad one always ends in an error
// that names the file, never in an exception that escapes a loader.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace hk {

/// Arrays and objects nested deeper than this are refused before parsing; level data nests
/// a few levels per object, so this allows hierarchies far deeper than any real level.
inline constexpr int kMaxJsonDepth = 256;

/// Level data files (scenes, templates, data assets, sprite sheets, the scene list) larger than
/// this are refused before they are read.
inline constexpr size_t kMaxLevelFileBytes = size_t{64} << 20;

/// Whether arrays and objects in `text` nest deeper than kMaxJsonDepth (strings skipped).
bool JsonNestsTooDeep(std::string_view text);

/// Parses `text` into `out`. On bad syntax, a number too large for a double or nesting deeper
/// than kMaxJsonDepth returns false with `error` as "<displayName>: invalid JSON: ...".
bool ParseJsonText(std::string_view text, std::string_view displayName, nlohmann::json& out, std::string& error);

/// Reads a JSON number as a float; false when it is no number or does not fit a float.
bool JsonToFloat(const nlohmann::json& value, float& out);

}  // namespace hk
