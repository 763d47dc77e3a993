// Decoding bitmap resources: both depths with their row order and padding,
// and every malformed form an error, decoded from bytes that end right before
// an unreadable page so that any read past them would crash the test.
#include <gtest/gtest.h>
#include "panelhost.h"

#include <cstring>

using panelhost::decode_dib;
using panelhost::Error;
using panelhost::Image;

namespace {

typedef std::vector<uint8_t> Bytes;

// Little-endian, low byte first, and put32 builds on it: 0x102030 goes out as 30 20 10 00.
void put16(Bytes &b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void put32(Bytes &b, uint32_t v) { put16(b, v & 0xFFFF), put16(b, v >> 16); }

// The header fields the tests vary. The defaults describe an uncompressed 24-bit bitmap with no
// colour table, and the zero width and height have to be set before it can decode.
struct Header {
    uint32_t size = 40;
    int32_t width = 0, height = 0;
    uint32_t planes = 1, bits = 24, compression = 0, colours = 0;
};

// Writes the fields in file order without struct padding; planes and bits take two bytes each, the
// other nine fields four, which makes 40 bytes. A negative height keeps its bit pattern through
// the cast, so -2 is stored as 0xFFFFFFFE.
Bytes header(const Header &h)
{
    Bytes b;
    put32(b, h.size);
    put32(b, uint32_t(h.width));
    put32(b, uint32_t(h.height));
    put16(b, h.planes);
    put16(b, h.bits);
    put32(b, h.compression);
    put32(b, 0);                          // image size: may be 0 when uncompressed
    put32(b, 2834);
    put32(b, 2834);
    put32(b, h.colours);
    put32(b, 0);
    return b;
}

// 3x2 at 24 bits, rows bottom up and padded from 9 to 12 bytes: the top row
// red, green, blue; the bottom row white, black, grey.
Bytes dib24()
{
    Header h;
    h.width = 3, h.height = 2;
    Bytes b = header(h);
    const uint8_t bottom[] = { 255, 255, 255, 0, 0, 0, 128, 128, 128, 0xEE, 0xEE, 0xEE };
    const uint8_t top[] = { 0, 0, 255, 0, 255, 0, 255, 0, 0, 0xEE, 0xEE, 0xEE };
    b.insert(b.end(), bottom, bottom + 12);
    b.insert(b.end(), top, top + 12);
    return b;
}

// 3x2 at 8 bits with a table of 2 entries; rows padded from 3 to 4 bytes.
Bytes dib8(uint32_t colours = 2, uint8_t top_right = 1)
{
    Header h;
    // The count goes into the header only. The table below has two entries whatever it says, so a
    // larger count claims entries that the data does not hold.
    h.width = 3, h.height = 2, h.bits = 8, h.colours = colours;
    Bytes b = header(h);
    put32(b, 0x102030);                   // BGR0 of entry 0: 30 20 10
    put32(b, 0x405060);
    const uint8_t bottom[] = { 1, 1, 0, 0xEE }, top[] = { 0, 0, top_right, 0xEE };
    b.insert(b.end(), bottom, bottom + 4);
    b.insert(b.end(), top, top + 4);
    return b;
}

// The bytes copied to the very end of a readable page, followed by a page
// that may not be touched.
class Guarded {
public:
    explicit Guarded(const Bytes &bytes)
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
        // The data's pages rounded up, plus the one to be protected: 64 bytes on 4096-byte pages
        // take 2, and no bytes at all take only the protected one.
        pages_ = (bytes.size() + page_ - 1) / page_ + 1;
        base_ = static_cast<uint8_t *>(VirtualAlloc(nullptr, pages_ * page_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(base_ + (pages_ - 1) * page_, page_, PAGE_NOACCESS, &old);
        // Counts back from the protected page, so the last byte touches it; the start may
        // therefore fall on an odd address.
        data_ = base_ + (pages_ - 1) * page_ - bytes.size();
        // An empty vector may give a null pointer, which memcpy must not be handed even for zero
        // bytes.
        if (!bytes.empty())
            std::memcpy(data_, bytes.data(), bytes.size());
        size_ = bytes.size();
    }
    // MEM_RELEASE requires a size of 0 and gives back the whole reservation.
    ~Guarded() { VirtualFree(base_, 0, MEM_RELEASE); }
    Image decode() const { return decode_dib(data_, size_); }

private:
    size_t page_, pages_, size_;
    uint8_t *base_, *data_;
};

// The decoder's message, or "(decoded)" when it raises none. The guarded pages are a temporary,
// released on both ways out.
std::string error_of(const Bytes &bytes)
{
    try {
        Guarded(bytes).decode();
    } catch (const Error &e) {
        return e.what();
    }
    return "(decoded)";
}

// Replaces the first 40 bytes with a changed 3x2 24-bit header and keeps the rest, so header and
// pixels can disagree. The bytes passed in must be at least that long.
Bytes with_header(Bytes b, void (*change)(Header &))
{
    Header h;
    h.width = 3, h.height = 2;
    change(h);
    const Bytes fresh = header(h);
    std::copy(fresh.begin(), fresh.end(), b.begin());
    return b;
}

} // namespace

TEST(Dib, Decodes24BitsBottomUpPastThePadding)
{
    const Image i = Guarded(dib24()).decode();
    ASSERT_EQ(i.width, 3);
    ASSERT_EQ(i.height, 2);
    // Top row first and every pixel opaque, although the file stores the bottom row first and each
    // pixel as blue, green, red.
    EXPECT_EQ(i.pixels, (std::vector<uint32_t>{ 0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                                0xFFFFFFFF, 0xFF000000, 0xFF808080 }));
}

TEST(Dib, Decodes8BitsThroughTheColourTable)
{
    const Image i = Guarded(dib8()).decode();
    EXPECT_EQ(i.pixels, (std::vector<uint32_t>{ 0xFF102030, 0xFF102030, 0xFF405060,
                                                0xFF405060, 0xFF405060, 0xFF102030 }));
}

TEST(Dib, MalformedBitmapsAreErrors)
{
    // Each message is a fragment particular to one check, so a bitmap refused for some other
    // reason fails its case. With height 3, for example, the rows need 36 bytes and only 24 follow
    // the header.
    struct Case {
        const char *what;
        Bytes bytes;
        const char *message;
    } cases[] = {
        { "no header", Bytes(39, 0), "less than its header" },
        { "header larger than the data", with_header(dib24(), [](Header &h) { h.size = 4000; }), "header size" },
        { "two planes", with_header(dib24(), [](Header &h) { h.planes = 2; }), "2 planes" },
        { "run-length compressed", with_header(dib24(), [](Header &h) { h.compression = BI_RLE8; }), "compression 1" },
        { "16 bits", with_header(dib24(), [](Header &h) { h.bits = 16; }), "depth 16 bits" },
        { "32 bits", with_header(dib24(), [](Header &h) { h.bits = 32; }), "depth 32 bits" },
        { "1 bit", with_header(dib24(), [](Header &h) { h.bits = 1; }), "depth 1 bits" },
        { "top-down rows", with_header(dib24(), [](Header &h) { h.height = -2; }), "top down" },
        { "no width", with_header(dib24(), [](Header &h) { h.width = 0; }), "out of range" },
        { "huge", with_header(dib24(), [](Header &h) { h.width = 0x7FFFFFFF; }), "out of range" },
        { "taller than its pixels", with_header(dib24(), [](Header &h) { h.height = 3; }), "pixels truncated" },
        { "table over 256", dib8(257), "more than 256" },
        { "table past the end", dib8(200), "colour table truncated" },
        { "index past the table", dib8(2, 2), "outside its colour table" },
    };
    for (const Case &c : cases)
        EXPECT_NE(error_of(c.bytes).find(c.message), std::string::npos) << c.what << ": " << error_of(c.bytes);
}

TEST(Dib, EveryTruncationIsAnError)
{
    // Cuts at every length from 0 to one byte short, through header, colour table and pixels. The
    // last bytes of both bitmaps are row padding, so losing only padding must be an error too.
    for (const Bytes &whole : { dib24(), dib8() })
        for (size_t n = 0; n < whole.size(); ++n)
            EXPECT_NE(error_of(Bytes(whole.begin(), whole.begin() + long(n))), "(decoded)") << n << " bytes";
}
