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

void scale(benchmark::State& state, int32_t w, int32_t h) {
    Picture source;
    if (!load_source(state, source)) return;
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
