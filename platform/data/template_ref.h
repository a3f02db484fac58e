#pragma once
// A handle to a loaded template: compared and hashed by identity, so it can key maps.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace hk {

class Template;

/// Every reference to the same template file shares one Template, so two handles are
/// equal exactly when they name the same template. Never dangles: it shares ownership.
class TemplateRef {
public:
    TemplateRef() = default;
    explicit TemplateRef(std::shared_ptr<const Template> t) : _t(std::move(t)) {}

    /// The template, or null for an unset handle.
    const Template* get() const { return _t.get(); }
    explicit operator bool() const { return _t != nullptr; }
    /// Relative path of the template file; empty when unset.
    const std::string& path() const;

    friend bool operator==(const TemplateRef& a, const TemplateRef& b) { return a._t == b._t; }

private:
    std::shared_ptr<const Template> _t;
};

}  // namespace hk

template <>
struct std::hash<hk::TemplateRef> {
    size_t operator()(const hk::TemplateRef& r) const noexcept { return std::hash<const void*>{}(r.get()); }
};
