// Picture files and resampling.
//
// Contents, in the order data flows through them
//   1. load_picture: TGA (own reader), JPEG (libjpeg), PNG (libpng), chosen by
//      the last three letters of the name; probe_picture: the size a file
//      declares, from its header alone
//   2. scale_picture, scale_width, scale_height: in-place resampling;
//      scale_picture_part: one rectangle of what scale_picture makes
#pragma once

#include "base/pixel.h"

// Results of load_picture.
constexpr int PICTURE_OK = 0;
constexpr int PICTURE_CANNOT_OPEN = 1;    // no such file, or not .tga/.jpg/.png
constexpr int PICTURE_TGA_UNSUPPORTED = 2;  // not (type 2, 32 bits) or (type 3, 8 bits)
constexpr int PICTURE_PNG_SIGNATURE = 10;
constexpr int PICTURE_PNG_READ_STRUCT = 11;
constexpr int PICTURE_PNG_INFO_STRUCT = 12;
constexpr int PICTURE_PNG_HEADER_ERROR = 13;
constexpr int PICTURE_PNG_DECODE_ERROR = 14;
constexpr int PICTURE_PNG_NO_MEMORY = 15;
constexpr int PICTURE_PNG_NO_ROW_TABLE = 16;
// A JPEG that libjpeg cannot decode (damaged, or not convertible to RGB), and
// a size of any format beyond PICTURE_MAX_PIXELS, refused before allocating.
constexpr int PICTURE_JPEG_ERROR = 20;
constexpr int PICTURE_TOO_LARGE = 21;
// A page's picture left out because the page load's picture budget
// (document/) has no room left for it; load_picture never gives it.
constexpr int PICTURE_OVER_BUDGET = 22;
// A decode that would pass its DecodeWork limit, stopped (or refused) there.
constexpr int PICTURE_TOO_MUCH_WORK = 23;
// A JPEG of four colour components (CMYK or YCCK), which has no RGB here.
constexpr int PICTURE_JPEG_CMYK = 24;
// Taller or wider than its decoder takes although within PICTURE_MAX_PIXELS:
// a JPEG beyond 65,500 pixels, a PNG beyond libpng's 1,000,000 rows or columns.
constexpr int PICTURE_TOO_TALL = 25;

// How much decoding one load may do, in pixels. A file of several scans (a
// progressive JPEG) counts each scan at the samples of the components it
// covers as the scan starts, and stops with PICTURE_TOO_MUCH_WORK as soon as
// `done` would pass `limit`: a file that repeats one scan 10,000 times stops
// after as many scans as the limit allows. Files of one scan add nothing
// here; their caller counts their pixels before decoding.
struct DecodeWork {
    int64_t limit = INT64_MAX;
    int64_t done = 0;
};

// ---------------------------------------------------------------------------
// 1. Loading
// ---------------------------------------------------------------------------

// Reads the file into `picture` (which the caller has just created or
// released). The name is opened through the magazine file helper, so
// Windows-style names work. Returns one of the results above. With `work`,
// the scans of a progressive JPEG are counted there and bounded by it.
int load_picture(Picture& picture, const char* file_name, DecodeWork* work = nullptr);

// The three readers, for tests and fuzzing; load_picture dispatches to them.
int read_tga(Picture& picture, const char* file_name);
int read_jpeg(Picture& picture, const char* file_name, DecodeWork* work = nullptr);
int read_png(Picture& picture, const char* file_name);

// What a picture file declares in its header, read without decoding.
struct PictureHeader {
    int32_t width = 0;
    int32_t height = 0;
    // Memory the decoder holds besides the picture, in pixels (4 bytes): a
    // JPEG of several scans (progressive) keeps every DCT coefficient of the
    // image, 2 bytes per sample of each colour component, until its last
    // scan; 0 for TGA, PNG and single-scan JPEG.
    int64_t decoder_pixels = 0;
    // A JPEG of several scans, whose decoding work DecodeWork counts.
    bool several_scans = false;
    // A PNG with transparency that is not used (grey with alpha, or a tRNS
    // chunk): only RGBA PNGs are drawn with their alpha.
    bool unused_transparency = false;
};

// The header of the file, chosen by name as load_picture chooses: the TGA
// header with its type and depth check, the PNG chunks up to the pixel data
// (libpng's own header read), the JPEG markers up to the first scan. Returns
// PICTURE_OK, or the result load_picture gives for a file that fails in its
// header: PICTURE_CANNOT_OPEN, PICTURE_TGA_UNSUPPORTED, PICTURE_PNG_SIGNATURE
// and the other PNG header results, PICTURE_JPEG_ERROR, PICTURE_JPEG_CMYK,
// PICTURE_TOO_LARGE, PICTURE_TOO_TALL.
int probe_picture(const char* file_name, PictureHeader& header);
int probe_tga(const char* file_name, PictureHeader& header);
int probe_jpeg(const char* file_name, PictureHeader& header);
int probe_png(const char* file_name, PictureHeader& header);

// Whether a picture file holds less than it declares, which the readers
// forgive (a short TGA leaves its missing pixels 0, libjpeg fills a cut scan
// with grey): a TGA of fewer bytes than its header, image ID and pixels take
// (`declared`, against the file's `bytes`), a JPEG whose last scan is not
// followed by the end-of-image marker (declared 0). Never for a PNG (libpng
// refuses a cut file), nor for a file that cannot be opened or whose header
// its reader refuses.
struct PictureLength {
    bool truncated = false;
    int64_t bytes = 0;
    int64_t declared = 0;
};
PictureLength picture_length(const char* file_name);

// ---------------------------------------------------------------------------
// 2. Scaling
// ---------------------------------------------------------------------------

// scale_width(w) then scale_height(h).
void scale_picture(Picture& picture, int32_t w, int32_t h);
// The pixels inside `part` (inclusive, clipped to w x h) of what
// scale_picture(w, h) makes of `source`, into `out` (released first): the
// same pixels, while only the outputs of the rectangle are computed. `out`
// is left empty where scale_picture would leave nothing there (an empty
// source, a size out of range, a rectangle outside the picture).
void scale_picture_part(const Picture& source, int32_t w, int32_t h, const ScreenRect& part, Picture& out);
// Resamples every row to n pixels: an area average when shrinking, a linear
// interpolation when growing. n equal to the width changes nothing and
// allocates nothing; n = 0 leaves width 0 and the height as it was. A
// negative n, or one whose result would exceed PICTURE_MAX_PIXELS, leaves the
// picture empty; an empty picture stays empty.
void scale_width(Picture& picture, int32_t n);
// The same along columns.
void scale_height(Picture& picture, int32_t n);
// The same two passes from a source that stays as it is into `out` (released
// first), which then owns a new array of n x height (or width x n) pixels,
// also when n equals the source's size. An empty source, a negative n or a
// result beyond PICTURE_MAX_PIXELS leaves `out` empty.
void scale_width_into(const Picture& source, int32_t n, Picture& out);
void scale_height_into(const Picture& source, int32_t n, Picture& out);
// The memory a pass to n samples holds besides the pixels while it runs: one
// plan entry per output sample (none when the other dimension is 0, where
// no plan is made). A pass to 60,000,000 rows of a picture one pixel wide
// holds over 1 GB of plan beside its 240 MB of pixels.
int64_t scaling_plan_bytes(int32_t n);

// ---------------------------------------------------------------------------
// 3. Writing PNG files (the preview tool's output and the tests' fixtures)
// ---------------------------------------------------------------------------

// Writes the colour of every pixel as 8-bit RGB (the top byte dropped).
// Returns 0, or 1 when the file cannot be written.
int write_png_rgb(const char* file_name, const Pixel* pixels, int32_t width, int32_t height);
// Writes the top byte of every pixel as an 8-bit grey PNG (the target ids).
int write_png_top_byte(const char* file_name, const Pixel* pixels, int32_t width, int32_t height);
// Writes all four bytes as 8-bit RGBA (A = the top byte).
int write_png_rgba(const char* file_name, const Pixel* pixels, int32_t width, int32_t height);
