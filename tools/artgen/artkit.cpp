// The artwork toolkit: canvas, flattening, BMP writers and the registry.
#include "artkit.h"

#include <cmath>
#include <stdexcept>

namespace art {

void set_colour(cairo_t *cr, Rgb c, double alpha)
{
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

void colour_stop(cairo_pattern_t *pattern, double offset, Rgb c, double alpha)
{
    cairo_pattern_add_color_stop_rgba(pattern, offset, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

// The sine goes with x and the cosine with y because bearing 0 points up and turns clockwise:
// radius 10 at bearing 90 gives cx + 10 here and an unchanged cy from bearing_y.
double bearing_x(double cx, double r, double bearing_deg) { return cx + r * std::sin(bearing_deg * M_PI / 180.0); }

// Subtracts because y grows downwards, so bearing 0 lands above the centre.
double bearing_y(double cy, double r, double bearing_deg) { return cy - r * std::cos(bearing_deg * M_PI / 180.0); }

// A new ARGB32 surface starts fully transparent, so whatever draw leaves untouched comes out black
// in the Picture.
Picture paint(int width, int height, const std::function<void(cairo_t *)> &draw)
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t *cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    // Cairo may hold back drawing, so the surface has to be flushed before its memory is read
    // directly.
    cairo_surface_flush(surface);

    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(size_t(width) * size_t(height));
    const unsigned char *data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by cairo's stride, in bytes, since it may exceed width * 4.
        const uint32_t *row = reinterpret_cast<const uint32_t *>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x) {
            // Premultiplied ARGB over black is the colour channels as they stand.
            uint32_t v = row[x];
            p.at(x, y) = { uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v) };
        }
    }
    cairo_surface_destroy(surface);
    return p;
}

// Only adds to the path; the caller sets a source and fills. The sweep is clockwise from b0 to b1
// and may cross 12 o'clock, as cairo adds or takes off full turns: 350 to 10 draws 20 degrees, not
// 340.
void annular_sector(cairo_t *cr, double cx, double cy, double r_in, double r_out, double b0, double b1)
{
    // Cairo measures angles clockwise from 3 o'clock (y grows downward).
    const double a0 = (b0 - 90.0) * M_PI / 180.0;
    const double a1 = (b1 - 90.0) * M_PI / 180.0;
    // Without a fresh sub-path, cairo_arc would draw a line from the current point to the start of
    // the arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r_out, a0, a1);
    // Runs back along the inner radius, so that closing the path encloses the band and not the
    // whole slice.
    cairo_arc_negative(cr, cx, cy, r_in, a1, a0);
    cairo_close_path(cr);
}

// Adds a rectangle to the path, its long axis running between the two points, for the caller to
// fill. The points must differ, because the offsets are divided by their distance. From (0, 0) to
// (10, 0) at width 2 the offset is (0, 1), giving corners at y = 1 and y = -1.
void bar(cairo_t *cr, double x0, double y0, double x1, double y1, double width)
{
    const double len = std::hypot(x1 - x0, y1 - y0);
    const double nx = -(y1 - y0) / len * width / 2.0;
    const double ny = (x1 - x0) / len * width / 2.0;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x0 + nx, y0 + ny);
    cairo_line_to(cr, x1 + nx, y1 + ny);
    cairo_line_to(cr, x1 - nx, y1 - ny);
    cairo_line_to(cr, x0 - nx, y0 - ny);
    cairo_close_path(cr);
}

void screw_head(cairo_t *cr, double cx, double cy, double diameter, double slot_deg)
{
    const double r = diameter / 2.0;
    // Dark rim, then a domed head lit from the upper right.
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    set_colour(cr, hex(0x1A1A1A));
    cairo_fill(cr);
    cairo_pattern_t *dome = cairo_pattern_create_radial(cx + r * 0.35, cy - r * 0.35, r * 0.1, cx, cy, r);
    colour_stop(dome, 0.0, hex(0xB4B4B4));
    colour_stop(dome, 1.0, hex(0x3C3C3C));
    cairo_arc(cr, cx, cy, r - 1.0, 0, 2 * M_PI);
    cairo_set_source(cr, dome);
    cairo_fill(cr);
    cairo_pattern_destroy(dome);
    // Two slots across the head, short of the rim.
    const double half = r - 2.5;
    // A negative radius gives the point opposite, so one bearing yields both ends of a slot. Both
    // bars wind the same way, so cairo's default winding rule keeps their crossing filled.
    for (double b : { slot_deg, slot_deg + 90.0 })
        bar(cr, bearing_x(cx, -half, b), bearing_y(cy, -half, b), bearing_x(cx, half, b), bearing_y(cy, half, b),
            diameter * 0.12);
    set_colour(cr, hex(0x161616));
    cairo_fill(cr);
}

static void select_font(cairo_t *cr, Font font)
{
    cairo_select_font_face(cr, font.family, CAIRO_FONT_SLANT_NORMAL,
                           font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

// Font size at which the text's ink is ink_height tall (ink scales with size).
static double size_for_ink_height(cairo_t *cr, const std::string &text, double ink_height)
{
    // Measures at size 100 and scales: ink 72 tall there, wanted 9 tall, gives 12.5. The font face
    // must already be selected and the text must have ink, as its height is the divisor. The probe
    // size stays set, so callers set the returned size themselves.
    const double probe = 100.0;
    cairo_set_font_size(cr, probe);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return probe * ink_height / e.height;
}

// Takes the same steps as text_centred, so a layout worked out from these sizes matches what that
// draws.
void text_ink_size(cairo_t *cr, const std::string &text, Font font, double ink_height, double *width, double *height)
{
    select_font(cr, font);
    cairo_set_font_size(cr, size_for_ink_height(cr, text, ink_height));
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    *width = e.width;
    *height = e.height;
}

void text_centred(cairo_t *cr, const std::string &text, Font font, double ink_height, double cx, double cy)
{
    select_font(cr, font);
    cairo_set_font_size(cr, size_for_ink_height(cr, text, ink_height));
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // Cairo places text by its origin on the baseline, not by its ink, so the bearings are taken
    // off. With cx 50, ink width 20 and x_bearing 2, the origin is 38 and the ink spans 40 to 60.
    cairo_move_to(cr, cx - e.width / 2.0 - e.x_bearing, cy - e.height / 2.0 - e.y_bearing);
    cairo_show_text(cr, text.c_str());
    // Showing text leaves a current point behind, which a later cairo_arc would connect to.
    cairo_new_path(cr);
}

// Ink height is matched to the box first; then text that is too wide is squeezed sideways, and
// narrower text is spread by letter spacing. A single narrow character is neither, and stands at
// the left edge.
void text_in_box(cairo_t *cr, const std::string &text, Font font, double x0, double y0, double x1, double y1)
{
    select_font(cr, font);
    const double size = size_for_ink_height(cr, text, y1 - y0);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    double spacing = 0.0;
    if (e.width > x1 - x0) {
        cairo_matrix_t m;
        // Only the x scale shrinks: size 20 with ink 80 wide in a box of 60 gives 15 across and 20
        // down. The extents are then measured again because the bearings change too.
        cairo_matrix_init_scale(&m, size * (x1 - x0) / e.width, size);
        cairo_set_font_matrix(cr, &m);
        cairo_text_extents(cr, text.c_str(), &e);
    } else if (text.size() > 1) {
        // Five characters with ink 80 wide in a box of 100 get 5 extra in each of the four gaps.
        spacing = ((x1 - x0) - e.width) / double(text.size() - 1);
    }
    // Glyph by glyph, so the spacing lands between every pair.
    double x = x0 - e.x_bearing;
    const double y = y0 - e.y_bearing;
    // Goes byte by byte, and cairo reads UTF-8, so the text has to be plain ASCII.
    for (char c : text) {
        const char glyph[2] = { c, 0 };
        cairo_text_extents_t g;
        cairo_text_extents(cr, glyph, &g);
        cairo_move_to(cr, x, y);
        cairo_show_text(cr, glyph);
        x += g.x_advance + spacing;
    }
    cairo_new_path(cr);
}

// Low byte first, as BMP fields are stored, whatever the host's byte order: 0x1234 becomes 34 12.
static void put16(std::vector<uint8_t> &b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

static void put32(std::vector<uint8_t> &b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// put_pixel must append exactly bits / 8 bytes for each pixel, since the sizes in the header are
// worked out beforehand from that.
static std::vector<uint8_t> bmp(const Picture &p, int bits, const std::vector<Rgb> &palette, int ppm,
                                const std::function<void(std::vector<uint8_t> &, Rgb)> &put_pixel)
{
    // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, stored as
    // 16.
    const uint32_t row_bytes = (uint32_t(p.width) * uint32_t(bits) / 8 + 3) & ~3u;
    const uint32_t image_bytes = row_bytes * uint32_t(p.height);
    const uint32_t table_bytes = uint32_t(palette.size()) * 4;
    // The pixels follow the 14-byte file header, the 40-byte info header and four bytes per
    // colour: 54 without a table, 1078 with 256 colours.
    const uint32_t offset = 14 + 40 + table_bytes;
    std::vector<uint8_t> b;
    b.reserve(offset + image_bytes);
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + image_bytes);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40); // BITMAPINFOHEADER
    put32(b, uint32_t(p.width));
    put32(b, uint32_t(p.height)); // positive: rows bottom up
    put16(b, 1);                  // planes
    put16(b, uint32_t(bits));
    put32(b, 0); // BI_RGB
    put32(b, image_bytes);
    put32(b, uint32_t(ppm));
    put32(b, uint32_t(ppm));
    put32(b, uint32_t(palette.size()));
    put32(b, 0);
    for (Rgb c : palette) {
        b.push_back(c.b);
        b.push_back(c.g);
        b.push_back(c.r);
        b.push_back(0);
    }
    for (int y = p.height - 1; y >= 0; --y) {
        // Padding is counted from the row's own start, because the headers before it need not end
        // on a multiple of four.
        size_t start = b.size();
        for (int x = 0; x < p.width; ++x)
            put_pixel(b, p.at(x, y));
        while (b.size() - start < row_bytes)
            b.push_back(0);
    }
    return b;
}

std::vector<uint8_t> bmp24(const Picture &p, int pixels_per_metre)
{
    return bmp(p, 24, {}, pixels_per_metre, [](std::vector<uint8_t> &b, Rgb c) {
        b.push_back(c.b);
        b.push_back(c.g);
        b.push_back(c.r);
    });
}

// Colours must match exactly, and the first of any duplicates in the table wins. The index is
// stored in one byte, so the table can hold at most 256 colours.
std::vector<uint8_t> bmp8(const Picture &p, const std::vector<Rgb> &palette, int pixels_per_metre)
{
    return bmp(p, 8, palette, pixels_per_metre, [&palette](std::vector<uint8_t> &b, Rgb c) {
        for (size_t i = 0; i < palette.size(); ++i) {
            if (palette[i].r == c.r && palette[i].g == c.g && palette[i].b == c.b) {
                b.push_back(uint8_t(i));
                return;
            }
        }
        throw std::runtime_error("bmp8: a pixel's colour is not in the colour table");
    });
}

// The list is built on first call, so Register objects at namespace scope in other source files
// can add to it during static initialisation, in whatever order they run.
std::vector<Artwork> &registry()
{
    static std::vector<Artwork> all;
    return all;
}

static uint32_t get32(const std::vector<uint8_t> &b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

std::string &project_root()
{
    static std::string root = ".";
    return root;
}

// Nothing is drawn at registration; make is stored as given, without the size check of the
// described bitmaps.
Register::Register(const char *path, std::function<std::vector<uint8_t>()> make)
{
    registry().push_back({ path, std::move(make) });
}

// Wraps make so that its header is compared with the description each time the artwork is
// produced; a mismatch throws then, not at registration.
Register::Register(const char *folder, const gauge::Bitmap &bitmap, std::function<std::vector<uint8_t>()> make)
{
    std::string path = std::string(folder) + "/" + bitmap.file;
    registry().push_back({ path,
                           [path, bitmap, make = std::move(make)] {
                               std::vector<uint8_t> bytes = make();
                               // File header, then BITMAPINFOHEADER: width at 18, height at 22, bits at 28.
                               if (bytes.size() < 30 || get32(bytes, 18) != uint32_t(bitmap.width) ||
                                   get32(bytes, 22) != uint32_t(bitmap.height) ||
                                   (get32(bytes, 28) & 0xFFFF) != uint32_t(bitmap.bits))
                                   throw std::runtime_error(path + ": not the size and depth its description gives");
                               return bytes;
                           },
                           bitmap.width, bitmap.height });
}

Register::Register(const char *folder, std::span<const gauge::Bitmap> bitmaps,
                   std::function<std::vector<uint8_t>(const gauge::Bitmap &)> draw)
{
    // Each temporary Register exists only to add its entry. The bitmap and draw are copied into
    // the entry, but folder is kept as a pointer, so its text must outlive the registry's use.
    for (const gauge::Bitmap &bitmap : bitmaps)
        Register(folder, bitmap, [folder, bitmap, draw] {
            std::vector<uint8_t> bytes = draw(bitmap);
            // An empty result is how draw says it does not know the bitmap; caught here, it is
            // reported as such before the size check sees it.
            if (bytes.empty())
                throw std::runtime_error(std::string(folder) + "/" + bitmap.file +
                                         ": the artwork generator has no drawing for it");
            return bytes;
        });
}

} // namespace art
