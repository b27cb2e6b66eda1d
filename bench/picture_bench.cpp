// Picture loading and scaling at the reader's sizes, each beside the floor
// it is measured against, in the same program:
//   BM_LoadPicture/jpeg|png|tga/800x600   load_picture of the file
//   BM_BareJpeg/800x600                   libjpeg-turbo decoding the same file
//                                         straight into 0xAARRGGBB rows
//                                         (JCS_EXT_BGRX), nothing else
//   BM_BarePng/800x600                    libpng decoding the same file
//                                         straight into 0xAARRGGBB rows
//   BM_ScalePicture/800x600-WxH           scale_picture to 1280 x 960 and
//                                         1024 x 768, from a fresh copy
//   BM_ScaleReference/800x600-WxH         the same arithmetic written plainly,
//                                         both passes walking rows: the
//                                         reference the tests hold
//                                         scale_picture to
//                                         (tests/support/scaling_reference.h)
//   BM_ScaleSkin/<background>/800x600-WxH
//                                         scale_picture of one of the demo
//                                         skin's backgrounds (the reader's
//                                         start-up resamples both), from a
//                                         fresh copy
//   BM_IntegerScaleFloor/<background>/800x600-WxH
//                                         a plain integer bilinear loop (8-bit
//                                         weights, both passes at once) from
//                                         the same picture into a reused
//                                         buffer: the floor, not our pixels
// Goals: the JPEG at most 1.1 times the bare decode, the scaling to
// 1280 x 960 at most 1.05 times the reference.
//
// The pictures are the ones bench/make-inputs writes (ZINBREL_BENCH_INPUTS,
// else the build's bench-inputs/).
#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "image/image.h"
#include "tests/support/scaling_reference.h"

namespace {

std::string picture_path(const char* name) {
    const char* dir = std::getenv("ZINBREL_BENCH_INPUTS");
    return std::string(dir && *dir ? dir : ZINBREL_BENCH_INPUTS) + "/pictures/" + name;
}

// ---------------------------------------------------------------------------
// load_picture
// ---------------------------------------------------------------------------

void load(benchmark::State& state, const char* name) {
    std::string path = picture_path(name);
    for (auto _ : state) {
        Picture picture;
        if (load_picture(picture, path.c_str()) != PICTURE_OK) {
            state.SkipWithError(("cannot load " + path + ": run bench/make-inputs").c_str());
            break;
        }
        benchmark::DoNotOptimize(picture.pixels);
    }
}

// ---------------------------------------------------------------------------
// The bare decodes
// ---------------------------------------------------------------------------

struct BareJpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void bare_jpeg_error(j_common_ptr info) { std::longjmp(reinterpret_cast<BareJpegErrors*>(info->err)->back, 1); }

// Decodes into `pixels`, one scanline call per libjpeg row group, straight
// into the rows. Returns false on any error.
bool bare_jpeg(const char* path, std::vector<Pixel>& pixels) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    jpeg_decompress_struct decoder;
    BareJpegErrors errors;
    decoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = bare_jpeg_error;
    bool ok = false;
    if (!setjmp(errors.back)) {
        jpeg_create_decompress(&decoder);
        jpeg_stdio_src(&decoder, file);
        jpeg_read_header(&decoder, TRUE);
        decoder.out_color_space = JCS_EXT_BGRX;
        jpeg_start_decompress(&decoder);
        size_t width = decoder.output_width;
        pixels.resize(width * decoder.output_height);
        while (decoder.output_scanline < decoder.output_height) {
            JSAMPROW rows[16];
            JDIMENSION at = decoder.output_scanline;
            JDIMENSION count = std::min<JDIMENSION>(16, decoder.output_height - at);
            for (JDIMENSION k = 0; k < count; ++k) rows[k] = reinterpret_cast<JSAMPROW>(pixels.data() + (at + k) * width);
            jpeg_read_scanlines(&decoder, rows, count);
        }
        jpeg_finish_decompress(&decoder);
        ok = true;
    }
    jpeg_destroy_decompress(&decoder);
    std::fclose(file);
    return ok;
}

bool bare_png(const char* path, std::vector<Pixel>& pixels) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    std::vector<png_bytep> rows;
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_read_info(png, info);
        png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
        png_set_bgr(png);
        png_read_update_info(png, info);
        pixels.resize(size_t(width) * height);
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(pixels.data() + size_t(y) * width);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        ok = true;
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    std::fclose(file);
    return ok;
}

void bare(benchmark::State& state, bool (*decode)(const char*, std::vector<Pixel>&), const char* name) {
    std::string path = picture_path(name);
    for (auto _ : state) {
        std::vector<Pixel> pixels;  // a fresh array each time, as load_picture allocates one
        if (!decode(path.c_str(), pixels)) {
            state.SkipWithError(("cannot decode " + path).c_str());
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}

// ---------------------------------------------------------------------------
// Scaling
// ---------------------------------------------------------------------------

bool load_source(benchmark::State& state, Picture& source) {
    std::string path = picture_path("photo.png");
    if (load_picture(source, path.c_str()) == PICTURE_OK) return true;
    state.SkipWithError(("cannot load " + path + ": run bench/make-inputs").c_str());
    return false;
}

// Each iteration resamples a fresh copy of `source`, as the reader resamples
// a picture it has just decoded.
void scale_copies(benchmark::State& state, const Picture& source, int32_t w, int32_t h) {
    size_t count = size_t(source.width) * size_t(source.height);
    for (auto _ : state) {
        Picture picture;
        picture.allocate(source.width, source.height);
        picture.width = source.width;
        picture.height = source.height;
        std::memcpy(picture.pixels, source.pixels, count * sizeof(Pixel));
        scale_picture(picture, w, h);
        benchmark::DoNotOptimize(picture.pixels);
    }
}

void scale(benchmark::State& state, int32_t w, int32_t h) {
    Picture source;
    if (load_source(state, source)) scale_copies(state, source, w, h);
}

void scale_reference(benchmark::State& state, int32_t w, int32_t h) {
    Picture source;
    if (!load_source(state, source)) return;
    size_t count = size_t(source.width) * size_t(source.height);
    for (auto _ : state) {
        Picture picture;
        picture.allocate(source.width, source.height);
        picture.width = source.width;
        picture.height = source.height;
        std::memcpy(picture.pixels, source.pixels, count * sizeof(Pixel));
        reference_scale_picture(picture, w, h);
        benchmark::DoNotOptimize(picture.pixels);
    }
}

// ---------------------------------------------------------------------------
// The skin's backgrounds, and the integer floor
// ---------------------------------------------------------------------------

bool load_skin_background(benchmark::State& state, const char* name, Picture& source) {
    std::string path = std::string(ZINBREL_SOURCE_DIR) + "/demo/skins/" + name;
    if (load_picture(source, path.c_str()) == PICTURE_OK) return true;
    state.SkipWithError(("cannot load " + path).c_str());
    return false;
}

void scale_skin(benchmark::State& state, const char* name, int32_t w, int32_t h) {
    Picture source;
    if (load_skin_background(state, name, source)) scale_copies(state, source, w, h);
}

// Bilinear with weights in 1/256: the sample positions in 16.16 fixed point,
// each output row blended from two source rows blended along x.
void integer_scale(const Picture& s, int32_t w, int32_t h, std::vector<Pixel>& out) {
    uint32_t step_x = uint32_t((uint64_t(s.width - 1) << 16) / uint64_t(w));
    uint32_t step_y = uint32_t((uint64_t(s.height - 1) << 16) / uint64_t(h));
    for (int32_t y = 0; y < h; ++y) {
        uint32_t py = uint32_t(y) * step_y;
        const uint8_t* r0 = reinterpret_cast<const uint8_t*>(s.pixels + size_t(py >> 16) * size_t(s.width));
        const uint8_t* r1 = r0 + size_t(s.width) * 4;
        uint32_t fy = (py >> 8) & 0xFF;
        uint8_t* d = reinterpret_cast<uint8_t*>(out.data() + size_t(y) * size_t(w));
        for (int32_t x = 0; x < w; ++x) {
            uint32_t px = uint32_t(x) * step_x;
            size_t i = size_t(px >> 16) * 4;
            uint32_t fx = (px >> 8) & 0xFF;
            for (int c = 0; c < 4; ++c) {
                uint32_t top = r0[i + c] * (256 - fx) + r0[i + 4 + c] * fx;
                uint32_t bottom = r1[i + c] * (256 - fx) + r1[i + 4 + c] * fx;
                d[size_t(x) * 4 + c] = uint8_t((top * (256 - fy) + bottom * fy) >> 16);
            }
        }
    }
}

void integer_floor(benchmark::State& state, const char* name, int32_t w, int32_t h) {
    Picture source;
    if (!load_skin_background(state, name, source)) return;
    std::vector<Pixel> out(size_t(w) * size_t(h));
    for (auto _ : state) {
        integer_scale(source, w, h, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void register_all() {
    benchmark::RegisterBenchmark("BM_LoadPicture/jpeg/800x600", load, "photo.jpg")->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BareJpeg/800x600", bare, bare_jpeg, "photo.jpg")->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LoadPicture/png/800x600", load, "photo.png")->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BarePng/800x600", bare, bare_png, "photo.png")->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LoadPicture/tga/800x600", load, "photo.tga")->Unit(benchmark::kMillisecond);
    for (int32_t w : {1280, 1024}) {
        std::string size = std::to_string(w) + "x" + std::to_string(w * 3 / 4);
        benchmark::RegisterBenchmark(("BM_ScalePicture/800x600-" + size).c_str(), scale, w, w * 3 / 4)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_ScaleReference/800x600-" + size).c_str(), scale_reference, w, w * 3 / 4)
            ->Unit(benchmark::kMillisecond);
    }
    for (const char* name : {"psychedelic.png", "musicdisk_pressed.png"}) {
        std::string skin = std::string(name).substr(0, std::string(name).size() - 4);
        for (int32_t w : {1280, 1920}) {
            std::string size = "/800x600-" + std::to_string(w) + "x" + std::to_string(w * 3 / 4);
            benchmark::RegisterBenchmark(("BM_ScaleSkin/" + skin + size).c_str(), scale_skin, name, w, w * 3 / 4)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_IntegerScaleFloor/" + skin + size).c_str(), integer_floor, name, w,
                                         w * 3 / 4)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
