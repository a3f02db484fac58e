/*
 * Writes a live object tree as scene JSON in two passes over the same tree. The first gives each
 * object a number, depth first; the second writes the objects and turns references into those
 * numbers. Numbering must finish first, because a field may refer to an object that is written
 * later. Both passes share one id map, which the reference callback captures by reference.
 */
#include "platform/data/object_dump.h"

#include "platform/data/field_codec.h"

#include <nlohmann/json.hpp>

#include <unordered_map>

namespace hk {

using nlohmann::json;

namespace {

json Vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }

void Number(const GameObject& go, std::unordered_map<const GameObject*, int>& ids) {
    // The size is read before the insertion, so the root gets 1, its first child 2, and that
    // child's own children come before its siblings.
    ids.emplace(&go, static_cast<int>(ids.size()) + 1);
    for (const Transform* c : go.transform().children()) Number(c->gameObject(), ids);
}

json Write(const GameObject& go, const WriteContext& ctx, const std::unordered_map<const GameObject*, int>& ids) {
    json o = json::object();
    o["id"] = ids.at(&go);
    o["name"] = go.name();
    // Left out when equal to the defaults a parsed object starts with: active, layer 0.
    if (!go.activeSelf()) o["active"] = false;
    if (go.layer() != 0) o["layer"] = go.layer();
    const Transform& t = go.transform();
    // Local values, so a dumped root that has a parent is written relative to that parent, which
    // is not in the output.
    o["transform"] = {{"position", Vec(t.localPosition())},
                      {"rotation", Vec(t.localEulerAngles())},
                      {"scale", Vec(t.localScale())}};
    json components = json::array();
    for (const auto& c : go.components()) {
        const TypeInfo* type = ctx.registry.FindFor(*c);
        // Components without a registered type, or already being destroyed, are skipped.
        if (!type || c->isDestroying()) continue;
        json entry = json::object();
        entry["type"] = type->name;
        if (!c->enabled()) entry["enabled"] = false;
        WriteRecord(*type, static_cast<const Component*>(c.get()), ctx, entry);
        components.push_back(std::move(entry));
    }
    if (!components.empty()) o["components"] = std::move(components);
    json children = json::array();
    for (const Transform* c : t.children()) children.push_back(Write(c->gameObject(), ctx, ids));
    if (!children.empty()) o["children"] = std::move(children);
    return o;
}

}  // namespace

std::string DumpObject(const GameObject& root, const TypeRegistry& registry) {
    std::unordered_map<const GameObject*, int> ids;
    Number(root, ids);
    const WriteContext ctx{registry, [&ids](const Object* target) -> json {
                               const auto* go = dynamic_cast<const GameObject*>(target);
                               // A component is written as the number of the object that holds it.
                               // A null target fails both casts and becomes null.
                               if (const auto* c = dynamic_cast<const Component*>(target)) go = &c->gameObject();
                               auto it = go ? ids.find(go) : ids.end();
                               return it == ids.end() ? json(nullptr) : json(it->second);
                           }};
    json doc = {{"objects", json::array({Write(root, ctx, ids)})}};
    return doc.dump(2);
}

}  // namespace hk
