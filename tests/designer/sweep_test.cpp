// The sweep: values, frames, the labelled contact sheet and the GIF encoder,
// which is read back here by a decoder written from the GIF format itself.
#include "designer.h"
#include "variables.h"

#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <set>

namespace {

using panelhost::Image;

// ---------------------------------------------------------------- a GIF reader

struct DecodedGif {
    // The size is that of the whole GIF. The delays run parallel to the frames, one for each, in
    // hundredths of a second.
    int width = 0, height = 0;
    int loops_extension = 0;          // NETSCAPE2.0 blocks seen
    std::vector<int> delays;
    std::vector<Image> frames;        // 0xAARRGGBB; transparent index gives 0
};

// Walks the bytes once from front to back. It keeps a reference, so the vector must outlive it.
// All reads go through u8, whose check makes a cut-off file throw instead of reading past the end.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t> &d) : d_(d) {}
    uint32_t u8()
    {
        if (at_ >= d_.size())
            throw std::runtime_error("GIF ends early");
        return d_[at_++];
    }
    uint32_t u16()
    {
        // The low byte is read in a statement of its own, since the operands of | may be evaluated
        // in either order. Bytes 2C 01 give 0x012C, which is 300.
        const uint32_t lo = u8();
        return lo | u8() << 8;
    }
    std::string text(size_t n)
    {
        std::string s;
        while (n--)
            s += char(u8());
        return s;
    }
    std::vector<uint8_t> sub_blocks()
    {
        // Each block is a length byte and that many bytes, and a length of zero ends the chain. 02
        // 41 42 01 43 00 gives 41 42 43.
        std::vector<uint8_t> out;
        for (uint32_t n; (n = u8()) != 0;)
            while (n--)
                out.push_back(uint8_t(u8()));
        return out;
    }

private:
    const std::vector<uint8_t> &d_;
    size_t at_ = 0;
};

// Rebuilds the encoder's table while reading: each code after the first adds one entry, made of
// the previous string and one more index. Throws if a code cannot occur yet or the output is not
// exactly the given number of pixels.
std::vector<uint8_t> lzw_decode(const std::vector<uint8_t> &data, int min_size, size_t pixels)
{
    // With min_size 8, clear is 256, end is 257, the first added entry is 258 and codes start 9
    // bits wide.
    const int clear = 1 << min_size, end = clear + 1;
    std::vector<std::vector<uint8_t>> table;
    auto reset = [&]() {
        // The slots for clear and end stay empty but must exist, so that an entry's place in the
        // table equals its code.
        table.assign(size_t(clear + 2), {});
        for (int k = 0; k < clear; ++k)
            table[size_t(k)] = { uint8_t(k) };
    };
    reset();
    int width = min_size + 1;
    size_t bit = 0;
    std::vector<uint8_t> out, previous;
    bool have_previous = false;
    // Stops when less than a whole code is left, so a missing end code is tolerated as long as the
    // pixel count comes out right.
    while (bit + size_t(width) <= data.size() * 8) {
        // Codes are packed from the lowest bit up and may straddle bytes, so they are gathered bit
        // by bit.
        int code = 0;
        for (int k = 0; k < width; ++k, ++bit)
            code |= ((data[bit / 8] >> (bit % 8)) & 1) << k;
        if (code == clear) {
            reset();
            width = min_size + 1;
            // The first code after a clear has no predecessor and must not add an entry.
            have_previous = false;
            continue;
        }
        if (code == end)
            break;
        std::vector<uint8_t> entry;
        if (size_t(code) < table.size()) {
            entry = table[size_t(code)];
            if (have_previous) {
                std::vector<uint8_t> added = previous;
                added.push_back(entry[0]);
                table.push_back(added);
            }
        } else {
            // A code may be one ahead of the table only: the entry it is about to create. That
            // string is the previous one plus its own first index. For pixels 7 7 7 the codes are
            // 7, then 258 while the table still has 258 entries, giving 7 7.
            if (!have_previous || size_t(code) != table.size())
                throw std::runtime_error("LZW code out of sequence");
            entry = previous;
            entry.push_back(previous[0]);
            table.push_back(entry);
        }
        out.insert(out.end(), entry.begin(), entry.end());
        previous = entry;
        have_previous = true;
        // Once the table holds 512 entries the next code could be 512, which needs 10 bits. Growth
        // stops at 12, the longest code GIF allows.
        if (table.size() == size_t(1) << width && width < 12)
            ++width;
    }
    if (out.size() != pixels)
        throw std::runtime_error("LZW data gives " + std::to_string(out.size()) + " pixels, not " +
                                 std::to_string(pixels));
    return out;
}

DecodedGif decode_gif(const std::vector<uint8_t> &bytes)
{
    Reader r(bytes);
    DecodedGif g;
    if (r.text(6) != "GIF89a")
        throw std::runtime_error("not a GIF89a");
    g.width = int(r.u16());
    g.height = int(r.u16());
    const uint32_t flags = r.u8();
    // The background index and the pixel aspect ratio are skipped.
    r.u8();
    r.u8();
    std::vector<uint32_t> palette;
    // Bit 7 says that a global palette follows, and the low three bits give its size: 7 means 1 <<
    // 8, or 256 colours.
    if (flags & 0x80)
        for (int k = 0; k < 1 << ((flags & 7) + 1); ++k) {
            const uint32_t red = r.u8(), green = r.u8(), blue = r.u8();
            palette.push_back(0xFF000000u | red << 16 | green << 8 | blue);
        }
    // Set by a graphic control extension and used by the images after it. -1 matches no index, so
    // nothing is transparent.
    int transparent = -1, delay = 0;
    for (;;) {
        const uint32_t kind = r.u8();
        if (kind == 0x3B)
            return g;
        if (kind == 0x21) {
            const uint32_t label = r.u8();
            const std::vector<uint8_t> body = r.sub_blocks();
            if (label == 0xF9) {
                transparent = (body[0] & 1) ? body[3] : -1;
                delay = body[1] | body[2] << 8;
            } else if (label == 0xFF && std::string(body.begin(), body.begin() + 11) == "NETSCAPE2.0") {
                ++g.loops_extension;
            }
            continue;
        }
        if (kind != 0x2C)
            throw std::runtime_error("unknown GIF block");
        // The frame's left and top offsets are skipped; each frame is kept as a picture of its
        // own.
        r.u16();
        r.u16();
        const int w = int(r.u16()), h = int(r.u16());
        if (r.u8() != 0)
            throw std::runtime_error("local tables and interlacing are not expected");
        // Read before the call below, because function arguments have no fixed order of
        // evaluation.
        const int min_size = int(r.u8());
        const std::vector<uint8_t> indices = lzw_decode(r.sub_blocks(), min_size, size_t(w) * size_t(h));
        Image frame(w, h);
        // An index beyond the palette makes at() throw, so a bad index fails the test.
        for (size_t k = 0; k < indices.size(); ++k)
            frame.pixels[k] = int(indices[k]) == transparent ? 0u : palette.at(indices[k]);
        g.frames.push_back(frame);
        g.delays.push_back(delay);
    }
}

// ---------------------------------------------------------------- the tests

uint32_t opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

// Pseudo-random but repeatable: long runs without repeats defeat the LZW
// table, so it fills and is cleared several times.
Image noise(int w, int h, uint32_t colours, uint32_t seed)
{
    // A linear congruential generator that wraps at 32 bits. The index is taken from bit 16 up, as
    // the low bits repeat after short periods. Up to 255 colours the product stays within 24 bits
    // and each index gives its own colour.
    Image image(w, h);
    uint32_t x = seed;
    for (uint32_t &p : image.pixels) {
        x = x * 1103515245u + 12345u;
        p = opaque(((x >> 16) % colours) * 0x010203u);
    }
    return image;
}

TEST(EncodeGif, FramesOfFewColoursComeBackExactlyInOrderWithTheirDelay)
{
    // The frames together have at most 201 opaque colours, 200 of noise and white, as 0x336699 is
    // itself 0x33 times 0x010203. With transparency they fit one palette of 256, so exact equality
    // can be asked.
    const int w = 200, h = 150;
    Image flat(w, h, opaque(0x336699));
    Image with_hole = flat;
    with_hole.at(3, 1) = 0;           // transparent
    with_hole.at(0, 0) = opaque(0xFFFFFF);
    const std::vector<Image> frames = { noise(w, h, 200, 1), flat, with_hole, noise(w, h, 2, 9) };
    const DecodedGif g = decode_gif(panelhost::encode_gif(frames, 12));
    EXPECT_EQ(g.width, w);
    EXPECT_EQ(g.height, h);
    EXPECT_EQ(g.loops_extension, 1);
    EXPECT_EQ(g.delays, std::vector<int>(frames.size(), 12));
    ASSERT_EQ(g.frames.size(), frames.size());
    for (size_t k = 0; k < frames.size(); ++k)
        EXPECT_TRUE(g.frames[k].pixels == frames[k].pixels) << "frame " << k;
}

// Too many colours for a palette: each comes back as a near one.
TEST(EncodeGif, ManyColoursAreReducedToNearOnes)
{
    // Red and blue follow x and green follows y, which makes 256 times 64, or 16384, different
    // colours.
    Image ramp(256, 64);
    for (int y = 0; y < ramp.height; ++y)
        for (int x = 0; x < ramp.width; ++x)
            ramp.at(x, y) = opaque(uint32_t(x) << 16 | uint32_t(y * 4) << 8 | uint32_t(255 - x));
    const DecodedGif g = decode_gif(panelhost::encode_gif({ ramp }, 0));
    ASSERT_EQ(g.frames.size(), 1u);
    int worst = 0;
    for (size_t k = 0; k < ramp.pixels.size(); ++k)
        for (int shift = 0; shift <= 16; shift += 8)
            worst = std::max(worst, std::abs(int((ramp.pixels[k] >> shift) & 0xFF) -
                                             int((g.frames[0].pixels[k] >> shift) & 0xFF)));
    // The largest error of a single red, green or blue channel; alpha is not compared.
    EXPECT_LE(worst, 40);
}

TEST(EncodeGif, RefusesFramesOfDifferentSizes)
{
    EXPECT_THROW(panelhost::encode_gif({ Image(2, 2), Image(3, 2) }, 10), panelhost::Error);
    EXPECT_THROW(panelhost::encode_gif({}, 10), panelhost::Error);
}

struct ValueCase {
    double from, to;
    int steps;
    std::vector<double> values;
};

TEST(SweepValue, RunsEvenlyFromTheFirstToExactlyTheLastValue)
{
    // The cases include a falling sweep, one through zero and one with steps that binary fractions
    // cannot hold exactly.
    const ValueCase cases[] = {
        { 0, 200, 5, { 0, 50, 100, 150, 200 } },
        { 1, 0, 2, { 1, 0 } },
        { 0, 0.3, 4, { 0, 0.1, 0.2, 0.3 } },
        { -10, 10, 3, { -10, 0, 10 } },
    };
    for (const ValueCase &c : cases) {
        panelhost::SweepOptions o;
        o.from = c.from;
        o.to = c.to;
        o.steps = c.steps;
        for (int k = 0; k < c.steps; ++k)
            EXPECT_NEAR(panelhost::sweep_value(o, k), c.values[size_t(k)], 1e-12) << c.from << ".." << c.to << " #" << k;
        // Compared exactly, unlike the steps before: 3 * 0.1 in doubles is slightly more than 0.3.
        EXPECT_EQ(panelhost::sweep_value(o, c.steps - 1), c.to);
    }
}

// Bright pixels in a box of the sheet: where text or a picture stands.
int bright_pixels(const Image &image, int x0, int y0, int w, int h)
{
    // Judged by the green channel alone; each comparison adds 0 or 1.
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            n += ((image.at(x, y) >> 8) & 0xFF) > 0xA0;
    return n;
}

TEST(ContactSheet, LaysTheLabelledFramesOutInAGridWithEachValueBeneath)
{
    panelhost::Module module("VellorOrvik_Airspeed.gau");
    panelhost::SweepOptions o;
    o.token = AIRSPEED;
    o.from = 0;
    o.to = 200;
    o.steps = 5;
    const std::vector<Image> frames = panelhost::sweep_frames(module, o);
    ASSERT_EQ(frames.size(), 5u);
    // The needle travels: no two frames are alike.
    for (size_t a = 0; a < frames.size(); ++a)
        for (size_t b = a + 1; b < frames.size(); ++b)
            EXPECT_FALSE(frames[a].pixels == frames[b].pixels) << a << " and " << b;

    const panelhost::Font &font = panelhost::Font::embedded();
    const std::vector<Image> cells = panelhost::labelled_frames(frames, o, font);
    const Image sheet = panelhost::contact_sheet(frames, o, font);
    // The gap is worked out from the width, with one on either side of each of the 3 columns. The
    // division drops a remainder, so the assertion on the width also proves that the gaps are
    // equal.
    const int w = cells[0].width, h = cells[0].height, gap = (sheet.width - 3 * w) / 4;
    ASSERT_EQ(sheet.width, 3 * w + 4 * gap);    // 5 frames: 3 columns, 2 rows
    ASSERT_EQ(sheet.height, 2 * h + 3 * gap);
    for (int k = 0; k < 5; ++k) {
        // Cells fill row by row: k 4 stands in column 1 of row 1.
        const int x = gap + (k % 3) * (w + gap), y = gap + (k / 3) * (h + gap);
        // The label strip holds text about as wide as the value's, centred.
        const std::string label = std::to_string(int(panelhost::sweep_value(o, k)));
        const int text = font.text_width(label, 16.0f);
        // The strip is the height a labelled frame has beyond the bare one.
        const int strip_y = y + frames[0].height, strip_h = h - frames[0].height;
        EXPECT_GT(bright_pixels(sheet, x + (w - text) / 2 - 1, strip_y, text + 2, strip_h), 10) << label;
        // The space left of the text must be dark, so a label that is too wide or set too far left
        // fails.
        EXPECT_EQ(bright_pixels(sheet, x, strip_y, (w - text) / 2 - 2, strip_h), 0) << label;
        // And the cell is the labelled frame, unchanged.
        for (int j = 0; j < h; j += 7)
            for (int i = 0; i < w; i += 7)
                ASSERT_EQ(sheet.at(x + i, y + j), cells[size_t(k)].at(i, j)) << "cell " << k;
    }
}

TEST(SweepFrames, RefusesAnUnknownTokenAndTooFewSteps)
{
    panelhost::Module module("VellorOrvik_Airspeed.gau");
    panelhost::SweepOptions o;
    // Only one option is wrong at a time: first the token with a usable step count, then a known
    // token with a single step.
    o.token = 9999;
    o.steps = 3;
    EXPECT_THROW(panelhost::sweep_frames(module, o), panelhost::Error);
    o.token = AIRSPEED;
    o.steps = 1;
    EXPECT_THROW(panelhost::sweep_frames(module, o), panelhost::Error);
}

} // namespace
