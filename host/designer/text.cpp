// Label text through the stb TrueType rasteriser, in the font the program
// carries as a resource, so that it draws the same on any Windows; and the
// strokes drawn with it on the designer's pictures.
#include "designer.h"
#include "font_res.h"

#include <math.h>

#include <algorithm>
#include <memory>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace panelhost {

namespace {
constexpr WORD RCDATA_TYPE = 10;      // RT_RCDATA: raw bytes

// The characters of UTF-8 text (file names in any script among them); a
// byte that starts no well-formed sequence stands for itself.
std::vector<int> characters(const std::string &text)
{
    // Each pass appends one code point and moves k past the bytes it used, at least one, so the
    // loop ends on malformed input too.
    std::vector<int> out;
    for (size_t k = 0; k < text.size();) {
        const unsigned char b = (unsigned char)text[k];
        // The lead byte gives how many continuation bytes must follow. 0x80 to 0xC1 and 0xF8
        // upwards get 0 and so pass through as single characters, like ASCII.
        const int more = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? (b < 0xF0 ? 2 : 0) : b >= 0xC2 && b < 0xE0 ? 1 : 0;
        int c = more == 3 ? b & 0x07 : more == 2 ? b & 0x0F : more == 1 ? b & 0x1F : b;
        size_t n = 1;
        // n counts the bytes taken, lead included, and the loop stops early at the end of the text
        // or at a byte not of the form 10xxxxxx. For C3 A9, c starts as 3 and becomes 3 << 6 |
        // 0x29 = 233.
        for (; n <= size_t(more) && k + n < text.size() && ((unsigned char)text[k + n] & 0xC0) == 0x80; ++n)
            c = c << 6 | ((unsigned char)text[k + n] & 0x3F);
        // A sequence cut short gives back its lead byte alone and resumes at the very next byte:
        // E2 82 at the end of the text yields 0xE2, then 0x82.
        if (n != size_t(more) + 1) {
            c = b;
            n = 1;
        }
        out.push_back(c);
        k += n;
    }
    return out;
}
}

struct Font::Data {
    stbtt_fontinfo info;
};

// stb keeps a pointer to ttf rather than copying it, so those bytes must outlive the Font.
Font::Font(const uint8_t *ttf, size_t size) : data_(new Data)
{
    const int offset = size > 0 ? stbtt_GetFontOffsetForIndex(ttf, 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&data_->info, ttf, offset)) {
        // The destructor does not run for an object whose constructor throws, so data_ is freed
        // here.
        delete data_;
        throw Error("the label font is not a TrueType font");
    }
}

Font::~Font() { delete data_; }

// Builds the font on the first call and shares it afterwards. A throw leaves the pointer empty, so
// the next call tries again. Resource memory stays mapped while the program runs, which meets the
// constructor's need for lasting bytes.
const Font &Font::embedded()
{
    static std::unique_ptr<Font> font;
    if (!font) {
        HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(FONT_RESOURCE_ID), MAKEINTRESOURCEA(RCDATA_TYPE));
        HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
        const void *bytes = loaded ? LockResource(loaded) : nullptr;
        if (!bytes)
            throw Error("this program carries no label font");
        font = std::make_unique<Font>(static_cast<const uint8_t *>(bytes), size_t(SizeofResource(nullptr, found)));
    }
    return *font;
}

// Adds up advances and kerning exactly as draw moves its pen; change both together, or centred
// labels drift.
int Font::text_width(const std::string &text, float pixel_height) const
{
    const float scale = stbtt_ScaleForPixelHeight(&data_->info, pixel_height);
    const std::vector<int> chars = characters(text);
    float x = 0;
    for (size_t k = 0; k < chars.size(); ++k) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&data_->info, chars[k], &advance, &bearing);
        x += float(advance) * scale;
        if (k + 1 < chars.size())
            x += scale * float(stbtt_GetCodepointKernAdvance(&data_->info, chars[k], chars[k + 1]));
    }
    return int(ceilf(x));
}

// x0, y0 is the top left of the text line, not its baseline. The alpha byte of colour is ignored.
void Font::draw(Image &image, const std::string &text, int x0, int y0, float pixel_height, uint32_t colour) const
{
    const float scale = stbtt_ScaleForPixelHeight(&data_->info, pixel_height);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&data_->info, &ascent, &descent, &gap);
    const int baseline = y0 + int(lroundf(float(ascent) * scale));
    const std::vector<int> chars = characters(text);
    float x = float(x0);
    for (size_t k = 0; k < chars.size(); ++k) {
        const int c = chars[k];
        int advance = 0, bearing = 0, w = 0, h = 0, ox = 0, oy = 0;
        stbtt_GetCodepointHMetrics(&data_->info, c, &advance, &bearing);
        // A horizontal scale of 0 makes stb use the vertical one. A blank such as a space gives a
        // null bitmap with w and h 0, so the loops below never touch it.
        unsigned char *glyph = stbtt_GetCodepointBitmap(&data_->info, 0, scale, c, &w, &h, &ox, &oy);
        // The pen stays fractional and is rounded only per glyph, so rounding errors do not add up
        // along the line.
        const int gx = int(lroundf(x)) + ox, gy = baseline + oy;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const int px = gx + i, py = gy + j;
                const uint32_t coverage = glyph[j * w + i];
                if (!coverage || px < 0 || py < 0 || px >= image.width || py >= image.height)
                    continue;
                // Straight alpha over what is there, channel by channel.
                uint32_t &d = image.at(px, py);
                uint32_t out = 0xFF000000u;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const uint32_t s = (colour >> shift) & 0xFF, b = (d >> shift) & 0xFF;
                    // The 127 rounds to nearest: 232 over 42 at coverage 128 gives (29696 + 5334 +
                    // 127) / 255 = 137.
                    out |= ((s * coverage + b * (255 - coverage) + 127) / 255) << shift;
                }
                d = out;
            }
        stbtt_FreeBitmap(glyph, nullptr);
        x += float(advance) * scale;
        if (k + 1 < chars.size())
            x += scale * float(stbtt_GetCodepointKernAdvance(&data_->info, c, chars[k + 1]));
    }
}

// Shades each pixel by the distance of its centre from the segment, which gives round ends and
// soft edges.
void stroke(Image &img, double x0, double y0, double x1, double y1, double width, uint32_t colour)
{
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    const int left = std::max(0, int(floor(std::min(x0, x1) - width))),
              right = std::min(img.width - 1, int(ceil(std::max(x0, x1) + width)));
    const int top = std::max(0, int(floor(std::min(y0, y1) - width))),
              bottom = std::min(img.height - 1, int(ceil(std::max(y0, y1) + width)));
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const double px = x + 0.5 - x0, py = y + 0.5 - y0;
            // t is the nearest point along the segment, clamped to its ends; a stroke of no length
            // becomes a dot instead of dividing by zero.
            const double t = len2 > 0.0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
            const double d = hypot(px - t * dx, py - t * dy);
            // Fades over one pixel at the edge: at width 2, a distance of 0.5 gives full cover,
            // 1.0 half and 1.5 none.
            const double cover = std::clamp(width / 2 + 0.5 - d, 0.0, 1.0);
            if (cover <= 0.0)
                continue;
            uint32_t &p = img.at(x, y);
            // Unlike in Font::draw, the colour's own alpha counts here, scaled by the cover.
            const uint32_t a = uint32_t(lround(cover * double(colour >> 24)));
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8)
                out |= (((colour >> shift & 0xFF) * a + (p >> shift & 0xFF) * (255 - a) + 127) / 255) << shift;
            p = out;
        }
}

} // namespace panelhost
