// A small animated GIF encoder (GIF89a): one global palette of up to 256
// colours for all frames, LZW-compressed image data, a looping extension and
// a delay per frame. No packaged encoder exists for our cross build.
#include "designer.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace panelhost {

namespace {

// This size has to stay equal to 2 to the power of PALETTE_BITS, since the header announces the
// table through the bits while make_palette fills it by the size.
constexpr int PALETTE_SIZE = 256;
constexpr int PALETTE_BITS = 8;
constexpr int LZW_MIN_CODE_SIZE = 8;
constexpr int LZW_MAX_CODES = 4096;   // 12-bit codes
constexpr int LZW_MAX_BITS = 12;
constexpr size_t SUB_BLOCK_MAX = 255;
constexpr uint32_t ALPHA_OPAQUE_FROM = 128;   // alpha below this is a transparent pixel

constexpr uint8_t EXTENSION = 0x21;
constexpr uint8_t GRAPHIC_CONTROL = 0xF9;
constexpr uint8_t APPLICATION = 0xFF;
constexpr uint8_t IMAGE_SEPARATOR = 0x2C;
constexpr uint8_t TRAILER = 0x3B;
// With 8 palette bits this gives 0x80 | 0x70 | 0x07 = 0xF7. The low three bits store the table
// size as a power of two less one, so 7 promises 256 entries.
constexpr uint8_t GLOBAL_TABLE_FLAGS = 0x80 | (PALETTE_BITS - 1) << 4 | (PALETTE_BITS - 1);
constexpr uint8_t DISPOSE_NONE_TRANSPARENT = 0x05;   // keep the frame; transparent index valid
constexpr uint8_t DISPOSE_NONE = 0x04;

class Bytes {
public:
    void u8(uint32_t v) { out.push_back(uint8_t(v)); }
    // Low byte first, the order GIF uses for its 16-bit fields. Bits above 16 are dropped, hence
    // the size check in encode_gif.
    void u16(uint32_t v)
    {
        u8(v & 0xFF);
        u8(v >> 8);
    }
    // The terminating zero is not written; block lengths count the characters alone.
    void text(const char *s)
    {
        while (*s)
            u8(uint8_t(*s++));
    }
    std::vector<uint8_t> out;
};

// The palette: every colour when there are few enough, else a median cut of
// them. One entry stays free for transparency.
struct Palette {
    // An entry's position here is the index written to the image data, so the order is fixed once
    // index() has been used.
    std::vector<uint32_t> colours;    // 0xRRGGBB
    // Stays -1 when no pixel is transparent; otherwise the index that the nearest-colour search
    // must skip.
    int transparent = -1;
    // Filled by index() as colours are met, so the linear search runs once per distinct colour
    // over all the frames. Changing colours or transparent afterwards would leave stale answers
    // here.
    std::unordered_map<uint32_t, uint8_t> index_of;

    uint8_t index(uint32_t pixel)
    {
        if ((pixel >> 24) < ALPHA_OPAQUE_FROM && transparent >= 0)
            return uint8_t(transparent);
        const uint32_t rgb = pixel & RGB_MASK;
        auto found = index_of.find(rgb);
        if (found != index_of.end())
            return found->second;
        int best = 0;
        long best_distance = -1;
        for (size_t k = 0; k < colours.size(); ++k) {
            // The reserved entry holds colour 0, so without this an opaque dark pixel could match
            // it and vanish.
            if (int(k) == transparent)
                continue;
            const long dr = long(colours[k] >> 16) - long(rgb >> 16);
            const long dg = long((colours[k] >> 8) & 0xFF) - long((rgb >> 8) & 0xFF);
            const long db = long(colours[k] & 0xFF) - long(rgb & 0xFF);
            const long d = dr * dr + dg * dg + db * db;
            // The strict comparison lets the lowest index win a tie, so an exact black is found
            // before the black padding at the end of the table.
            if (best_distance < 0 || d < best_distance) {
                best_distance = d;
                best = int(k);
            }
        }
        index_of.emplace(rgb, uint8_t(best));
        return uint8_t(best);
    }
};

// Too many colours: median cut. The box of colours with the widest spread
// (weighted by use) is split at the median of its widest channel until there
// are as many boxes as palette entries; each box gives its mean colour.
void median_cut(const std::map<uint32_t, size_t> &counts, size_t boxes_wanted, std::vector<uint32_t> &colours)
{
    struct Entry {
        uint32_t rgb;
        size_t count;
    };
    std::vector<Entry> entries;
    for (const auto &c : counts)
        entries.push_back({ c.first, c.second });
    auto channel = [](uint32_t rgb, int c) { return int((rgb >> (16 - 8 * c)) & 0xFF); };
    // A half-open range of entries. The boxes never overlap and together cover all entries, so
    // sorting inside one leaves the others intact.
    struct Box {
        size_t begin, end;
    };
    // The widest channel of a box and its spread times its use.
    auto measure = [&](const Box &b, int &widest) {
        int lo[3] = { 255, 255, 255 }, hi[3] = { 0, 0, 0 };
        size_t used = 0;
        for (size_t k = b.begin; k < b.end; ++k) {
            for (int c = 0; c < 3; ++c) {
                lo[c] = std::min(lo[c], channel(entries[k].rgb, c));
                hi[c] = std::max(hi[c], channel(entries[k].rgb, c));
            }
            used += entries[k].count;
        }
        widest = 0;
        for (int c = 1; c < 3; ++c)
            if (hi[c] - lo[c] > hi[widest] - lo[widest])
                widest = c;
        return double(hi[widest] - lo[widest]) * double(used);
    };
    std::vector<Box> boxes = { { 0, entries.size() } };
    while (boxes.size() < boxes_wanted) {
        size_t pick = 0;
        int widest = 0;
        double best = -1;
        for (size_t k = 0; k < boxes.size(); ++k) {
            int w = 0;
            // A box with a single colour cannot be split and scores -1, which never beats the
            // starting best.
            const double score = boxes[k].end - boxes[k].begin > 1 ? measure(boxes[k], w) : -1;
            if (score > best) {
                best = score;
                pick = k;
                widest = w;
            }
        }
        // The colours are distinct, so a box of two or more has a spread above 0. Stopping here
        // means that each box is down to one colour.
        if (best <= 0)
            break;
        Box &b = boxes[pick];
        std::sort(entries.begin() + long(b.begin), entries.begin() + long(b.end),
                  [&](const Entry &x, const Entry &y) { return channel(x.rgb, widest) < channel(y.rgb, widest); });
        size_t total = 0, half = 0, split = b.begin + 1;
        for (size_t k = b.begin; k < b.end; ++k)
            total += entries[k].count;
        // The loop stops short of the last entry so that both halves keep at least one colour.
        // Counts 5, 3, 2 split after the first (5 * 2 >= 10); counts 1, 1, 8 never reach half and
        // split before the last.
        for (size_t k = b.begin; k < b.end - 1; ++k) {
            half += entries[k].count;
            split = k + 1;
            if (half * 2 >= total)
                break;
        }
        const Box upper = { split, b.end };
        // Shrink the box before the push_back, which may reallocate boxes and leave b dangling.
        b.end = split;
        boxes.push_back(upper);
    }
    for (const Box &b : boxes) {
        uint64_t sum[3] = { 0, 0, 0 };
        size_t used = 0;
        for (size_t k = b.begin; k < b.end; ++k) {
            for (int c = 0; c < 3; ++c)
                sum[c] += uint64_t(channel(entries[k].rgb, c)) * entries[k].count;
            used += entries[k].count;
        }
        // Means weighted by pixel count, rounded down. No box is empty, so used is at least 1.
        colours.push_back(uint32_t(sum[0] / used) << 16 | uint32_t(sum[1] / used) << 8 | uint32_t(sum[2] / used));
    }
}

Palette make_palette(const std::vector<Image> &frames)
{
    std::map<uint32_t, size_t> counts;
    bool any_transparent = false;
    for (const Image &f : frames)
        for (uint32_t p : f.pixels) {
            if ((p >> 24) < ALPHA_OPAQUE_FROM)
                any_transparent = true;
            else
                ++counts[p & RGB_MASK];
        }
    Palette palette;
    // With transparency 255 places remain for colours, so the transparent index is at most 255 and
    // still fits a byte.
    const size_t room = size_t(PALETTE_SIZE - (any_transparent ? 1 : 0));
    if (counts.size() <= room) {
        for (const auto &c : counts)
            palette.colours.push_back(c.first);
    } else {
        median_cut(counts, room, palette.colours);
    }
    if (any_transparent) {
        palette.transparent = int(palette.colours.size());
        palette.colours.push_back(0);
    }
    // The header always announces 256 entries, so a shorter palette is padded with black.
    palette.colours.resize(PALETTE_SIZE, 0);
    return palette;
}

// LZW with variable code width, as GIF has it: a clear code first and
// whenever the table is full, then the end code.
void lzw(Bytes &b, const std::vector<uint8_t> &indices)
{
    // Codes 0 to 255 are the palette indices themselves, 256 clears, 257 ends, and 258 is the
    // first free for a sequence.
    const int clear = 1 << LZW_MIN_CODE_SIZE, end = clear + 1;
    std::vector<uint8_t> packed;
    uint32_t bits = 0;
    int bit_count = 0;
    int width = LZW_MIN_CODE_SIZE + 1;
    auto emit = [&](int code) {
        // Codes are packed from the lowest bit up. At most 7 bits wait from before, so with a
        // 12-bit code 19 are in use, well within 32.
        bits |= uint32_t(code) << bit_count;
        bit_count += width;
        while (bit_count >= 8) {
            packed.push_back(uint8_t(bits));
            bits >>= 8;
            bit_count -= 8;
        }
    };
    std::unordered_map<uint32_t, int> table;   // (prefix code << 8 | byte) -> code
    int next = end + 1;
    emit(clear);
    // The code of the longest known sequence ending at the current pixel, or -1 before the first.
    // Indices 7, 7, 7 give the codes 256, 7, 258, 257: the first pair is stored as 258 and the
    // last two pixels then use it.
    int prefix = -1;
    for (uint8_t c : indices) {
        if (prefix < 0) {
            prefix = c;
            continue;
        }
        const uint32_t key = uint32_t(prefix) << 8 | c;
        auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        emit(prefix);
        if (next < LZW_MAX_CODES) {
            // Assigning code 512 makes next 513, and the width goes from 9 to 10 before 512 can be
            // emitted.
            table.emplace(key, next++);
            // The decoder widens one code later than the table grows past a width.
            if (next > (1 << width) && width < LZW_MAX_BITS)
                ++width;
        } else {
            // The clear code still goes out at the old 12-bit width, so it must precede the reset.
            // The current pixel is not lost: it starts the next sequence.
            emit(clear);
            table.clear();
            next = end + 1;
            width = LZW_MIN_CODE_SIZE + 1;
        }
        prefix = c;
    }
    if (prefix >= 0)
        emit(prefix);
    emit(end);
    if (bit_count > 0)
        packed.push_back(uint8_t(bits));

    b.u8(LZW_MIN_CODE_SIZE);
    // Data goes out in blocks led by their length, and a zero length ends them: 600 bytes become
    // 255, 255 and 90.
    for (size_t at = 0; at < packed.size(); at += SUB_BLOCK_MAX) {
        const size_t n = std::min(SUB_BLOCK_MAX, packed.size() - at);
        b.u8(uint32_t(n));
        b.out.insert(b.out.end(), packed.begin() + long(at), packed.begin() + long(at + n));
    }
    b.u8(0);
}

} // namespace

// Checks all sizes first, then builds one palette from all frames, because the colour table
// precedes the first image. A bad size throws Error before anything is encoded.
std::vector<uint8_t> encode_gif(const std::vector<Image> &frames, int delay_centiseconds)
{
    if (frames.empty() || frames[0].width <= 0 || frames[0].height <= 0)
        throw Error("a GIF needs at least one frame");
    const int w = frames[0].width, h = frames[0].height;
    for (const Image &f : frames)
        if (f.width != w || f.height != h)
            throw Error("the frames of a GIF must all have one size");
    if (w > 0xFFFF || h > 0xFFFF)
        throw Error("a GIF frame is at most 65535 pixels a side");

    Palette palette = make_palette(frames);
    Bytes b;
    b.text("GIF89a");
    b.u16(uint32_t(w));
    b.u16(uint32_t(h));
    b.u8(GLOBAL_TABLE_FLAGS);
    b.u8(0);                          // background colour index
    b.u8(0);                          // square pixels
    for (uint32_t c : palette.colours) {
        b.u8(c >> 16);
        b.u8((c >> 8) & 0xFF);
        b.u8(c & 0xFF);
    }
    // Loop for ever.
    b.u8(EXTENSION);
    b.u8(APPLICATION);
    // The length of the identifier that follows.
    b.u8(11);
    b.text("NETSCAPE2.0");
    b.u8(3);
    b.u8(1);
    // A loop count of 0 stands for endless repetition.
    b.u16(0);
    b.u8(0);

    std::vector<uint8_t> indices(size_t(w) * size_t(h));
    for (const Image &f : frames) {
        b.u8(EXTENSION);
        b.u8(GRAPHIC_CONTROL);
        // Four bytes follow: the flags, two of delay and the transparent index.
        b.u8(4);
        b.u8(palette.transparent >= 0 ? DISPOSE_NONE_TRANSPARENT : DISPOSE_NONE);
        b.u16(uint32_t(std::max(0, delay_centiseconds)));
        b.u8(palette.transparent >= 0 ? uint32_t(palette.transparent) : 0);
        b.u8(0);
        b.u8(IMAGE_SEPARATOR);
        b.u16(0);
        b.u16(0);
        b.u16(uint32_t(w));
        b.u16(uint32_t(h));
        b.u8(0);                      // no local table, not interlaced
        // Each frame must hold at least w * h pixels, as only its width and height were checked.
        for (size_t k = 0; k < indices.size(); ++k)
            indices[k] = palette.index(f.pixels[k]);
        lzw(b, indices);
    }
    b.u8(TRAILER);
    return b.out;
}

} // namespace panelhost
