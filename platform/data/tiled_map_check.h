#pragma once
// The developer check of level maps drawn in Tiled (JSON map format, .tmj, with .tsj tilesets):
// the shape our level tool reads them in. See tools/levels/tiled_map.py for the conventions.

#include <filesystem>
#include <string>

namespace hk {

/// Checks one map and the tilesets it names: orthogonal and finite, square tiles, the
/// properties originX and topY, tilesets whose tiles name an existing sprite, are no taller
/// than a cell and have their solid shape (one collision rectangle a cell wide standing on the
/// picture's bottom, none for a tile whose `solid` is false; one shape per sprite), tile layers
/// as large as the map whose cells name known tiles (flipped horizontally at most), and objects
/// with a position, no turn and well-formed properties. False with `error` naming the file and
/// the JSON path of the first fault.
bool CheckTiledMap(const std::filesystem::path& assetRoot, const std::filesystem::path& map, std::string& error);

/// Every .tmj file under `assetRoot`, in path order, then the level data made from them: each
/// tile map's merged boxes must cover its cells exactly as high as the tilesets' shapes (a shape
/// changed after the level data was made is named with its tile). Stops at the first fault.
bool CheckTiledMaps(const std::filesystem::path& assetRoot, std::string& error);

}  // namespace hk
