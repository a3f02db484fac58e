// Renders SVGs through SDL_image (the same reader the game uses) so the art can be
// checked exactly as the game will see it.
//
//   svg_preview IN.svg OUT.png
//   svg_preview --sheet OUT.png [--cols N] [--zoom Z] [--bg light|dark] IN.svg...
//
// Build: g++ -std=c++20 svg_preview.cpp $(pkg-config --cflags --libs SDL2_image sdl2)
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Returns 2, so a bad command line can be told from a failed load or save, which returns 1.
int usage() {
  std::puts("usage: svg_preview IN.svg OUT.png\n"
            "       svg_preview --sheet OUT.png [--cols N] [--zoom Z] [--bg light|dark] IN.svg...");
  return 2;
}

// Keeps the size at which IMG_Load rasterises the image; the surface is freed whether or not the
// save succeeds.
int single(const char* in, const char* out) {
  SDL_Surface* s = IMG_Load(in);
  if (!s) {
    std::fprintf(stderr, "%s: %s\n", in, IMG_GetError());
    return 1;
  }
  const int rc = IMG_SavePNG(s, out);
  SDL_FreeSurface(s);
  return rc == 0 ? 0 : 1;
}

// Checkerboard so transparent edges and stray pixels are visible.
void checker(SDL_Surface* dst, const SDL_Rect& r, bool dark) {
  // SDL_FillRect takes a raw pixel value, so both shades are mapped through the destination's own
  // format.
  const Uint32 a = dark ? SDL_MapRGB(dst->format, 40, 40, 48) : SDL_MapRGB(dst->format, 205, 205, 205);
  const Uint32 b = dark ? SDL_MapRGB(dst->format, 56, 56, 66) : SDL_MapRGB(dst->format, 235, 235, 235);
  for (int y = r.y; y < r.y + r.h; y += 8)
    for (int x = r.x; x < r.x + r.w; x += 8) {
      // Tiles at the right and bottom edges are cut to stay inside `r`: a width of 20 gives tiles
      // of 8, 8 and 4.
      SDL_Rect c{x, y, std::min(8, r.x + r.w - x), std::min(8, r.y + r.h - y)};
      // Parity is counted from the corner of `r`, so the pattern starts with shade `b` wherever
      // the cell lies.
      SDL_FillRect(dst, &c, (((x - r.x) / 8 + (y - r.y) / 8) & 1) ? a : b);
    }
}

// Works in two passes, because the largest width and height must be known before the sheet can be
// sized. One file that fails to load abandons the whole sheet.
int sheet(const char* out, int cols, int zoom, bool dark, const std::vector<const char*>& files) {
  std::vector<SDL_Surface*> imgs;
  int cell_w = 0, cell_h = 0;
  for (const char* f : files) {
    SDL_Surface* s = IMG_Load(f);
    if (!s) {
      std::fprintf(stderr, "%s: %s\n", f, IMG_GetError());
      for (auto* i : imgs) SDL_FreeSurface(i);
      return 1;
    }
    // paletted PNGs (e.g. sox plots) blit wrongly into RGBA; normalise first
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    s = rgba;
    if (zoom > 1) {
      // nearest-neighbour zoom so single pixels can be inspected
      SDL_Surface* z = SDL_CreateRGBSurfaceWithFormat(0, s->w * zoom, s->h * zoom, 32, SDL_PIXELFORMAT_RGBA32);
      // Copies colour and alpha unchanged; blending would mix soft edges into the empty target.
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
      SDL_BlitScaled(s, nullptr, z, nullptr);
      SDL_FreeSurface(s);
      s = z;
    }
    imgs.push_back(s);
    cell_w = std::max(cell_w, s->w);
    cell_h = std::max(cell_h, s->h);
  }
  const int pad = 6;
  const int n = static_cast<int>(imgs.size());
  // At least 1, since `cols` divides below and `--cols 0` or a non-number arrives as 0; at most
  // `n`, so no empty columns are drawn.
  cols = std::max(1, std::min(cols, n));
  // Rounds up: 9 images in 8 columns need 2 rows.
  const int rows = (n + cols - 1) / cols;
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, cols * (cell_w + pad) + pad,
                                                    rows * (cell_h + pad) + pad, 32, SDL_PIXELFORMAT_RGBA32);
  // Magenta stays visible only in the gaps, marking where each cell ends.
  SDL_FillRect(dst, nullptr, SDL_MapRGB(dst->format, 255, 0, 255));
  for (int i = 0; i < n; ++i) {
    SDL_Rect cell{pad + (i % cols) * (cell_w + pad), pad + (i / cols) * (cell_h + pad), cell_w, cell_h};
    checker(dst, cell, dark);
    // Centred across and standing on the cell's bottom edge: a 20x30 image in a 40x40 cell sits 10
    // right and 10 down.
    SDL_Rect at{cell.x + (cell_w - imgs[i]->w) / 2, cell.y + cell_h - imgs[i]->h, imgs[i]->w, imgs[i]->h};
    // Blending lets the checkerboard show through transparent pixels.
    SDL_SetSurfaceBlendMode(imgs[i], SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(imgs[i], nullptr, dst, &at);
    SDL_FreeSurface(imgs[i]);
  }
  const int rc = IMG_SavePNG(dst, out);
  SDL_FreeSurface(dst);
  return rc == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  if (IMG_Init(IMG_INIT_PNG) == 0) {
    std::fprintf(stderr, "IMG_Init: %s\n", IMG_GetError());
    return 1;
  }
  int rc = 0;
  if (std::strcmp(argv[1], "--sheet") == 0) {
    const char* out = argv[2];
    int cols = 8;
    int zoom = 1;
    bool dark = false;
    std::vector<const char*> files;
    for (int i = 3; i < argc; ++i) {
      if (std::strcmp(argv[i], "--cols") == 0 && i + 1 < argc) cols = std::atoi(argv[++i]);
      else if (std::strcmp(argv[i], "--zoom") == 0 && i + 1 < argc) zoom = std::max(1, std::atoi(argv[++i]));
      else if (std::strcmp(argv[i], "--bg") == 0 && i + 1 < argc) dark = std::strcmp(argv[++i], "dark") == 0;
      else files.push_back(argv[i]);
    }
    // `sheet` relies on this check for at least one image.
    rc = files.empty() ? usage() : sheet(out, cols, zoom, dark, files);
  } else {
    rc = single(argv[1], argv[2]);
  }
  IMG_Quit();
  return rc;
}
