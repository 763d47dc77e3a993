// The airspeed indicator's two bitmaps as the built module carries them: the
// stored format through the resource API, and the drawn picture, decoded by
// the host library, measured against what the dial must show a pilot.
#include "airspeed_dial.h"
#include "bitmap_resource.h"
#include "panelhost.h"
#include "panelhost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using panelhost::Image;

namespace {

int red(uint32_t p) { return int(p >> 16 & 0xFF); }
int green(uint32_t p) { return int(p >> 8 & 0xFF); }
int blue(uint32_t p) { return int(p & 0xFF); }
int darkest(uint32_t p) { return std::min({ red(p), green(p), blue(p) }); }
int lightest(uint32_t p) { return std::max({ red(p), green(p), blue(p) }); }
bool grey(uint32_t p) { return red(p) == green(p) && green(p) == blue(p); }

// White print, or white anti-aliased half into the dial or the arc.
bool whitish(uint32_t p) { return darkest(p) >= 0x80; }
bool arc_green(uint32_t p) { return green(p) >= 0xC0 && red(p) <= 0x60 && blue(p) <= 0x40; }
bool mark_red(uint32_t p) { return red(p) >= 0xF0 && green(p) <= 0x60 && blue(p) <= 0x60; }

// Pixel whose centre lies at bearing b, distance r from the dial centre.
uint32_t dial_pixel(const Image &face, double r, double b)
{
    const double a = b * asi::PI / 180.0;
    return face.at(int(std::floor(asi::DIAL_X + 0.5 + r * std::sin(a))),
                   int(std::floor(asi::DIAL_Y + 0.5 - r * std::cos(a)))) & panelhost::RGB_MASK;
}

// Bearing of a tick's axis: from the dial centre through its outer end.
double axis_bearing(const asi::Tick &t) { return asi::bearing_of(asi::DIAL_X, asi::DIAL_Y, t.outer_x, t.outer_y); }
double outer_radius(const asi::Tick &t) { return asi::dial_radius(t.outer_x, t.outer_y); }

// Octagonal bezel in continuous coordinates (pixel edges), clockwise.
const double BEZEL[8][2] = {
    { 20, 79 }, { 77, 19 }, { 336, 19 }, { 393, 79 }, { 393, 344 }, { 336, 405 }, { 77, 405 }, { 20, 344 },
};

// Distance of pixel (x, y)'s centre inside the bezel's outline (negative outside).
double inside_bezel(int x, int y)
{
    const double px = x + 0.5, py = y + 0.5;
    double d = 1e9;
    for (int i = 0; i < 8; ++i) {
        const double *a = BEZEL[i], *b = BEZEL[(i + 1) % 8];
        const double ex = b[0] - a[0], ey = b[1] - a[1];
        d = std::min(d, ((px - a[0]) * ey - (py - a[1]) * ex) / std::hypot(ex, ey) * -1.0);
    }
    return d;
}

const double SCREWS[4][2] = { { 62, 69 }, { 357, 69 }, { 62, 349 }, { 357, 349 } };
const double DIAL_RADIUS = 165;

class AirspeedArtwork : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        module = LoadLibraryA(asi::MODULE_FILE);
        ASSERT_NE(module, nullptr) << asi::MODULE_FILE << " does not load";
        face = panelhost::load_bitmap(module, asi::FACE_ID);
        needle = panelhost::load_bitmap(module, asi::NEEDLE_ID);
    }
    static void TearDownTestSuite()
    {
        FreeLibrary(module);
        module = nullptr;
    }
    static HMODULE module;
    static Image face, needle;
};
HMODULE AirspeedArtwork::module = nullptr;
Image AirspeedArtwork::face, AirspeedArtwork::needle;

TEST_F(AirspeedArtwork, StoredAsUncompressedBottomUpTwentyFourBitUnderIrishEnglish)
{
    struct Want {
        UINT32 id;
        int width, height;
    };
    for (const Want &w : { Want{ asi::FACE_ID, asi::FACE_WIDTH, asi::FACE_HEIGHT },
                           Want{ asi::NEEDLE_ID, asi::NEEDLE_WIDTH, asi::NEEDLE_HEIGHT } }) {
        SCOPED_TRACE(w.id);
        EXPECT_EQ(support::bitmap_languages(module, w.id), std::vector<LANGID>{ asi::BITMAP_LANGUAGE });
        const support::RawBitmap raw = support::raw_bitmap(module, w.id, asi::BITMAP_LANGUAGE);
        support::expect_plain_bitmap(raw, w.width, w.height, 24);
        if (::testing::Test::HasFatalFailure())
            return;
        const BITMAPINFOHEADER &h = raw.info();
        EXPECT_EQ(h.biClrUsed, 0u);
        EXPECT_EQ(h.biXPelsPerMeter, 2834);
        EXPECT_EQ(h.biYPelsPerMeter, 2834);
        const DWORD row = (DWORD(w.width) * 3 + 3) & ~3u;
        EXPECT_EQ(raw.size, sizeof(BITMAPINFOHEADER) + row * DWORD(w.height)) << "colour table or stray bytes";
        EXPECT_EQ(face.width, asi::FACE_WIDTH);
        EXPECT_EQ(face.height, asi::FACE_HEIGHT);
    }
}

TEST_F(AirspeedArtwork, SurroundIsTheOnlyPureBlackAndFramesTheOctagon)
{
    for (const Image *image : { &face, &needle }) {
        EXPECT_TRUE(panelhost::black_holes(*image).empty()) << "pure black inside the picture";
        const int w = image->width - 1, h = image->height - 1;
        for (auto corner : { image->at(0, 0), image->at(w, 0), image->at(0, h), image->at(w, h) })
            EXPECT_TRUE(panelhost::is_black(corner)) << "the surround does not reach every edge";
    }
    int outside_drawn = 0, inside_black = 0;
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) {
            const double d = inside_bezel(x, y);
            if (d < -1.0 && !panelhost::is_black(face.at(x, y)))
                ++outside_drawn;
            if (d > 1.0 && panelhost::is_black(face.at(x, y)))
                ++inside_black;
        }
    EXPECT_EQ(outside_drawn, 0) << "pixels drawn outside the octagonal bezel";
    EXPECT_EQ(inside_black, 0) << "transparent pixels inside the bezel";
    const panelhost::Bounds b = panelhost::drawn_bounds(face);
    EXPECT_EQ(b.left, 20);
    EXPECT_EQ(b.right, 392);
    EXPECT_EQ(b.top, 19);
    EXPECT_EQ(b.bottom, 404);
}

TEST_F(AirspeedArtwork, BezelIsShadedGreyLitFromTheUpperRightWithFourScrews)
{
    int lightest_x = 0, lightest_y = 0, darkest_x = 0, darkest_y = 0, hi = -1, lo = 256;
    std::vector<int> tones;
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) {
            if (inside_bezel(x, y) < 1.5 || asi::dial_radius(x, y) < DIAL_RADIUS + 2)
                continue;
            bool on_screw = false;
            for (const auto &s : SCREWS)
                on_screw = on_screw || std::hypot(x - s[0], y - s[1]) < 15;
            if (on_screw)
                continue;
            const uint32_t p = face.at(x, y);
            ASSERT_TRUE(grey(p)) << x << "," << y;
            EXPECT_GE(red(p), 0x0D) << x << "," << y;
            EXPECT_LE(red(p), 0x68) << x << "," << y;
            tones.push_back(red(p));
            if (red(p) > hi)
                hi = red(p), lightest_x = x, lightest_y = y;
            if (red(p) < lo)
                lo = red(p), darkest_x = x, darkest_y = y;
        }
    EXPECT_GT(lightest_x, 206);
    EXPECT_LT(lightest_y, 203) << "lightest at the upper right";
    EXPECT_GT(darkest_x, 206);
    EXPECT_GT(darkest_y, 203) << "darkest at the lower right";
    std::nth_element(tones.begin(), tones.begin() + tones.size() / 2, tones.end());
    EXPECT_NEAR(tones[tones.size() / 2], 0x28, 8) << "middle tone";

    for (const auto &s : SCREWS) {
        SCOPED_TRACE(std::to_string(int(s[0])) + "," + std::to_string(int(s[1])));
        const int cx = int(s[0]), cy = int(s[1]);
        EXPECT_LE(lightest(face.at(cx, cy)), 0x20) << "no slot across the centre";
        int lit = 0;
        for (int y = cy - 13; y <= cy + 13; ++y)
            for (int x = cx - 13; x <= cx + 13; ++x)
                lit += std::hypot(x - cx, y - cy) <= 13 && darkest(face.at(x, y)) > 0x80;
        EXPECT_GT(lit, 10) << "no lit screw head";
    }
}

TEST_F(AirspeedArtwork, DialDiscIsNearBlackDarkeningDownwards)
{
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x)
            if (asi::dial_radius(x, y) <= DIAL_RADIUS - 1) {
                ASSERT_GE(darkest(face.at(x, y)), 0x0D) << x << "," << y;
            }
    // Plain dial, off every mark: near the top and near the bottom.
    const uint32_t top = face.at(206, 42), bottom = face.at(206, 365);
    EXPECT_TRUE(grey(top) && grey(bottom));
    EXPECT_NEAR(red(top), 0x19, 2);
    EXPECT_NEAR(red(bottom), 0x0F, 2);
}

TEST_F(AirspeedArtwork, TicksStandAtTheirBearingsWithTheirOuterEnds)
{
    for (const asi::Tick &t : asi::TICKS) {
        SCOPED_TRACE(std::to_string(t.knots) + " knots");
        // Bearing: centroid of the white pixels between the inner ends and the arc.
        double sx = 0, sy = 0, sw = 0, across = 0;
        for (int y = std::max(0, t.outer_y - 40); y <= std::min(face.height - 1, t.outer_y + 40); ++y)
            for (int x = std::max(0, t.outer_x - 40); x <= std::min(face.width - 1, t.outer_x + 40); ++x) {
                const double r = asi::dial_radius(x, y);
                if (r < 132 || r > 152 || asi::bearing_gap(asi::bearing_of(asi::DIAL_X, asi::DIAL_Y, x, y), t.bearing) > 4)
                    continue;
                const uint32_t p = face.at(x, y);
                if (whitish(p)) {
                    sx += x * darkest(p);
                    sy += y * darkest(p);
                    sw += darkest(p);
                }
                // Width: white coverage over a 4-pixel ring clear of arc and
                // numerals; beside the red mark the tick blends into red.
                if (r >= 135 && r < 139) {
                    const bool reddish = red(p) - blue(p) > 0x10;
                    const int under = reddish ? 0x4E : 0x19;
                    across += std::clamp(((reddish ? blue(p) : darkest(p)) - under) / double(0xFF - under), 0.0, 1.0);
                }
            }
        ASSERT_GT(sw, 0) << "no tick";
        EXPECT_LE(asi::bearing_gap(asi::bearing_of(asi::DIAL_X, asi::DIAL_Y, sx / sw, sy / sw), t.bearing), 1.0);
        EXPECT_NEAR(across / 4.0, 5.0, 0.6) << "tick width";
        EXPECT_EQ(dial_pixel(face, 140, axis_bearing(t)), 0xFFFFFFu) << "tick is not white";

        // Ends: walk the axis out and in from the middle of the tick.
        const double b = axis_bearing(t);
        double outer = 140, inner = 140;
        while (outer < 170 && whitish(dial_pixel(face, outer + 0.25, b)))
            outer += 0.25;
        while (inner > 100 && whitish(dial_pixel(face, inner - 0.25, b)))
            inner -= 0.25;
        EXPECT_NEAR(outer, outer_radius(t), 1.0) << "outer end";
        EXPECT_GE(inner, asi::TICK_INNER_MIN - 1);
        EXPECT_LE(inner, asi::TICK_INNER_MAX + 1);
        EXPECT_GE(outer - inner, 29 - 1.5);
        EXPECT_LE(outer - inner, 40 + 1.5);
    }
    // Nothing printed at 0 knots.
    for (double b = -6; b <= 6; b += 0.25)
        for (double r = 119; r <= 160; r += 0.5)
            ASSERT_FALSE(whitish(dial_pixel(face, r, b))) << "a mark at 0 knots, bearing " << b << " radius " << r;
}

bool near_tick(double bearing, double margin)
{
    for (const asi::Tick &t : asi::TICKS)
        if (asi::bearing_gap(bearing, axis_bearing(t)) < margin)
            return true;
    return false;
}

TEST_F(AirspeedArtwork, GreenArcRunsFromTwelveOClockToJustShortOfTheRedMark)
{
    for (double b = 0.75; b <= 298.25; b += 0.5) {
        if (near_tick(b, 1.8))
            continue;
        for (double r : { 145.5, 150.5, 155.5 })
            ASSERT_TRUE(arc_green(dial_pixel(face, r, b))) << "no arc at bearing " << b << " radius " << r;
    }
    for (double b = 299.6; b < 360; b += 0.5)
        for (double r : { 145.0, 150.5, 156.0 })
            ASSERT_FALSE(green(dial_pixel(face, r, b)) > red(dial_pixel(face, r, b)) + 0x40)
                << "arc beyond its end at bearing " << b;
    // Square start at 12 o'clock: the band's edge is the column x = 206.
    for (int y = 48; y <= 57; ++y) {
        EXPECT_TRUE(arc_green(face.at(207, y))) << "row " << y;
        EXPECT_FALSE(green(face.at(205, y)) > 0x40) << "row " << y;
    }
    // Lit from the top, towards the lower left.
    const uint32_t top = dial_pixel(face, 150.5, 3), lower_left = dial_pixel(face, 150.5, 225);
    EXPECT_NEAR(red(top), 0x52, 6);
    EXPECT_NEAR(green(top), 0xE6, 6);
    EXPECT_NEAR(blue(top), 0x30, 6);
    EXPECT_NEAR(red(lower_left), 0x4B, 4);
    EXPECT_NEAR(green(lower_left), 0xD1, 4);
    EXPECT_NEAR(blue(lower_left), 0x2C, 4);
}

TEST_F(AirspeedArtwork, RedMarkLiesAgainstTheHundredSeventyTick)
{
    double sx = 0, sy = 0, n = 0, r_min = 1e9, r_max = 0, b_min = 360, b_max = 0;
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) {
            if (!mark_red(face.at(x, y)))
                continue;
            const double r = asi::dial_radius(x, y), b = asi::bearing_of(asi::DIAL_X, asi::DIAL_Y, x, y);
            sx += x, sy += y, ++n;
            r_min = std::min(r_min, r), r_max = std::max(r_max, r);
            b_min = std::min(b_min, b), b_max = std::max(b_max, b);
        }
    ASSERT_GT(n, 150) << "no red mark";
    EXPECT_NEAR(asi::bearing_of(asi::DIAL_X, asi::DIAL_Y, sx / n, sy / n), 301.8, 0.5);
    EXPECT_NEAR(r_min, 121, 1.0);
    EXPECT_NEAR(r_max, 157, 1.0);
    EXPECT_GE(b_min, 299.5);
    EXPECT_LE(b_max, 304.0);
    EXPECT_LT(b_max, axis_bearing(asi::tick(170))) << "on the 160 side of the 170 tick";
    EXPECT_EQ(dial_pixel(face, 139, 301.8), 0xFF4E4Eu);
}

struct Numeral {
    int knots;
    std::string text;
};

TEST_F(AirspeedArtwork, NumeralsStandJustInsideTheirTicks)
{
    const Numeral numerals[] = { { 20, "20" }, { 40, "40" }, { 60, "60" }, { 80, "80" },
                                 { 100, "100" }, { 150, "150" }, { 200, "200" } };
    // White blobs between the centre legends and the arc; those that reach
    // the arc are ticks.
    const int w = face.width, h = face.height;
    std::vector<int> label(size_t(w) * size_t(h), -1);
    auto candidate = [&](int x, int y) {
        const double r = asi::dial_radius(x, y);
        return r >= 55 && r < 140 && whitish(face.at(x, y));
    };
    struct Box {
        int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, blobs = 0;
    };
    std::vector<Box> boxes(std::size(numerals));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (label[size_t(y) * size_t(w) + size_t(x)] >= 0 || !candidate(x, y))
                continue;
            // One blob, 8-connected.
            std::vector<std::pair<int, int>> todo{ { x, y } }, blob;
            label[size_t(y) * size_t(w) + size_t(x)] = 0;
            while (!todo.empty()) {
                auto [px, py] = todo.back();
                todo.pop_back();
                blob.push_back({ px, py });
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || label[size_t(ny) * size_t(w) + size_t(nx)] >= 0 ||
                            !candidate(nx, ny))
                            continue;
                        label[size_t(ny) * size_t(w) + size_t(nx)] = 0;
                        todo.push_back({ nx, ny });
                    }
            }
            double cx = 0, cy = 0, reach = 0;
            for (auto [bx, by] : blob)
                cx += bx, cy += by, reach = std::max(reach, asi::dial_radius(bx, by));
            if (reach >= 139)
                continue;
            cx /= double(blob.size()), cy /= double(blob.size());
            // It belongs to the numeral printed nearest it.
            size_t best = 0;
            double best_d = 1e9;
            for (size_t i = 0; i < std::size(numerals); ++i) {
                const double b = asi::tick(numerals[i].knots).bearing * asi::PI / 180.0;
                const double d = std::hypot(cx - (asi::DIAL_X + 100 * std::sin(b)), cy - (asi::DIAL_Y - 100 * std::cos(b)));
                if (d < best_d)
                    best_d = d, best = i;
            }
            ASSERT_LT(best_d, 45) << "stray mark near " << cx << "," << cy;
            Box &box = boxes[best];
            ++box.blobs;
            for (auto [bx, by] : blob) {
                box.left = std::min(box.left, bx), box.right = std::max(box.right, bx);
                box.top = std::min(box.top, by), box.bottom = std::max(box.bottom, by);
            }
        }
    for (size_t i = 0; i < std::size(numerals); ++i) {
        SCOPED_TRACE(numerals[i].text);
        const Box &box = boxes[i];
        EXPECT_EQ(box.blobs, int(numerals[i].text.size())) << "one blob per figure";
        const int height = box.bottom - box.top + 1;
        EXPECT_GE(height, 26);
        EXPECT_LE(height, 32);
        const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
        const double r = asi::dial_radius(cx, cy);
        EXPECT_GE(r, 94);
        EXPECT_LE(r, 106);
        EXPECT_LE(asi::bearing_gap(asi::bearing_of(asi::DIAL_X, asi::DIAL_Y, cx, cy), asi::tick(numerals[i].knots).bearing),
                  5.0);
    }
}

TEST_F(AirspeedArtwork, TitleAndUnitFillTheirBoxesAboutTheCentreLine)
{
    struct Legend {
        const char *text;
        int search_top, search_bottom;
        panelhost::Bounds want;
    };
    const Legend legends[] = {
        { "AIRSPEED", 160, 200, { 170, 178, 233, 186 } },
        { "KNOTS", 205, 250, { 169, 222, 233, 238 } },
    };
    for (const Legend &l : legends) {
        SCOPED_TRACE(l.text);
        panelhost::Bounds b{ 1 << 20, 1 << 20, -1, -1 };
        for (int y = l.search_top; y <= l.search_bottom; ++y)
            for (int x = 150; x <= 260; ++x)
                if (whitish(face.at(x, y))) {
                    b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
                }
        EXPECT_NEAR(b.left, l.want.left, 1);
        EXPECT_NEAR(b.right, l.want.right, 1);
        EXPECT_NEAR(b.top, l.want.top, 1);
        EXPECT_NEAR(b.bottom, l.want.bottom, 1);
    }
}

TEST_F(AirspeedArtwork, NeedleIsAHubAndAnOutlinedWhitePointerToColumn148)
{
    ASSERT_EQ(needle.width, asi::NEEDLE_WIDTH);
    ASSERT_EQ(needle.height, asi::NEEDLE_HEIGHT);
    const panelhost::Bounds b = panelhost::drawn_bounds(needle);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.right, 148);
    EXPECT_EQ(b.bottom, 24);
    // The tip, in the pivot's row, 137 pixels out.
    int tip = 0;
    for (int x = 0; x < needle.width; ++x)
        if (!panelhost::is_black(needle.at(x, asi::NEEDLE_PIVOT.y)))
            tip = x;
    EXPECT_EQ(tip - asi::NEEDLE_PIVOT.x, int(asi::NEEDLE_LENGTH));

    // Hub: an opaque disc 23 wide and 25 tall, lit in its middle.
    const double hx = 11.5, hy = 12.5, rx = 11.5, ry = 12.5;
    for (int y = 0; y < needle.height; ++y)
        for (int x = 0; x <= 22; ++x) {
            const double e = std::hypot((x + 0.5 - hx) / rx, (y + 0.5 - hy) / ry);
            if (e < 0.85) {
                EXPECT_FALSE(panelhost::is_black(needle.at(x, y))) << x << "," << y;
            }
            if (e > 1.15 && (y < 5 || y > 19)) {
                EXPECT_TRUE(panelhost::is_black(needle.at(x, y))) << "nothing outside the hub: " << x << "," << y;
            }
        }
    EXPECT_NEAR(red(needle.at(asi::NEEDLE_PIVOT.x, asi::NEEDLE_PIVOT.y)), 0x68, 6);

    // Pointer, along its straight part: white core, shaded edge rows, dark
    // outline, nothing beyond.
    for (int x = 28; x <= 140; ++x) {
        SCOPED_TRACE("column " + std::to_string(x));
        for (int y = 8; y <= 16; ++y)
            EXPECT_EQ(needle.at(x, y) & panelhost::RGB_MASK, 0xFFFFFFu);
        for (int y : { 7, 17 }) {
            EXPECT_TRUE(grey(needle.at(x, y)));
            EXPECT_GE(red(needle.at(x, y)), 0xE4);
            EXPECT_LE(red(needle.at(x, y)), 0xF5);
        }
        for (int y : { 6, 18 }) {
            EXPECT_TRUE(grey(needle.at(x, y)));
            EXPECT_GE(red(needle.at(x, y)), 0x1B);
            EXPECT_LE(red(needle.at(x, y)), 0x2E);
        }
        for (int y : { 0, 5, 19, 24 })
            EXPECT_TRUE(panelhost::is_black(needle.at(x, y)));
    }
}

} // namespace
