#include "platform/data/level_check_stamp.h"

#include "platform/data/json_text.h"
#include "platform/settings/atomic_file.h"
#include "platform/settings/user_dirs.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <vector>

namespace hk {

namespace fs = std::filesystem;

namespace {

struct Hash {
    uint64_t h = 0xcbf29ce484222325ULL;
    // A word at a time: a start reads every level file through it.
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, sizeof w);
            h = (h ^ w) * 0x100000001b3ULL;
            h ^= h >> 32;
        }
        for (; i < size; ++i) {
            h ^= p[i];
            h *= 0x100000001b3ULL;
        }
    }
    void Text(const std::string& s) {
        Bytes(s.data(), s.size());
        Bytes("", 1);  // ends it, so that "ab","c" and "a","bc" differ
    }
    void Number(uint64_t v) { Bytes(&v, sizeof v); }
};

bool IsLevelText(const fs::path& p) {
    const fs::path ext = p.extension();
    return ext == ".json" || ext == ".tmj" || ext == ".tsj";
}

uint64_t FileTime(const fs::path& p) {
    std::error_code ec;
    const auto t = fs::last_write_time(p, ec);
    return ec ? 0 : static_cast<uint64_t>(t.time_since_epoch().count());
}

}  // namespace

fs::path LevelCheckStamp::DefaultDir() {
    const fs::path cache = UserDirs::CacheHome();
    return cache.empty() ? cache : cache / "hingeknight" / "checked";
}

LevelCheckStamp::LevelCheckStamp(fs::path dir, const fs::path& assetRoot, const TypeRegistry& registry) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const auto exeSize = ec ? 0 : fs::file_size(exe, ec);
    if (dir.empty() || exe.empty() || ec) return;  // without knowing the build, remember nothing

    Hash h;
    h.Text(exe.string());
    h.Number(exeSize);
    h.Number(FileTime(exe));
    for (const TypeInfo* type : registry.types()) {
        h.Text(type->name);
        for (const FieldInfo& f : type->fields) {
            h.Text(f.name);
            h.Number(f.type ? static_cast<uint64_t>(f.type->kind) : 0);
            for (const std::optional<float>& limit : {f.atLeast, f.within, f.atMost}) {
                const float v = limit.value_or(-0.0f);
                h.Number(limit.has_value());
                h.Bytes(&v, sizeof v);
            }
            h.Number(f.notOwnObject);
        }
    }

    const fs::path root = fs::absolute(assetRoot, ec);
    if (ec) return;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        files.push_back(it->path());
    if (ec) return;
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        h.Text(file.lexically_relative(root).generic_string());
        if (fs::is_symlink(fs::symlink_status(file, ec))) h.Text(fs::read_symlink(file, ec).string());
        if (!fs::is_regular_file(file, ec)) continue;
        const auto size = fs::file_size(file, ec);
        h.Number(size);
        if (ec || !IsLevelText(file)) continue;
        // As the check reads it: a regular file within its limit (else the check refuses it anyway).
        std::string text, why;
        if (ReadRegularFile(file, text, why, kMaxLevelFileBytes) != FileReadResult::Ok) text.clear();
        h.Number(static_cast<uint64_t>(text.size()));
        h.Text(text);
    }
    if (ec) return;

    // One file, for the folder checked last: a player has one, and tests' throwaway folders
    // leave nothing behind but that.
    h.Text(root.string());
    _file = dir / "level-data";
    _stamp = fmt::format("{:016x}\n", h.h);
}

bool LevelCheckStamp::Fresh() const {
    if (_file.empty()) return false;
    // Never waited on: a FIFO in the cache would hold every start.
    std::string text, why;
    return ReadRegularFileHead(_file, text, why, _stamp.size() + 1) == FileReadResult::Ok && text == _stamp;
}

void LevelCheckStamp::Record() const {
    if (_file.empty()) return;
    std::error_code ec;
    fs::create_directories(_file.parent_path(), ec);
    if (!ec) WriteFileAtomically(_file, _stamp, ec);
}

}  // namespace hk
