#pragma once
// A field that names an asset file and holds the loaded, shared asset.

#include <memory>
#include <string>
#include <utility>

namespace hk {

/// Path relative to the asset folder plus the asset it resolved to. Data assets and
/// resolver-loaded assets are cached by path, so equal paths share one instance.
/// The asset may be null when no resolver is plugged in for T (validation tools).
template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::string path, std::shared_ptr<T> asset) : _path(std::move(path)), _asset(std::move(asset)) {}
    /// An asset made in code: no path, so a dump writes it as null.
    AssetRef(std::shared_ptr<T> asset) : _asset(std::move(asset)) {}

    /// Relative path as written in the level data; empty when unset.
    const std::string& path() const { return _path; }
    /// The loaded asset, or null.
    T* get() const { return _asset.get(); }
    const std::shared_ptr<T>& shared() const { return _asset; }
    T* operator->() const { return _asset.get(); }
    T& operator*() const { return *_asset; }
    explicit operator bool() const { return _asset != nullptr; }
    bool empty() const { return _path.empty(); }

    friend bool operator==(const AssetRef& a, const AssetRef& b) { return a._path == b._path && a._asset == b._asset; }

private:
    std::string _path;
    std::shared_ptr<T> _asset;
};

}  // namespace hk
