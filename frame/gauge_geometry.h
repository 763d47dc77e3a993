// The plain types every gauge's description is written in: pixels, pixel
// boxes, bitmaps, colours and the frame variant. A description (the header in
// each gauge's folder) is read inside a module that links no C runtime, by the
// native artwork generator and by the Windows tests, so this holds types and
// constant data only: no Windows header, no library call.
#ifndef FRAME_GAUGE_GEOMETRY_H
#define FRAME_GAUGE_GEOMETRY_H

// A description lists its bitmaps once, as <GAUGE>_BITMAPS(BITMAP): one
// BITMAP(NAME, ID, FILE, WIDTH, HEIGHT, BITS) a bitmap. Given GAUGE_BITMAP it
// declares the gauge::Bitmap constants, given GAUGE_BITMAP_ENTRY it makes the
// BITMAPS table, and in the resource script, given GAUGE_RC_BITMAP, the
// BITMAP lines. The resource compilers read nothing but the preprocessor's
// lines, and take the statements one after another on one line alike.
#define GAUGE_BITMAP(NAME, ID, FILE, WIDTH, HEIGHT, BITS)                                 \
    constexpr gauge::Bitmap NAME = { .id = ID, .file = FILE, .width = WIDTH, .height = HEIGHT, .bits = BITS };
#define GAUGE_BITMAP_ENTRY(NAME, ID, FILE, WIDTH, HEIGHT, BITS) NAME,
#define GAUGE_RC_BITMAP(NAME, ID, FILE, WIDTH, HEIGHT, BITS) ID BITMAP FILE

#ifndef RC_INVOKED

namespace gauge {

// A pixel of a bitmap: column x from the left, row y from the top.
struct Point {
    int x, y;
};

// The pixels from column left to column right and from row top to row
// bottom, both ends included.
struct Rect {
    int left, top, right, bottom;

    constexpr int width() const { return right - left + 1; }
    constexpr int height() const { return bottom - top + 1; }
    constexpr bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// A colour as 0xRRGGBB.
using Colour = unsigned;

// A bitmap as the module carries it: resource id, file in the gauge's folder
// (the resource script and the artwork generator both name it), size, and
// bits per pixel (24, or 8 with a colour table).
struct Bitmap {
    unsigned id;
    const char *file;
    int width, height;
    int bits;
};

// The language a resource stands under, from the primary and sub-language of
// the resource script's LANGUAGE statement.
constexpr unsigned language_id(unsigned primary, unsigned sub) { return sub << 10 | primary; }

// How a gauge's header runs its lifecycle: each stage handed on to the host's
// element-list services (frame/forwarding.cpp), or left to the host with the
// sound companion library kept loaded (frame/host_default.cpp). A description
// names its variant with these words, which are also the frame's file names.
enum class Frame { forwarding, host_default };

// The number of entries of a table.
template <typename T, unsigned N>
constexpr unsigned count_of(const T (&)[N])
{
    return N;
}

} // namespace gauge

#endif

#endif
