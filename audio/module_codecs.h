// Which modules need sample codecs that the web reader's libopenmpt lacks:
// MO3 files can store their samples as MP3 or Ogg Vorbis streams, which the
// desktop decodes (libopenmpt with mpg123 and libvorbis) and the browser
// does not (libopenmpt built without them).
#pragma once

#include <cstddef>
#include <cstdint>

// True when `data` is an MO3 file ("MO3" first) holding an Ogg Vorbis stream
// (its identification header, "\x01vorbis") or MP3 audio (three MPEG layer
// III frame headers in a row, each where the one before it ends). Reads only
// the `size` bytes given.
bool mo3_has_coded_samples(const uint8_t* data, size_t size);
