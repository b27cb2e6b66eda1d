// The pictures of one page load: each picture file decoded once, whatever
// number of IMG tags name it, and one budget for every pixel the load
// allocates for pictures.
//
// Contents
//   1. The budget
//   2. Decoding once per file
//   3. Placing a decode into a picture slot: the passes, their cost, sharing
#include "document/document.h"
#include "platform/files.h"

// ---------------------------------------------------------------------------
// 1. The budget
// ---------------------------------------------------------------------------

bool PictureBudget::take(int64_t pixel_count, int64_t read_count) {
    if (pixel_count < 0 || read_count < 0 || pixel_count > pixels || read_count > reads) return false;
    pixels -= pixel_count;
    reads -= read_count;
    return true;
}

// ---------------------------------------------------------------------------
// 2. Decoding once per file
// ---------------------------------------------------------------------------

namespace {

int64_t pixel_count(int64_t width, int64_t height) { return width * height; }

// Decodes the file into `decode`, charged first at the size its header
// declares; a decode that comes out larger than declared is charged the
// difference as well, or dropped when that does not fit.
void decode_within(const std::string& path, PictureBudget& budget, PageDecode& decode) {
    PictureHeader header;
    decode.result = probe_picture(path.c_str(), header);
    if (decode.result != PICTURE_OK) return;
    int64_t declared = pixel_count(header.width, header.height);
    if (!budget.take(declared + header.decoder_pixels, 0)) {
        decode.result = PICTURE_OVER_BUDGET;
        return;
    }
    decode.result = load_picture(decode.decoded, path.c_str());
    int64_t made = pixel_count(decode.decoded.width, decode.decoded.height);
    if (decode.result == PICTURE_OK && made > declared && !budget.take(made - declared, 0))
        decode.result = PICTURE_OVER_BUDGET;
    if (decode.result != PICTURE_OK) decode.decoded.release();
}

}  // namespace

PageDecode& PagePictures::decode(const std::string& name) {
    const std::string path = resolve_magazine_path(name);
    std::unique_ptr<PageDecode>& entry = decodes_[path];
    if (entry) return *entry;
    entry = std::make_unique<PageDecode>();
    entry->home = &entry->decoded;
    decode_within(path, budget, *entry);
    return *entry;
}

// ---------------------------------------------------------------------------
// 3. Placing a decode
// ---------------------------------------------------------------------------

namespace {

// One resampling pass: along the rows (a new width) or the columns (a new
// height), with the pixels it reads and the pixels it makes (its plan of one
// entry per output sample included).
struct ScalingPass {
    bool rows = true;
    int32_t n = 0;
    int64_t reads = 0;
    int64_t made = 0;
};

// The passes that turn a w x h decode into the page's picture, with the
// size after each; a pass to the size the picture already has is no pass.
// Example, a 1000 x 500 decode with WIDTH=800 and fit 636 (a text window 638
// wide): rows to 800 (reads 500,000, makes 400,000), rows to 636 (reads
// 400,000, makes 318,000), columns to 636 * 500 / 800 = 397 (reads 318,000,
// makes 252,492): 970,492 pixels made, besides the plans of 800, 636 and
// 397 entries, and 1,218,000 read in all.
struct ScalingPlan {
    ScalingPass passes[4];
    int count = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool refused = false;  // a pass to a negative or too large size

    void add(bool rows, int32_t n) {
        if (refused || n == (rows ? width : height)) return;
        int32_t new_width = rows ? n : width;
        int32_t new_height = rows ? height : n;
        if (!picture_size_ok(new_width, new_height)) {
            refused = true;
            return;
        }
        // The pass's plan is an intermediate too, in pixels of 4 bytes.
        int64_t plan = width > 0 && height > 0 ? (scaling_plan_bytes(n) + 3) / 4 : 0;
        passes[count++] =
            ScalingPass{rows, n, pixel_count(width, height), pixel_count(new_width, new_height) + plan};
        width = new_width;
        height = new_height;
    }
    int64_t reads() const {
        int64_t total = 0;
        for (int k = 0; k < count; ++k) total += passes[k].reads;
        return total;
    }
    int64_t made() const {
        int64_t total = 0;
        for (int k = 0; k < count; ++k) total += passes[k].made;
        return total;
    }
};

ScalingPlan plan_scaling(const Picture& decoded, int32_t width, int32_t height, int32_t fit,
                         int32_t& unfitted_width) {
    ScalingPlan plan;
    plan.width = decoded.width;
    plan.height = decoded.height;
    if (width != -1) plan.add(true, width);
    if (height != -1) plan.add(false, height);
    unfitted_width = plan.refused ? 0 : plan.width;
    if (!plan.refused && plan.width > fit && plan.width > 0) {
        int32_t fitted_height = int32_t(int64_t(fit) * plan.height / plan.width);
        plan.add(true, fit);
        plan.add(false, fitted_height);
    }
    return plan;
}

// `out` shows the pixels of `home`, which keeps owning them.
void point_at(const Picture& home, Picture& out) {
    out.adopt(home.pixels);
    out.width = home.width;
    out.height = home.height;
    out.has_alpha = home.has_alpha;
}

// `out` shows the decoded pixels without a copy: the first slot takes the
// array over from the decode, later slots point at that slot's array.
void share_decode(PageDecode& source, Picture& out) {
    Picture& home = *source.home;
    out.release();
    if (&home == &source.decoded) {
        out.pixels = home.pixels;
        out.owns_pixels = home.owns_pixels;
        home.owns_pixels = false;
        source.home = &out;
        out.width = home.width;
        out.height = home.height;
        out.has_alpha = home.has_alpha;
    } else {
        point_at(home, out);
    }
}

void run_pass(const ScalingPass& pass, const Picture& from, Picture& out) {
    if (pass.rows) scale_width_into(from, pass.n, out);
    else scale_height_into(from, pass.n, out);
}

const PagePlacement* earlier_copy(const PageDecode& source, int32_t width, int32_t height, int32_t fit) {
    for (const PagePlacement& placed : source.placements)
        if (placed.width == width && placed.height == height && placed.fit == fit) return &placed;
    return nullptr;
}

}  // namespace

int PagePictures::place(PageDecode& source, int32_t width, int32_t height, int32_t fit, Picture& out,
                        int32_t& unfitted_width) {
    out.release();
    unfitted_width = 0;
    if (source.result != PICTURE_OK) return source.result;
    const Picture& decoded = *source.home;
    ScalingPlan plan = plan_scaling(decoded, width, height, fit, unfitted_width);
    if (plan.refused) return PICTURE_TOO_LARGE;
    if (plan.count == 0) {
        share_decode(source, out);
        return PICTURE_OK;
    }
    if (const PagePlacement* placed = earlier_copy(source, width, height, fit)) {
        point_at(*placed->home, out);
        return PICTURE_OK;
    }
    if (!budget.take(plan.made(), plan.reads())) return PICTURE_OVER_BUDGET;
    run_pass(plan.passes[0], decoded, out);
    for (int k = 1; k < plan.count; ++k) {
        if (plan.passes[k].rows) scale_width(out, plan.passes[k].n);
        else scale_height(out, plan.passes[k].n);
    }
    source.placements.push_back(PagePlacement{width, height, fit, &out});
    return PICTURE_OK;
}
