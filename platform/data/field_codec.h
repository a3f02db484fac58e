#pragma once
// Inside hk_data: field values between JSON and C++ through the registry's descriptions.

#include "platform/data/asset_library.h"
#include "platform/data/field_type.h"
#include "platform/data/type_registry.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace hk {

/// A level data error, already worded "file: /json/pointer: what".
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Finds what an id in a reference field names.
class ReferenceScope {
public:
    virtual ~ReferenceScope() = default;
    /// False with `why` for a dangling id or a target of the wrong type. `out` stays null while only checking.
    virtual bool Resolve(const nlohmann::json& id, const FieldType& type, Object*& out, std::string& why) const = 0;
};

struct ReadContext {
    AssetLibrary::State& assets;
    const TypeRegistry& registry;
    const std::string& file;       // as errors name it
    const ReferenceScope* refs;    // null where object references are not allowed (data assets)
};

/// Appends one reference token to a JSON pointer, escaped.
std::string PointerAppend(const std::string& pointer, std::string_view token);
/// A short rendering of a JSON value for "got ..." in errors.
std::string Describe(const nlohmann::json& value);
[[noreturn]] void Fail(const ReadContext& ctx, const std::string& pointer, const std::string& what);

/// Reads `value` into `dst`, or only checks it when `dst` is null. Throws DataError.
void ReadValue(const FieldType& type, const nlohmann::json& value, void* dst, const ReadContext& ctx,
               const std::string& pointer);
/// Checks the limits the field's registration sets (AtLeast) on a value ReadValue accepted.
void CheckFieldLimits(const FieldInfo& field, const nlohmann::json& value, const ReadContext& ctx,
                      const std::string& pointer);
/// Reads the keys of `object` as fields of `record`, skipping `reserved` keys; unknown keys are errors.
void ReadRecord(const TypeInfo& record, const nlohmann::json& object, void* dst, const ReadContext& ctx,
                const std::string& pointer, std::initializer_list<std::string_view> reserved = {});

struct WriteContext {
    const TypeRegistry& registry;
    std::function<nlohmann::json(const Object*)> idOf;  // null JSON for targets outside what is written
};

nlohmann::json WriteValue(const FieldType& type, const void* src, const WriteContext& ctx);
/// Every field of `record`, bases first, into `out`.
void WriteRecord(const TypeInfo& record, const void* src, const WriteContext& ctx, nlohmann::json& out);

/// The name by which errors call a referenced class: its registered name, else the C++ name.
std::string ClassName(const TypeRegistry& registry, std::type_index type);

}  // namespace hk
