// The device-independent bitmap a module carries as a bitmap resource,
// decoded with every size checked against the bytes there are before it is
// used or anything is allocated for it.
#include "validator.h"

namespace panelhost {

namespace {

// Turns the bytes of an uncompressed bitmap of 8 or 24 bits a pixel into an image of opaque
// 0xAARRGGBB pixels, top row first. Both entry points start with read_header, which refuses a bad
// header with an Error. dib_size stops there, so its answer says nothing about whether the colour
// table and pixels are complete. decode_dib goes on to find and check those, in the order they are
// stored.
constexpr size_t INFO_HEADER_SIZE = 40;   // BITMAPINFOHEADER
// Where its fields lie, little-endian.
constexpr size_t AT_SIZE = 0, AT_WIDTH = 4, AT_HEIGHT = 8, AT_PLANES = 12, AT_BITS = 14, AT_COMPRESSION = 16,
                 AT_COLOURS_USED = 32;
constexpr uint32_t COLOUR_TABLE_MAX = 256;
constexpr uint32_t ENTRY_BYTES = 4;       // RGBQUAD
constexpr uint32_t UNCOMPRESSED = 0;      // BI_RGB

// Put together byte by byte, so a field may lie at any alignment.
uint32_t u16(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t u32(const uint8_t *p) { return u16(p) | u16(p + 2) << 16; }

uint32_t opaque(uint8_t r, uint8_t g, uint8_t b)
{
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// The header's fields, each checked against the bytes there are.
struct Header {
    uint32_t header_size;
    int32_t width, height;
    uint32_t bits, colours_used;
};

Header read_header(const uint8_t *data, size_t size)
{
    // Comes before any field is read: the last one used ends at byte 36, within the 40 required.
    if (!data || size < INFO_HEADER_SIZE)
        throw Error("bitmap truncated: " + std::to_string(size) + " bytes, less than its header");
    const uint32_t header_size = u32(data + AT_SIZE);
    const int32_t width = int32_t(u32(data + AT_WIDTH));
    const int32_t height = int32_t(u32(data + AT_HEIGHT));
    const uint32_t planes = u16(data + AT_PLANES);
    const uint32_t bits = u16(data + AT_BITS);
    const uint32_t compression = u32(data + AT_COMPRESSION);
    const uint32_t colours_used = u32(data + AT_COLOURS_USED);

    // A longer header is accepted. Holding it to size keeps size - offset in decode_dib from
    // wrapping below zero.
    if (header_size < INFO_HEADER_SIZE || header_size > size)
        throw Error("bitmap header size " + std::to_string(header_size) + " does not fit the resource");
    if (planes != 1)
        throw Error("bitmap has " + std::to_string(planes) + " planes, not 1");
    if (compression != UNCOMPRESSED)
        throw Error("bitmap compression " + std::to_string(compression) + " is not supported (uncompressed only)");
    if (bits != 24 && bits != 8)
        throw Error("bitmap depth " + std::to_string(bits) + " bits is not supported (24 or 8)");
    if (height < 0)
        throw Error("bitmap rows run top down; only bottom-up bitmaps are supported");
    if (width <= 0 || height == 0 || width > BITMAP_SIDE_MAX || height > BITMAP_SIDE_MAX)
        throw Error("bitmap size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range");
    return { header_size, width, height, bits, colours_used };
}

} // namespace

DibSize dib_size(const uint8_t *data, size_t size)
{
    const Header h = read_header(data, size);
    return { h.width, h.height };
}

Image decode_dib(const uint8_t *data, size_t size)
{
    const auto [header_size, width, height, bits, colours_used] = read_header(data, size);

    // What follows the header starts at its declared size, which may be more than 40.
    size_t offset = header_size;
    uint32_t table_entries = 0;
    if (bits == 8) {
        // A count of 0 means the full table: 256 entries, 1024 bytes.
        table_entries = colours_used ? colours_used : COLOUR_TABLE_MAX;
        if (table_entries > COLOUR_TABLE_MAX)
            throw Error("bitmap colour table of " + std::to_string(table_entries) + " entries, more than 256");
        if (size - offset < size_t(table_entries) * ENTRY_BYTES)
            throw Error("bitmap colour table truncated");
    }
    const uint8_t *table = data + offset;
    offset += size_t(table_entries) * ENTRY_BYTES;

    // Stored rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, and (15
    // + 3) with the low two bits cleared gives 16.
    const size_t row_bytes = (size_t(width) * bits / 8 + 3) & ~size_t(3);
    const size_t pixel_bytes = row_bytes * size_t(height);
    // The table check above keeps offset within size, so this subtraction cannot wrap either.
    if (size - offset < pixel_bytes)
        throw Error("bitmap pixels truncated: " + std::to_string(size - offset) + " bytes for " +
                    std::to_string(width) + "x" + std::to_string(height) + " pixels at " + std::to_string(bits) +
                    " bits, which need " + std::to_string(pixel_bytes));

    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        // The bottom row is stored first: with a height of 3, y = 0 reads stored row 2.
        const uint8_t *row = data + offset + size_t(height - 1 - y) * row_bytes;
        for (int x = 0; x < width; ++x) {
            if (bits == 24) {
                const uint8_t *p = row + size_t(x) * 3;
                // Stored as blue, green, red.
                image.at(x, y) = opaque(p[2], p[1], p[0]);
            } else {
                const uint32_t index = row[x];
                // The table may hold fewer than 256 entries, so each index is tested before use:
                // with 16 entries, 15 passes and 16 is refused.
                if (index >= table_entries)
                    throw Error("bitmap pixel index " + std::to_string(index) + " lies outside its colour table of " +
                                std::to_string(table_entries));
                // The entry's fourth byte is ignored; opaque sets alpha to 255.
                const uint8_t *q = table + size_t(index) * ENTRY_BYTES;
                image.at(x, y) = opaque(q[2], q[1], q[0]);
            }
        }
    }
    return image;
}

} // namespace panelhost
