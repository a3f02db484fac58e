/*
 * Measures a picture from the first bytes of its file, without decoding it, and loads image files
 * into surfaces. ImageWithinLimits takes the size from a PNG's IHDR chunk or an SVG's opening tag
 * and lets other formats pass unmeasured. LoadImageFile is independent of it and bounds the file's
 * bytes, not its pixels. When either refuses, the reason is in `why`.
 */
#include "platform/render/image_limits.h"

#include "platform/settings/atomic_file.h"

#include <SDL_image.h>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string_view>

namespace hk {

namespace {

// PNG stores numbers with the highest byte first: 00 00 02 00 is 512.
uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The value of attribute `name` in the tag text, or nothing.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        // The name must follow white space and lead to an equals sign, so in stroke-width="2"
        // width="10" a search for width skips the first match and gives 10.
        const bool starts = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\n' || tag[at - 1] == '\r');
        size_t i = at + name.size();
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t')) ++i;
        if (!starts || i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t')) ++i;
        // A value without quotes, or with no closing quote, ends the search with nothing.
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
        const size_t end = tag.find(tag[i], i + 1);
        if (end == std::string_view::npos) return std::nullopt;
        return tag.substr(i + 1, end - i - 1);
    }
    return std::nullopt;
}

// A length in pixels at 96 dpi, as the SVG decoder reads it; nothing for percentages or junk.
std::optional<double> Length(std::string_view v) {
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    double n = 0;
    // What the number leaves over is the unit. In 2em the e starts no exponent, so n is 2 and the
    // length 32; 72pt gives 72 * 96 / 72 = 96.
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || !std::isfinite(n)) return std::nullopt;
    std::string_view unit(end, static_cast<size_t>(v.data() + v.size() - end));
    while (!unit.empty() && unit.back() == ' ') unit.remove_suffix(1);
    if (unit.empty() || unit == "px") return n;
    if (unit == "pt") return n * 96 / 72;
    if (unit == "pc") return n * 16;
    if (unit == "mm") return n * 96 / 25.4;
    if (unit == "cm") return n * 96 / 2.54;
    if (unit == "in") return n * 96;
    if (unit == "em") return n * 16;
    if (unit == "ex") return n * 8;
    return std::nullopt;
}

// The viewBox's width and height.
bool ViewBox(std::string_view v, double& w, double& h) {
    double f[4];
    for (double& x : f) {
        while (!v.empty() && (v.front() == ' ' || v.front() == ',')) v.remove_prefix(1);
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
        if (ec != std::errc()) return false;
        v.remove_prefix(static_cast<size_t>(end - v.data()));
    }
    w = f[2];
    h = f[3];
    return true;
}

bool Fits(double w, double h, const std::string& path, std::string& why) {
    const double side = static_cast<double>(kMaxImageSide);
    // Sizes are compared by magnitude, so a negative one gets no easier passage. A NaN from a
    // viewBox fails every comparison and is refused.
    if (std::fabs(w) <= side && std::fabs(h) <= side && std::fabs(w * h) <= static_cast<double>(kMaxImagePixels)) return true;
    // The shift counts millions as 1,048,576 pixels each.
    why = fmt::format("{}: a picture of {} x {} pixels is larger than the {} x {} (and {} million pixels) allowed", path,
                      w, h, kMaxImageSide, kMaxImageSide, kMaxImagePixels >> 20);
    return false;
}

}  // namespace

bool ImageWithinLimits(const std::string& path, std::string& why) {
    std::string head, unreadable;
    switch (ReadRegularFileHead(path, head, unreadable, 64 * 1024)) {
        case FileReadResult::Ok: break;
        // A missing file passes here; LoadImageFile is the one that reports it.
        case FileReadResult::Missing: return true;
        case FileReadResult::Directory:
        case FileReadResult::Failed: why = path + ": " + unreadable; return false;
    }

    // PNG: the signature, then the IHDR chunk with width and height.
    static constexpr std::string_view kPng("\x89PNG\r\n\x1a\n", 8);
    // 24 bytes are 8 of signature, 4 of chunk length, 4 of chunk type and 4 each for width and
    // height, which puts those two at 16 and 20.
    if (head.size() >= 24 && std::string_view(head).substr(0, 8) == kPng && head.compare(12, 4, "IHDR") == 0) {
        const auto* p = reinterpret_cast<const unsigned char*>(head.data());
        return Fits(BigEndian32(p + 16), BigEndian32(p + 20), path, why);
    }
    const size_t open = head.find("<svg");
    if (open == std::string::npos) return true;
    const size_t close = head.find('>', open);
    // If the tag does not close within the 64 KiB read, its attributes are sought in what there
    // is.
    const std::string_view tag = std::string_view(head).substr(open, close == std::string::npos ? std::string::npos : close - open);
    double w = 0, h = 0, vw = 0, vh = 0;
    const bool hasBox = [&] {
        const auto box = Attribute(tag, "viewBox");
        return box && ViewBox(*box, vw, vh);
    }();
    const auto width = Attribute(tag, "width"), height = Attribute(tag, "height");
    const auto wl = width ? Length(*width) : std::nullopt, hl = height ? Length(*height) : std::nullopt;
    // Each side falls back on its own: width="100%" with a viewBox of "0 0 300 150" gives 300. A
    // side with neither source stays 0.
    w = wl ? *wl : vw;
    h = hl ? *hl : vh;
    if (!wl && !hasBox && !hl) return true;
    return Fits(w, h, path, why);
}

// The caller owns the returned surface and must free it; null means failure.
SDL_Surface* LoadImageFile(const std::string& path, std::string& why) {
    std::string bytes;
    switch (ReadRegularFile(path, bytes, why, kMaxImageFileBytes)) {
        case FileReadResult::Ok: break;
        case FileReadResult::Missing: why = "it is not there"; return nullptr;
        case FileReadResult::Directory:
        case FileReadResult::Failed: return nullptr;
    }
    // SDL reads `bytes` in place, so the string must live until decoding ends. The cast needs
    // kMaxImageFileBytes to fit in an int.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        why = SDL_GetError();
        return nullptr;
    }
    // The extension without its dot is a hint for formats such as TGA, which have no signature to
    // recognise.
    std::string type = std::filesystem::path(path).extension().string();
    if (!type.empty()) type.erase(0, 1);
    // The 1 makes SDL_image close rw, also on failure, so it is not closed here.
    SDL_Surface* s = IMG_LoadTyped_RW(rw, 1, type.empty() ? nullptr : type.c_str());
    if (!s) why = IMG_GetError();
    return s;
}

}  // namespace hk
