// The JPEG reader over libjpeg-turbo: pixels decoded straight into the
// Picture's 0xAARRGGBB layout, top byte 0, no alpha.
//
// libjpeg reports a fatal error by calling error_exit, which by default ends
// the process. Here error_exit jumps back to the return point set in
// decode_jpeg, so a damaged file gives PICTURE_JPEG_ERROR instead. Warnings
// (a truncated scan, for example) are silenced; libjpeg then fills what is
// missing itself. Nothing between a setjmp here and libjpeg's call of
// error_exit has a destructor: the row buffer lives in the JpegReader.
//
// A progress monitor counts the decoding work of a file of several scans:
// each scan, as it starts, adds the samples of the components it covers to
// the caller's DecodeWork, and a scan that would pass its limit stops the
// decode through the same jump.
//
// Contents
//   1. Error manager
//   2. Decoding
//   3. probe_jpeg and read_jpeg
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "base/exit_codes.h"
#include "image/image.h"
#include "platform/files.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Error manager
// ---------------------------------------------------------------------------

// Everything the reader holds while libjpeg runs. It lives in read_jpeg's
// frame, not in the frame that calls setjmp, so nothing in it is lost by the
// jump back.
struct JpegReader {
    jpeg_error_mgr errors;  // first member: libjpeg hands back its address
    std::jmp_buf return_point;
    jpeg_decompress_struct decoder;
    jpeg_progress_mgr progress;
    FILE* file = nullptr;
    DecodeWork* work = nullptr;  // counted for files of several scans
    bool count_scans = false;    // work given and the file has several scans
    int counted_scan = 0;        // the last scan number added to work
    int failure = PICTURE_JPEG_ERROR;  // what the jump back returns
    std::vector<Pixel> row_storage;    // read_rows' buffer, outside the jumps
};

JpegReader& reader_of(j_common_ptr info) { return *reinterpret_cast<JpegReader*>(info->err); }

// libjpeg refuses a dimension beyond 65,500 while it reads the frame header.
[[noreturn]] void jump_to_return_point(j_common_ptr info) {
    JpegReader& reader = reader_of(info);
    if (info->err->msg_code == JERR_IMAGE_TOO_BIG) reader.failure = PICTURE_TOO_TALL;
    std::longjmp(reader.return_point, 1);
}

// The samples of the components of the scan that has just started.
int64_t scan_samples(const jpeg_decompress_struct& decoder) {
    int64_t total = 0;
    for (int k = 0; k < decoder.comps_in_scan; ++k) {
        const jpeg_component_info* component = decoder.cur_comp_info[k];
        total += int64_t(component->downsampled_width) * int64_t(component->downsampled_height);
    }
    return total;
}

// Called by libjpeg between rows of every scan; counts each scan once.
void count_scan_work(j_common_ptr info) {
    JpegReader& reader = reader_of(info);
    jpeg_decompress_struct& decoder = reader.decoder;
    if (!reader.count_scans || decoder.input_scan_number == reader.counted_scan) return;
    reader.counted_scan = decoder.input_scan_number;
    int64_t samples = scan_samples(decoder);
    if (samples > reader.work->limit - reader.work->done) {
        reader.failure = PICTURE_TOO_MUCH_WORK;
        std::longjmp(reader.return_point, 1);
    }
    reader.work->done += samples;
}

void ignore_message(j_common_ptr, int) {}
void ignore_output(j_common_ptr) {}

// ---------------------------------------------------------------------------
// 2. Decoding
// ---------------------------------------------------------------------------

// libjpeg-turbo writes each pixel as the bytes blue, green, red, 0xFF
// (JCS_EXT_BGRX), which read as one little-endian 32-bit value are the
// Pixel 0xFFRRGGBB; clearing the top byte gives exactly what an RGB
// scanline (JCS_RGB) packed as 0x00RRGGBB gives, since both come from the
// same colour conversion of the same upsampled samples.
//
// Each call's rows are decoded into a small buffer and copied into the
// picture with their top bytes cleared while they are still in the cache.
// The buffer starts 4 bytes past a 32-byte boundary: libjpeg-turbo writes
// rows that start on such a boundary with stores that bypass the cache,
// which would leave the copy reading them back from memory.
// The group only points into storage the reader owns, since a libjpeg error
// jumps over read_rows' frame.
struct RowGroup {
    static constexpr JDIMENSION ROWS = 16;
    Pixel* first = nullptr;
    size_t width = 0;

    RowGroup(std::vector<Pixel>& storage, size_t w) : width(w) {
        storage.assign(w * ROWS + 16, 0);
        uintptr_t at = reinterpret_cast<uintptr_t>(storage.data());
        first = storage.data() + ((36 - at % 32) % 32) / sizeof(Pixel);
    }
    JSAMPROW row(JDIMENSION k) { return reinterpret_cast<JSAMPROW>(first + size_t(k) * width); }
};

void copy_clearing_top_bytes(const Pixel* in, Pixel* out, size_t count) {
    for (size_t i = 0; i < count; ++i) out[i] = in[i] & 0x00FFFFFFu;
}

void read_rows(JpegReader& reader, Picture& picture) {
    jpeg_decompress_struct& decoder = reader.decoder;
    size_t width = size_t(picture.width);
    RowGroup group(reader.row_storage, width);
    while (decoder.output_scanline < decoder.output_height) {
        JDIMENSION first = decoder.output_scanline;
        JDIMENSION count = std::min<JDIMENSION>(RowGroup::ROWS, decoder.output_height - first);
        JSAMPROW rows[RowGroup::ROWS];
        for (JDIMENSION k = 0; k < count; ++k) rows[k] = group.row(k);
        JDIMENSION got = jpeg_read_scanlines(&decoder, rows, count);
        copy_clearing_top_bytes(group.first, picture.pixels + size_t(first) * width, size_t(got) * width);
    }
}

// The most a JPEG's whole-image buffers (the coefficients of a progressive
// file) may take: 256 MiB, as much as the largest picture itself. libjpeg
// has no place to put more (no backing store), so a file that needs more
// fails with PICTURE_JPEG_ERROR instead of taking the memory.
constexpr long JPEG_WORK_BYTES_MAX = long(PICTURE_MAX_PIXELS) * long(sizeof(Pixel));

// Bytes of the coefficient buffers a file of several scans keeps until its
// last scan, as libjpeg sizes them: per component its blocks, rounded up to
// whole sampling units, x 64 coefficients of 2 bytes. A 4:2:0 colour file
// of 1024 x 1024 has 128 x 128 luma and 2 x 64 x 64 chroma blocks: 24,576
// blocks, 3 MiB. 0 for a file of one scan, which keeps one row of blocks.
int64_t jpeg_coefficient_bytes(jpeg_decompress_struct& decoder) {
    if (!jpeg_has_multiple_scans(&decoder)) return 0;
    int64_t total = 0;
    for (int c = 0; c < decoder.num_components; ++c) {
        const jpeg_component_info& component = decoder.comp_info[c];
        int64_t h = component.h_samp_factor > 0 ? component.h_samp_factor : 1;
        int64_t v = component.v_samp_factor > 0 ? component.v_samp_factor : 1;
        int64_t columns = (int64_t(component.width_in_blocks) + h - 1) / h * h;
        int64_t rows = (int64_t(component.height_in_blocks) + v - 1) / v * v;
        total += columns * rows * DCTSIZE2 * int64_t(sizeof(JCOEF));
    }
    return total;
}

// Attaches the file and reads the markers up to the first scan.
void start_jpeg(JpegReader& reader) {
    jpeg_decompress_struct& decoder = reader.decoder;
    jpeg_create_decompress(&decoder);
    decoder.mem->max_memory_to_use = JPEG_WORK_BYTES_MAX;
    reader.progress.progress_monitor = count_scan_work;
    decoder.progress = &reader.progress;
    jpeg_stdio_src(&decoder, reader.file);
    jpeg_read_header(&decoder, TRUE);
}

// Four colour components have no conversion to RGB here.
bool is_cmyk(const jpeg_decompress_struct& decoder) {
    return decoder.jpeg_color_space == JCS_CMYK || decoder.jpeg_color_space == JCS_YCCK;
}

// The header only; any libjpeg error lands back here.
int probe_jpeg_header(JpegReader& reader, PictureHeader& header) {
    if (setjmp(reader.return_point)) return reader.failure;
    start_jpeg(reader);
    jpeg_decompress_struct& decoder = reader.decoder;
    if (!picture_size_ok(decoder.image_width, decoder.image_height)) return PICTURE_TOO_LARGE;
    if (is_cmyk(decoder)) return PICTURE_JPEG_CMYK;
    header.width = int32_t(decoder.image_width);
    header.height = int32_t(decoder.image_height);
    header.decoder_pixels = (jpeg_coefficient_bytes(decoder) + int64_t(sizeof(Pixel)) - 1) / int64_t(sizeof(Pixel));
    header.several_scans = jpeg_has_multiple_scans(&decoder);
    return PICTURE_OK;
}

// Reads header and pixels; any libjpeg error lands back here. Returns a
// result code; the picture holds pixels only on success.
int decode_jpeg(JpegReader& reader, Picture& picture) {
    if (setjmp(reader.return_point)) {
        picture.release();
        return reader.failure;
    }
    start_jpeg(reader);
    jpeg_decompress_struct& decoder = reader.decoder;
    if (!picture_size_ok(decoder.image_width, decoder.image_height)) return PICTURE_TOO_LARGE;
    if (is_cmyk(decoder)) return PICTURE_JPEG_CMYK;
    reader.count_scans = reader.work && jpeg_has_multiple_scans(&decoder);
    decoder.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&decoder);
    if (decoder.output_components != 4 ||
        !picture_size_ok(decoder.output_width, decoder.output_height))
        return PICTURE_JPEG_ERROR;
    picture.allocate(int32_t(decoder.output_width), int32_t(decoder.output_height));
    picture.width = int32_t(decoder.output_width);
    picture.height = int32_t(decoder.output_height);
    read_rows(reader, picture);
    jpeg_finish_decompress(&decoder);
    return PICTURE_OK;
}

// Installs the error manager that jumps back instead of ending the process.
void set_up_errors(JpegReader& reader) {
    reader.decoder.err = jpeg_std_error(&reader.errors);
    reader.errors.error_exit = jump_to_return_point;
    reader.errors.emit_message = ignore_message;
    reader.errors.output_message = ignore_output;
}

}  // namespace

// ---------------------------------------------------------------------------
// 3. probe_jpeg and read_jpeg
// ---------------------------------------------------------------------------

int probe_jpeg(const char* file_name, PictureHeader& header) {
    JpegReader reader{};
    set_up_errors(reader);
    reader.file = open_magazine_file(file_name);
    if (!reader.file) return PICTURE_CANNOT_OPEN;
    int result = probe_jpeg_header(reader, header);
    jpeg_destroy_decompress(&reader.decoder);
    std::fclose(reader.file);
    if (result != PICTURE_OK) header = PictureHeader{};
    return result;
}

int read_jpeg(Picture& picture, const char* file_name, DecodeWork* work) {
    JpegReader reader{};  // zeroed, so destroying a decoder never created is harmless
    set_up_errors(reader);
    reader.work = work;
    reader.file = open_magazine_file(file_name);
    if (!reader.file) return PICTURE_CANNOT_OPEN;
    int result = decode_jpeg(reader, picture);
    jpeg_destroy_decompress(&reader.decoder);
    std::fclose(reader.file);
    if (result != PICTURE_OK) picture.release();
    picture.has_alpha = false;
    return result;
}
