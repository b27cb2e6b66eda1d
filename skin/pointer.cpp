// Mouse pointers: loading a pointer picture with its hot spot, and saving,
// drawing and restoring the frame pixels under it.
//
// Contents
//   1. load_pointer
//   2. Position
//   3. Clipping to the frame
//   4. Save, draw, restore and the area they touched
#include <algorithm>

#include "image/image.h"
#include "skin/skin.h"

// ---------------------------------------------------------------------------
// 1. load_pointer
// ---------------------------------------------------------------------------

namespace {

constexpr uint32_t POINTER_TRANSPARENT = 0x40000000u;
constexpr uint32_t POINTER_TRANSPARENT_TOP = 0x40;
constexpr uint32_t POINTER_HOT_DRAWN = 0xFF;
constexpr uint32_t POINTER_HOT_HIDDEN = 0xFE;

int32_t first_empty_slot(PointerSet& pointers) {
    for (size_t i = 0; i < pointers.slots.size(); ++i)
        if (!pointers.slots[i]) return int32_t(i);
    pointers.slots.emplace_back();
    return int32_t(pointers.slots.size() - 1);
}

// The last pixel in scan order with top byte 0xFF or 0xFE is the hot spot;
// 0xFE pixels turn transparent.
void find_hot_spot(PointerImage& image) {
    Picture& p = image.picture;
    image.hot_x = 0;
    image.hot_y = 0;
    for (int32_t r = 0; r < p.height; ++r) {
        Pixel* row = p.pixels + size_t(r) * size_t(p.width);
        for (int32_t c = 0; c < p.width; ++c) {
            uint32_t top = row[c] >> 24;
            if (top != POINTER_HOT_DRAWN && top != POINTER_HOT_HIDDEN) continue;
            image.hot_x = c;
            image.hot_y = r;
            if (top == POINTER_HOT_HIDDEN) row[c] = POINTER_TRANSPARENT;
        }
    }
}

}  // namespace

int load_pointer(PointerSet& pointers, const std::string& file_name) {
    PictureHeader header;
    int c = probe_picture(file_name.c_str(), header);
    if (c == PICTURE_OK && (header.width > POINTER_SIDE_MAX || header.height > POINTER_SIDE_MAX))
        c = PICTURE_TOO_LARGE;
    if (c != PICTURE_OK) return -c;
    int32_t slot = first_empty_slot(pointers);
    auto image = std::make_unique<PointerImage>();
    c = load_picture(image->picture, file_name.c_str());
    if (c != PICTURE_OK) return -c;
    Picture& picture = image->picture;
    image->backing.allocate(picture.width, picture.height);
    image->backing.width = picture.width;
    image->backing.height = picture.height;
    std::fill_n(image->backing.pixels, size_t(picture.width) * size_t(picture.height), Pixel(0));
    find_hot_spot(*image);
    pointers.slots[size_t(slot)] = std::move(image);
    return slot;
}

int64_t pointer_pixels(const PointerSet& pointers) {
    int64_t total = 0;
    for (const auto& slot : pointers.slots)
        if (slot) total += 2 * int64_t(slot->picture.width) * int64_t(slot->picture.height);
    return total;
}

// ---------------------------------------------------------------------------
// 2. Position
// ---------------------------------------------------------------------------

void set_pointer_position(PointerSet& pointers, int32_t x, int32_t y) {
    pointers.x = x;
    pointers.y = y;
}

void pointer_position(const PointerSet& pointers, int32_t& x, int32_t& y) {
    x = pointers.x;
    y = pointers.y;
}

// ---------------------------------------------------------------------------
// 3. Clipping
// ---------------------------------------------------------------------------

namespace {

// The picture columns first_col .. end_col - 1 and rows first_row ..
// end_row - 1 lie inside the frame; picture pixel (c, r) is frame pixel
// (left + c, top + r). `area` is the clipped frame rectangle (right and bottom
// exclusive); a pointer wholly outside gives an empty area on the frame edge
// and no rows, so no frame address outside the frame is ever formed. Example,
// a 2 x 2 picture at x = -5 on a 16-wide frame: left = -5, first_col and
// end_col are both 2, so the rows are emptied too (frame column -3 would be
// the first one touched).
struct PointerClip {
    int64_t left = 0;
    int64_t top = 0;
    int32_t first_col = 0;
    int32_t end_col = 0;
    int32_t first_row = 0;
    int32_t end_row = 0;
    PointerArea area;
};

int64_t clamp64(int64_t v, int64_t low, int64_t high) { return v < low ? low : (v > high ? high : v); }

PointerClip clip_pointer(const PointerSet& pointers, const PointerImage& image) {
    PointerClip k;
    int64_t w = image.picture.width;
    int64_t h = image.picture.height;
    k.left = int64_t(pointers.x) - image.hot_x;
    k.top = int64_t(pointers.y) - image.hot_y;
    k.first_col = int32_t(clamp64(-k.left, 0, w));
    k.end_col = int32_t(clamp64(ScreenWidth - k.left, k.first_col, w));
    k.first_row = int32_t(clamp64(-k.top, 0, h));
    k.end_row = int32_t(clamp64(ScreenHeight - k.top, k.first_row, h));
    if (k.first_col == k.end_col) k.end_row = k.first_row;
    k.area.left = int32_t(clamp64(k.left, 0, ScreenWidth));
    k.area.right = int32_t(clamp64(k.left + w, 0, ScreenWidth));
    k.area.top = int32_t(clamp64(k.top, 0, ScreenHeight));
    k.area.bottom = int32_t(clamp64(k.top + h, 0, ScreenHeight));
    return k;
}

Pixel* frame_at(Pixel* frame, const PointerClip& k, int32_t c, int32_t r) {
    return frame + size_t(k.top + r) * size_t(ScreenWidth) + size_t(k.left + c);
}

// The current pointer with a picture, or nullptr.
PointerImage* current_image(PointerSet& pointers) {
    int32_t slot = pointers.current;
    if (slot < 0 || size_t(slot) >= pointers.slots.size()) return nullptr;
    PointerImage* image = pointers.slots[size_t(slot)].get();
    return image && !image->picture.empty() ? image : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// 4. Save, draw, restore
// ---------------------------------------------------------------------------

int save_under_pointer(PointerSet& pointers, int32_t slot, Pixel* frame) {
    if (slot < 0 || size_t(slot) >= pointers.slots.size() || !pointers.slots[size_t(slot)]) return -1;
    pointers.current = slot;
    PointerImage& image = *pointers.slots[size_t(slot)];
    if (image.picture.empty() || image.backing.empty()) return 0;
    PointerClip k = clip_pointer(pointers, image);
    int32_t count = k.end_col - k.first_col;
    for (int32_t r = k.first_row; r < k.end_row; ++r) {
        const Pixel* src = frame_at(frame, k, k.first_col, r);
        Pixel* dst = image.backing.pixels + size_t(r) * size_t(image.backing.width) + size_t(k.first_col);
        std::copy_n(src, count, dst);
    }
    return 0;
}

void draw_pointer(PointerSet& pointers, Pixel* frame) {
    PointerImage* image = current_image(pointers);
    if (!image) return;
    PointerClip k = clip_pointer(pointers, *image);
    const Picture& p = image->picture;
    for (int32_t r = k.first_row; r < k.end_row; ++r) {
        const Pixel* src = p.pixels + size_t(r) * size_t(p.width) + size_t(k.first_col);
        Pixel* dst = frame_at(frame, k, k.first_col, r);
        for (int32_t i = 0; i < k.end_col - k.first_col; ++i)
            if ((src[i] >> 24) != POINTER_TRANSPARENT_TOP) dst[i] = src[i];
    }
    pointers.drawn_area = k.area;
}

void restore_under_pointer(PointerSet& pointers, Pixel* frame) {
    PointerImage* image = current_image(pointers);
    if (!image || image->backing.empty()) return;
    PointerClip k = clip_pointer(pointers, *image);
    int32_t count = k.end_col - k.first_col;
    for (int32_t r = k.first_row; r < k.end_row; ++r) {
        const Pixel* src = image->backing.pixels + size_t(r) * size_t(image->backing.width) + size_t(k.first_col);
        std::copy_n(src, count, frame_at(frame, k, k.first_col, r));
    }
    pointers.restored_area = k.area;
}

PointerArea pointer_area(const PointerSet& pointers) {
    const PointerArea& a = pointers.restored_area;
    const PointerArea& b = pointers.drawn_area;
    return PointerArea{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom)};
}
