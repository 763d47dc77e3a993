// The artwork toolkit: canvas, flattening, BMP writers and the registry.
#include "artkit.h"

#include <cmath>
#include <stdexcept>

namespace art {

void set_colour(cairo_t *cr, Rgb c, double alpha)
{
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

double bearing_x(double cx, double r, double bearing_deg)
{
    return cx + r * std::sin(bearing_deg * M_PI / 180.0);
}

double bearing_y(double cy, double r, double bearing_deg)
{
    return cy - r * std::cos(bearing_deg * M_PI / 180.0);
}

Picture paint(int width, int height, const std::function<void(cairo_t *)> &draw)
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t *cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(size_t(width) * size_t(height));
    const unsigned char *data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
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

static std::vector<uint8_t> bmp(const Picture &p, int bits, const std::vector<Rgb> &palette, int ppm,
                                const std::function<void(std::vector<uint8_t> &, Rgb)> &put_pixel)
{
    const uint32_t row_bytes = (uint32_t(p.width) * uint32_t(bits) / 8 + 3) & ~3u;
    const uint32_t image_bytes = row_bytes * uint32_t(p.height);
    const uint32_t table_bytes = uint32_t(palette.size()) * 4;
    const uint32_t offset = 14 + 40 + table_bytes;
    std::vector<uint8_t> b;
    b.reserve(offset + image_bytes);
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + image_bytes);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);                     // BITMAPINFOHEADER
    put32(b, uint32_t(p.width));
    put32(b, uint32_t(p.height));     // positive: rows bottom up
    put16(b, 1);                      // planes
    put16(b, uint32_t(bits));
    put32(b, 0);                      // BI_RGB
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

std::vector<Artwork> &registry()
{
    static std::vector<Artwork> all;
    return all;
}

Register::Register(std::string path, std::function<std::vector<uint8_t>()> make)
{
    registry().push_back({ std::move(path), std::move(make) });
}

} // namespace art
