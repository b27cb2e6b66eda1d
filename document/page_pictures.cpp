// The pictures of one page load: each picture placed within the load's
// bounds of held pixels, transient pixels and decoding work, checked against
// the sizes the files' headers declare before anything is allocated.
//
// Contents
//   1. Scaling plans: the passes of one tag and what they make and read
//   2. Sharing pixels between slots
//   3. Decoding, and placing a tag
#include "document/document.h"
#include "platform/files.h"

namespace {

int64_t pixel_count(int64_t width, int64_t height) { return width * height; }

// ---------------------------------------------------------------------------
// 1. Scaling plans
// ---------------------------------------------------------------------------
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

// The plan for a decode of decoded_width x decoded_height.
ScalingPlan plan_scaling(int32_t decoded_width, int32_t decoded_height, int32_t width, int32_t height,
                         int32_t fit, int32_t& unfitted_width) {
    ScalingPlan plan;
    plan.width = decoded_width;
    plan.height = decoded_height;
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

// ---------------------------------------------------------------------------
// 2. Sharing pixels
// ---------------------------------------------------------------------------

// `out` shows the pixels of `home`, which keeps owning them.
void point_at(const Picture& home, Picture& out) {
    out.adopt(home.pixels);
    out.width = home.width;
    out.height = home.height;
    out.has_alpha = home.has_alpha;
}

// `out` takes the array of `decoded` over; `decoded` is left empty.
void take_over(Picture& decoded, Picture& out) {
    out.release();
    out.pixels = decoded.pixels;
    out.owns_pixels = decoded.owns_pixels;
    out.width = decoded.width;
    out.height = decoded.height;
    out.has_alpha = decoded.has_alpha;
    decoded.owns_pixels = false;
    decoded.release();
}

void run_passes(const ScalingPlan& plan, const Picture& from, Picture& out) {
    const ScalingPass& first = plan.passes[0];
    if (first.rows) scale_width_into(from, first.n, out);
    else scale_height_into(from, first.n, out);
    for (int k = 1; k < plan.count; ++k) {
        if (plan.passes[k].rows) scale_width(out, plan.passes[k].n);
        else scale_height(out, plan.passes[k].n);
    }
}

const PagePlacement* earlier_copy(const PageFile& file, int32_t width, int32_t height, int32_t fit) {
    for (const PagePlacement& placed : file.placements)
        if (placed.width == width && placed.height == height && placed.fit == fit) return &placed;
    return nullptr;
}

// Why a tag with this plan cannot be placed, or PICTURE_OK: `decoding` when
// the file has to be decoded for it.
int over_bounds(const PictureBudget& budget, const PageFile& file, const ScalingPlan& plan, bool decoding) {
    const PictureHeader& header = file.header;
    int64_t decode = pixel_count(header.width, header.height);
    int64_t held = plan.count == 0 ? decode : pixel_count(plan.width, plan.height);
    int64_t transient = decode + plan.made() + (decoding ? header.decoder_pixels : 0);
    if (held > budget.held || transient > PAGE_PICTURE_TRANSIENT) return PICTURE_OVER_BUDGET;
    if (plan.reads() > budget.reads) return PICTURE_TOO_MUCH_WORK;
    if (decoding && !header.several_scans && decode > budget.decoded) return PICTURE_TOO_MUCH_WORK;
    return PICTURE_OK;
}

}  // namespace

// ---------------------------------------------------------------------------
// 3. Decoding, and placing a tag
// ---------------------------------------------------------------------------

int PagePictures::decode(const std::string& path, PageFile& file) {
    decoded_.release();
    decoded_path_.clear();
    const PictureHeader& header = file.header;
    DecodeWork work;
    work.limit = budget.decoded;
    int result = load_picture(decoded_, path.c_str(), header.several_scans ? &work : nullptr);
    budget.decoded -= header.several_scans ? work.done : pixel_count(header.width, header.height);
    // Every reader makes the size its header declares; a file that does not
    // is taken as damaged rather than charged anew.
    if (result == PICTURE_OK && (decoded_.width != header.width || decoded_.height != header.height))
        result = PICTURE_JPEG_ERROR;
    if (result != PICTURE_OK) {
        decoded_.release();
        return result;
    }
    decoded_path_ = path;
    return PICTURE_OK;
}

PicturePlacing PagePictures::place(const std::string& name, int32_t width, int32_t height, int32_t fit,
                                   Picture& out) {
    PicturePlacing placing;
    out.release();
    const std::string path = resolve_magazine_path(name);
    PageFile& file = files_[path];
    if (!file.probed) {
        file.probed = true;
        file.result = probe_picture(path.c_str(), file.header);
    }
    placing.file_result = placing.result = file.result;
    if (file.result != PICTURE_OK) return placing;
    ScalingPlan plan = plan_scaling(file.header.width, file.header.height, width, height, fit, placing.unfitted_width);
    if (plan.refused) {
        placing.result = PICTURE_TOO_LARGE;
        return placing;
    }
    if (plan.count == 0 && file.unscaled_home) {
        point_at(*file.unscaled_home, out);
        return placing;
    }
    if (const PagePlacement* placed = plan.count > 0 ? earlier_copy(file, width, height, fit) : nullptr) {
        point_at(*placed->home, out);
        return placing;
    }
    const Picture* source = file.unscaled_home;
    if (!source && decoded_path_ == path) source = &decoded_;
    placing.result = over_bounds(budget, file, plan, source == nullptr);
    if (placing.result != PICTURE_OK) return placing;
    if (!source) {
        file.result = decode(path, file);
        if (file.result != PICTURE_OK) {
            placing.file_result = placing.result = file.result;
            placing.unfitted_width = 0;
            return placing;
        }
        source = &decoded_;
    }
    if (plan.count == 0) {
        take_over(decoded_, out);
        decoded_path_.clear();
        file.unscaled_home = &out;
        budget.held -= pixel_count(out.width, out.height);
        return placing;
    }
    run_passes(plan, *source, out);
    budget.held -= pixel_count(out.width, out.height);
    budget.reads -= plan.reads();
    file.placements.push_back(PagePlacement{width, height, fit, &out});
    return placing;
}
