// The airspeed indicator's two bitmaps as the built module carries them: the
// stored format through the resource API, and the drawn picture, decoded by
// the host library, measured against what the dial must show a pilot.
#include "airspeed/airspeed_dial.h"
#include "bearings.h"
#include "bitmap_resource.h"
#include "panelhost.h"
#include "panelhost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using panelhost::Image;
using support::bearing_gap;
using support::bearing_of;

namespace {

using namespace airspeed;

// Measures the airspeed face and needle pixel by pixel against the dimensions and colours of the
// airspeed namespace. The suite loads the built module once and decodes both bitmaps into static
// images, which the tests share and only read, so they can run in any order. Small helpers
// classify a pixel by its channels and convert between pixel positions and the radius and bearing
// about the dial centre. The tests then scan regions of the picture or sample points along a
// bearing, and leave tolerances where anti-aliasing blends two colours.
int channel(gauge::Colour c) { return int(c & 0xFF); } // of a grey, or the blue of a colour

int red(uint32_t p) { return int(p >> 16 & 0xFF); }
int green(uint32_t p) { return int(p >> 8 & 0xFF); }
int blue(uint32_t p) { return int(p & 0xFF); }
// The lowest channel measures whiteness: it is high only when all three are, so a saturated red or
// green scores low however bright it looks.
int darkest(uint32_t p) { return std::min({ red(p), green(p), blue(p) }); }
int lightest(uint32_t p) { return std::max({ red(p), green(p), blue(p) }); }
bool grey(uint32_t p) { return red(p) == green(p) && green(p) == blue(p); }

// White print, or white anti-aliased half into the dial or the arc.
bool whitish(uint32_t p) { return darkest(p) >= 0x80; }
bool arc_green(uint32_t p) { return green(p) >= 0xC0 && red(p) <= 0x60 && blue(p) <= 0x40; }
// Strict enough to leave out blended edges: pure red mixed half with white has green and blue near
// 0x80, above the 0x60 allowed here.
bool mark_red(uint32_t p) { return red(p) >= 0xF0 && green(p) <= 0x60 && blue(p) <= 0x60; }

double dial_radius(double x, double y) { return std::hypot(x - DIAL_X, y - DIAL_Y); }
double dial_bearing(double x, double y) { return bearing_of(DIAL_X, DIAL_Y, x, y); }

// Pixel whose centre lies at bearing b, distance r from the dial centre.
uint32_t dial_pixel(const Image &face, double r, double b)
{
    // Bearings run clockwise from 12 o'clock while y grows downwards, so the sine moves right and
    // the cosine is subtracted to move up: bearing 90 lands r pixels right of the centre. Adding
    // 0.5 before floor rounds to the nearest pixel. The mask drops the alpha byte so that results
    // compare directly with plain RGB constants. Image::at has no range check, so r must stay
    // inside the picture.
    const double a = b * support::RADIANS_PER_DEGREE;
    return face.at(int(std::floor(DIAL_X + 0.5 + r * std::sin(a))), int(std::floor(DIAL_Y + 0.5 - r * std::cos(a)))) &
        panelhost::RGB_MASK;
}

// Bearing of a tick's axis: from the dial centre through its outer end.
double axis_bearing(const Tick &t) { return dial_bearing(t.outer.x, t.outer.y); }
double outer_radius(const Tick &t) { return dial_radius(t.outer.x, t.outer.y); }

// Where a tick's inner end may lie from the dial centre, and how long it may be.
constexpr double TICK_INNER_MIN = 119, TICK_INNER_MAX = 131;
constexpr double TICK_LENGTH_MIN = 29, TICK_LENGTH_MAX = 40;

// Octagonal bezel in continuous coordinates (pixel edges), clockwise.
const double BEZEL_OUTLINE[8][2] = {
    { double(BEZEL.left), double(BEZEL_SIDE_TOP) },
    { double(BEZEL_EDGE_LEFT), double(BEZEL.top) },
    { double(BEZEL_EDGE_RIGHT + 1), double(BEZEL.top) },
    { double(BEZEL.right + 1), double(BEZEL_SIDE_TOP) },
    { double(BEZEL.right + 1), double(BEZEL_SIDE_BOTTOM + 1) },
    { double(BEZEL_EDGE_RIGHT + 1), double(BEZEL.bottom + 1) },
    { double(BEZEL_EDGE_LEFT), double(BEZEL.bottom + 1) },
    { double(BEZEL.left), double(BEZEL_SIDE_BOTTOM + 1) },
};

// Distance of pixel (x, y)'s centre inside the bezel's outline (negative outside).
double inside_bezel(int x, int y)
{
    // The outline is in pixel edges, so a pixel's centre lies half a pixel beyond its index; this
    // is why the right and bottom sides of the outline carry + 1.
    const double px = x + 0.5, py = y + 0.5;
    double d = 1e9;
    for (int i = 0; i < 8; ++i) {
        const double *a = BEZEL_OUTLINE[i], *b = BEZEL_OUTLINE[(i + 1) % 8];
        const double ex = b[0] - a[0], ey = b[1] - a[1];
        // The cross product divided by the edge's length is the signed distance to that edge's
        // line. Going clockwise with y downwards makes it negative inside, hence the change of
        // sign: for the top edge it reduces to py - a[1], so the first bezel row scores 0.5. The
        // octagon is convex, so the smallest of the eight values is the distance inside, and one
        // negative value is enough to put the pixel outside.
        d = std::min(d, ((px - a[0]) * ey - (py - a[1]) * ex) / std::hypot(ex, ey) * -1.0);
    }
    return d;
}

class AirspeedArtwork : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Loaded once for the whole suite, since decoding gives the same images each time. A
        // failed load ends this function before the handle is used to decode a bitmap.
        module = LoadLibraryA(MODULE_FILE);
        ASSERT_NE(module, nullptr) << MODULE_FILE << " does not load";
        face = panelhost::load_bitmap(module, FACE.id);
        needle = panelhost::load_bitmap(module, NEEDLE.id);
    }
    static void TearDownTestSuite()
    {
        // The images own their pixels in vectors, so they do not depend on the module staying
        // loaded.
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
    // A Windows language id holds the sublanguage above bit 10 and the primary language below it:
    // 0x1809 is 6 << 10 | 9, English as used in Ireland.
    EXPECT_EQ(BITMAP_LANGUAGE, 0x1809u);
    // Comparing whole sets catches a missing bitmap as well as an extra one.
    EXPECT_EQ(support::bitmap_ids(module), (std::set<UINT32>{ FACE.id, NEEDLE.id })) << "other bitmaps than its own";
    for (const gauge::Bitmap &b : BITMAPS) {
        EXPECT_EQ(b.bits, 24);
        support::expect_stored_bitmap(module, b, LANGID(BITMAP_LANGUAGE));
    }
    EXPECT_EQ(face.width, FACE.width);
    EXPECT_EQ(face.height, FACE.height);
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
            // Pixels within one pixel of the outline are not judged, because the slanted sides cut
            // through them and they may be drawn or black. The exact bounds checked after the loop
            // settle where the outermost drawn pixels lie.
            const double d = inside_bezel(x, y);
            if (d < -1.0 && !panelhost::is_black(face.at(x, y)))
                ++outside_drawn;
            if (d > 1.0 && panelhost::is_black(face.at(x, y)))
                ++inside_black;
        }
    EXPECT_EQ(outside_drawn, 0) << "pixels drawn outside the octagonal bezel";
    EXPECT_EQ(inside_black, 0) << "transparent pixels inside the bezel";
    const panelhost::Bounds b = panelhost::drawn_bounds(face);
    EXPECT_EQ(b.left, BEZEL.left);
    EXPECT_EQ(b.right, BEZEL.right);
    EXPECT_EQ(b.top, BEZEL.top);
    EXPECT_EQ(b.bottom, BEZEL.bottom);
}

TEST_F(AirspeedArtwork, BezelIsShadedGreyLitFromTheUpperRightWithFourScrews)
{
    // The starting values lie outside the 0 to 255 range of a channel, so the first bezel pixel
    // replaces both. The comparisons are strict, so of several equally light or dark pixels the
    // first in scan order gives the position.
    int lightest_x = 0, lightest_y = 0, darkest_x = 0, darkest_y = 0, hi = -1, lo = 256;
    std::vector<int> tones;
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) {
            // Leaves only plain bezel: the margins of 1.5 pixels at the outline and 2 at the
            // dial's rim keep out blended pixels, which would upset the grey check and the
            // extremes.
            if (inside_bezel(x, y) < 1.5 || dial_radius(x, y) < DIAL_RADIUS + 2)
                continue;
            bool on_screw = false;
            for (const Screw &s : SCREWS)
                on_screw = on_screw || std::hypot(x - s.centre.x, y - s.centre.y) < SCREW_DIAMETER / 2 + 2;
            if (on_screw)
                continue;
            const uint32_t p = face.at(x, y);
            ASSERT_TRUE(grey(p)) << x << "," << y;
            EXPECT_GE(red(p), channel(BEZEL_LOWER_RIGHT)) << x << "," << y;
            EXPECT_LE(red(p), channel(BEZEL_UPPER_RIGHT)) << x << "," << y;
            tones.push_back(red(p));
            if (red(p) > hi)
                hi = red(p), lightest_x = x, lightest_y = y;
            if (red(p) < lo)
                lo = red(p), darkest_x = x, darkest_y = y;
        }
    EXPECT_GT(lightest_x, DIAL_X);
    EXPECT_LT(lightest_y, DIAL_Y) << "lightest at the upper right";
    EXPECT_GT(darkest_x, DIAL_X);
    EXPECT_GT(darkest_y, DIAL_Y) << "darkest at the lower right";
    // nth_element puts the median in the middle place without a full sort, the upper of the two
    // middle values for an even count. The tone may lie from 0x20 to 0x30.
    std::nth_element(tones.begin(), tones.begin() + tones.size() / 2, tones.end());
    EXPECT_NEAR(tones[tones.size() / 2], 0x28, 8) << "middle tone";

    const int screw_radius = int(SCREW_DIAMETER / 2);
    for (const Screw &s : SCREWS) {
        SCOPED_TRACE(::testing::Message() << s.centre.x << "," << s.centre.y);
        const int cx = s.centre.x, cy = s.centre.y;
        EXPECT_LE(lightest(face.at(cx, cy)), 0x20) << "no slot across the centre";
        // Counts the pixels of the screw's disc whose lowest channel is above 0x80. The dark
        // centre shows the slot and these show the lit head around it, so a plain dark or plain
        // light disc fails one of the two checks.
        int lit = 0;
        for (int y = cy - screw_radius; y <= cy + screw_radius; ++y)
            for (int x = cx - screw_radius; x <= cx + screw_radius; ++x)
                lit += std::hypot(x - cx, y - cy) <= screw_radius && darkest(face.at(x, y)) > 0x80;
        EXPECT_GT(lit, 10) << "no lit screw head";
    }
}

TEST_F(AirspeedArtwork, DialDiscIsNearBlackDarkeningDownwards)
{
    // Covers the whole disc, printed marks included: even the lowest channel of the green arc and
    // the red mark must not fall more than 2 below the dial's bottom tone. The last pixel of
    // radius is left out because the rim blends into the bezel.
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x)
            if (dial_radius(x, y) <= DIAL_RADIUS - 1) {
                ASSERT_GE(darkest(face.at(x, y)), channel(DIAL_BOTTOM) - 2) << x << "," << y;
            }
    // Plain dial, off every mark: near the top and near the bottom.
    const uint32_t top = face.at(int(DIAL_X), 42), bottom = face.at(int(DIAL_X), 365);
    // The tones are compared by their red channel alone, which speaks for the whole pixel only
    // once both are known to be grey.
    EXPECT_TRUE(grey(top) && grey(bottom));
    EXPECT_NEAR(red(top), channel(DIAL_TOP), 2);
    EXPECT_NEAR(red(bottom), channel(DIAL_BOTTOM), 2);
}

TEST_F(AirspeedArtwork, TicksStandAtTheirBearingsWithTheirOuterEnds)
{
    for (const Tick &t : TICKS) {
        SCOPED_TRACE(::testing::Message() << t.knots << " knots");
        // Bearing: centroid of the white pixels between the inner ends and the arc.
        double sx = 0, sy = 0, sw = 0, across = 0;
        // Scans a square of 40 pixels each way about the tick's outer end, clamped to the picture
        // because Image::at does not check its coordinates.
        for (int y = std::max(0, t.outer.y - 40); y <= std::min(face.height - 1, t.outer.y + 40); ++y)
            for (int x = std::max(0, t.outer.x - 40); x <= std::min(face.width - 1, t.outer.x + 40); ++x) {
                const double r = dial_radius(x, y);
                // Keeps to one tick: radius 132 lies beyond the furthest allowed inner end of 131,
                // so no numeral comes in, and the 4 degree limit shuts out its neighbours.
                if (r < 132 || r > 152 || bearing_gap(dial_bearing(x, y), t.bearing) > 4)
                    continue;
                const uint32_t p = face.at(x, y);
                if (whitish(p)) {
                    // Weighting each pixel by its whiteness lets blended edge pixels pull the
                    // centroid by their share, which places the axis more finely than whole pixels
                    // would.
                    sx += x * darkest(p);
                    sy += y * darkest(p);
                    sw += darkest(p);
                }
                // Width: white coverage over a 4-pixel ring clear of arc and
                // numerals; beside the red mark the tick blends into red.
                if (r >= 135 && r < 139) {
                    // Beside the red mark the red channel is high in both colours, so only blue
                    // tells white from red.
                    const bool reddish = red(p) - blue(p) > 0x10;
                    const int under = reddish ? channel(RED) : channel(DIAL_TOP);
                    // Turns a pixel into its share of white, from 0 at the colour underneath to 1
                    // at 0xFF; a pixel halfway between counts 0.5. The shares add up to the tick's
                    // area within the ring, so dividing by the ring's depth of 4 gives the width:
                    // an area of 20 would mean a width of 5.
                    across += std::clamp(((reddish ? blue(p) : darkest(p)) - under) / double(0xFF - under), 0.0, 1.0);
                }
            }
        ASSERT_GT(sw, 0) << "no tick";
        EXPECT_LE(bearing_gap(dial_bearing(sx / sw, sy / sw), t.bearing), 1.0);
        EXPECT_NEAR(across / 4.0, TICK_WIDTH, 0.6) << "tick width";
        EXPECT_EQ(dial_pixel(face, 140, axis_bearing(t)), WHITE) << "tick is not white";

        // Ends: walk the axis out and in from the middle of the tick.
        const double b = axis_bearing(t);
        // Radius 140 was just found to be white, so both walks start on the tick and go on in
        // quarter pixels until the print ends. The limits of 170 and 100 stop them if white runs
        // on. Each step reads the nearest whole pixel, hence the tolerance of about a pixel on the
        // ends.
        double outer = 140, inner = 140;
        while (outer < 170 && whitish(dial_pixel(face, outer + 0.25, b)))
            outer += 0.25;
        while (inner > 100 && whitish(dial_pixel(face, inner - 0.25, b)))
            inner -= 0.25;
        EXPECT_NEAR(outer, outer_radius(t), 1.0) << "outer end";
        // With the slack added, the inner end may read from 118 to 132 and the length from 27.5 to
        // 41.5.
        EXPECT_GE(inner, TICK_INNER_MIN - 1);
        EXPECT_LE(inner, TICK_INNER_MAX + 1);
        EXPECT_GE(outer - inner, TICK_LENGTH_MIN - 1.5);
        EXPECT_LE(outer - inner, TICK_LENGTH_MAX + 1.5);
    }
    // Nothing printed at 0 knots.
    for (double b = -6; b <= 6; b += 0.25)
        for (double r = 119; r <= 160; r += 0.5)
            ASSERT_FALSE(whitish(dial_pixel(face, r, b))) << "a mark at 0 knots, bearing " << b << " radius " << r;
}

// Measures from the drawn axis through the tick's outer end rather than from the nominal bearing.
// The arc test uses it to step over places where white print covers the green.
bool near_tick(double bearing, double margin)
{
    for (const Tick &t : TICKS)
        if (bearing_gap(bearing, axis_bearing(t)) < margin)
            return true;
    return false;
}

TEST_F(AirspeedArtwork, GreenArcRunsFromTwelveOClockToJustShortOfTheRedMark)
{
    const double middle = (ARC_INNER + ARC_OUTER) / 2;
    // Samples every half degree, starting and stopping a little inside the ends, where the arc's
    // edge is blended.
    for (double b = ARC_START + 0.75; b <= ARC_END - 0.5; b += 0.5) {
        if (near_tick(b, 1.8))
            continue;
        for (double r : { ARC_INNER + 1.5, middle, ARC_OUTER - 1.5 })
            ASSERT_TRUE(arc_green(dial_pixel(face, r, b))) << "no arc at bearing " << b << " radius " << r;
    }
    // Past the arc's end the ring still carries ticks and the red mark, so this looks for an
    // excess of green over red instead of a plain dial: white has equal channels and red has less
    // green, so neither trips it.
    for (double b = ARC_END + 0.8; b < 360; b += 0.5)
        for (double r : { ARC_INNER + 1, middle, ARC_OUTER - 1 })
            ASSERT_FALSE(green(dial_pixel(face, r, b)) > red(dial_pixel(face, r, b)) + 0x40)
                << "arc beyond its end at bearing " << b;
    // Square start at 12 o'clock: the band's edge is the dial centre's column.
    const int column = int(DIAL_X), row = int(DIAL_Y);
    // Walks up the band above the dial centre, two pixels clear of its inner and outer edges. The
    // column right of the centre must be green and the one left of it must not; the centre column
    // itself may be blended and is not judged.
    for (int y = row - int(ARC_OUTER) + 2; y <= row - int(ARC_INNER) - 2; ++y) {
        EXPECT_TRUE(arc_green(face.at(column + 1, y))) << "row " << y;
        EXPECT_FALSE(green(face.at(column - 1, y)) > 0x40) << "row " << y;
    }
    // Lit from the top, towards the lower left.
    const uint32_t top = dial_pixel(face, middle, 3), lower_left = dial_pixel(face, middle, 225);
    // The top is read at bearing 3 because bearing 0 is the arc's very edge.
    EXPECT_NEAR(red(top), red(ARC_TOP), 6);
    EXPECT_NEAR(green(top), green(ARC_TOP), 6);
    EXPECT_NEAR(blue(top), blue(ARC_TOP), 6);
    EXPECT_NEAR(red(lower_left), red(ARC_LOWER_LEFT), 4);
    EXPECT_NEAR(green(lower_left), green(ARC_LOWER_LEFT), 4);
    EXPECT_NEAR(blue(lower_left), blue(ARC_LOWER_LEFT), 4);
}

TEST_F(AirspeedArtwork, RedMarkLiesAgainstTheHundredSeventyTick)
{
    // The minima start high and the maxima at 0 so that the first red pixel sets them. Plain
    // minima and maxima work for bearings here because the mark lies near 300 degrees, well clear
    // of the jump from 360 to 0.
    double sx = 0, sy = 0, n = 0, r_min = 1e9, r_max = 0, b_min = 360, b_max = 0;
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) {
            // The whole face is searched, so a stray red pixel elsewhere would stretch the
            // extremes and fail the radius or bearing checks.
            if (!mark_red(face.at(x, y)))
                continue;
            const double r = dial_radius(x, y), b = dial_bearing(x, y);
            sx += x, sy += y, ++n;
            r_min = std::min(r_min, r), r_max = std::max(r_max, r);
            b_min = std::min(b_min, b), b_max = std::max(b_max, b);
        }
    // Also guards the centroid below against division by zero.
    ASSERT_GT(n, 150) << "no red mark";
    EXPECT_NEAR(dial_bearing(sx / n, sy / n), RED_BEARING, 0.5);
    EXPECT_NEAR(r_min, RED_INNER, 1.0);
    EXPECT_NEAR(r_max, RED_OUTER, 1.0);
    EXPECT_GE(b_min, 299.5);
    EXPECT_LE(b_max, 304.0);
    // Even the mark's furthest clockwise pixel must stop short of the tick's axis.
    EXPECT_LT(b_max, axis_bearing(tick(170))) << "on the 160 side of the 170 tick";
    EXPECT_EQ(dial_pixel(face, 139, RED_BEARING), RED);
}

TEST_F(AirspeedArtwork, NumeralsStandJustInsideTheirTicks)
{
    std::vector<Tick> numerals;
    for (const Tick &t : TICKS)
        if (t.label)
            numerals.push_back(t);
    ASSERT_EQ(numerals.size(), 7u) << "figures at 20, 40, 60, 80, 100, 150 and 200";
    // White blobs between the centre legends and the arc; those that reach
    // the arc are ticks.
    const int w = face.width, h = face.height;
    // One entry per pixel: -1 means not yet visited, 0 means it already belongs to a blob.
    std::vector<int> label(size_t(w) * size_t(h), -1);
    // From radius 55 the centre legends are left out, and below 140 the blobs are cut off before
    // the arc.
    auto candidate = [&](int x, int y) {
        const double r = dial_radius(x, y);
        return r >= 55 && r < 140 && whitish(face.at(x, y));
    };
    struct Box {
        int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, blobs = 0;
    };
    std::vector<Box> boxes(numerals.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (label[size_t(y) * size_t(w) + size_t(x)] >= 0 || !candidate(x, y))
                continue;
            // One blob, 8-connected.
            std::vector<std::pair<int, int>> todo{ { x, y } }, blob;
            // A pixel is marked when it is queued, not when it is taken out; otherwise several
            // neighbours could queue it and it would count more than once in the centroid.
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
                cx += bx, cy += by, reach = std::max(reach, dial_radius(bx, by));
            // Ticks run on through radius 139, so their blobs touch the outer limit of the search,
            // while a numeral ends well before it.
            if (reach >= 139)
                continue;
            cx /= double(blob.size()), cy /= double(blob.size());
            // It belongs to the numeral printed nearest it.
            size_t best = 0;
            double best_d = 1e9;
            for (size_t i = 0; i < numerals.size(); ++i) {
                const double b = numerals[i].bearing * support::RADIANS_PER_DEGREE;
                // The expected place of a numeral is 100 pixels from the dial centre along its
                // tick's bearing: at bearing 90, 100 pixels to the right. A blob 45 pixels or more
                // from every such place belongs to no numeral and fails the test.
                const double d = std::hypot(cx - (DIAL_X + 100 * std::sin(b)), cy - (DIAL_Y - 100 * std::cos(b)));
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
    for (size_t i = 0; i < numerals.size(); ++i) {
        SCOPED_TRACE(numerals[i].label);
        const Box &box = boxes[i];
        // The label 150 needs three blobs: figures that touch give fewer, a broken figure more.
        EXPECT_EQ(box.blobs, int(std::string(numerals[i].label).size())) << "one blob per figure";
        const int height = box.bottom - box.top + 1;
        EXPECT_GE(height, NUMERAL_HEIGHT - 1);
        EXPECT_LE(height, NUMERAL_HEIGHT + 5);
        // The box spans all figures of the numeral, so its middle is the middle of the printed
        // number. It may stand up to 5 degrees off the tick's bearing.
        const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
        const double r = dial_radius(cx, cy);
        EXPECT_GE(r, NUMERAL_RADIUS_MIN - 1);
        EXPECT_LE(r, NUMERAL_RADIUS_MAX + 2);
        EXPECT_LE(bearing_gap(dial_bearing(cx, cy), numerals[i].bearing), 5.0);
    }
}

TEST_F(AirspeedArtwork, TitleAndUnitFillTheirBoxesAboutTheCentreLine)
{
    struct Search {
        Legend legend;
        int search_top, search_bottom;
    };
    // The two row ranges do not overlap, so the ink of one legend cannot widen the box measured
    // for the other.
    const Search legends[] = { { TITLE, 160, 200 }, { UNIT, 205, 250 } };
    for (const Search &l : legends) {
        SCOPED_TRACE(l.legend.text);
        // The box starts inside out, so the first white pixel sets all four sides; if nothing is
        // printed, these values remain and the comparisons fail.
        panelhost::Bounds b{ 1 << 20, 1 << 20, -1, -1 };
        for (int y = l.search_top; y <= l.search_bottom; ++y)
            for (int x = 150; x <= 260; ++x)
                if (whitish(face.at(x, y))) {
                    b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
                }
        EXPECT_NEAR(b.left, l.legend.ink.left, 1);
        EXPECT_NEAR(b.right, l.legend.ink.right, 1);
        EXPECT_NEAR(b.top, l.legend.ink.top, 1);
        EXPECT_NEAR(b.bottom, l.legend.ink.bottom, 1);
    }
}

TEST_F(AirspeedArtwork, NeedleIsAHubAndAnOutlinedWhitePointerToColumn148)
{
    ASSERT_EQ(needle.width, NEEDLE.width);
    ASSERT_EQ(needle.height, NEEDLE.height);
    const int tip_column = NEEDLE_PIVOT.x + NEEDLE_LENGTH;
    EXPECT_EQ(tip_column, 148);
    const panelhost::Bounds b = panelhost::drawn_bounds(needle);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.right, tip_column);
    EXPECT_EQ(b.bottom, NEEDLE.height - 1);
    // The tip, in the pivot's row, NEEDLE_LENGTH pixels out.
    int tip = 0;
    // Each drawn pixel overwrites tip, so the last one in the pivot's row remains.
    for (int x = 0; x < needle.width; ++x)
        if (!panelhost::is_black(needle.at(x, NEEDLE_PIVOT.y)))
            tip = x;
    EXPECT_EQ(tip - NEEDLE_PIVOT.x, NEEDLE_LENGTH);

    // Hub: an opaque disc 23 wide and 25 tall about the pivot pixel's centre,
    // lit in its middle.
    const double hx = NEEDLE_PIVOT.x + 0.5, hy = NEEDLE_PIVOT.y + 0.5;
    for (int y = 0; y < needle.height; ++y)
        for (int x = 0; x < 2 * HUB_RX; ++x) {
            // Scaled by the two radii, the distance is 1 on the hub's rim in every direction.
            // Values from 0.85 to 1.15 are not judged because the rim is blended; across a hub 23
            // wide that is about 1.7 pixels either way.
            const double e = std::hypot((x + 0.5 - hx) / HUB_RX, (y + 0.5 - hy) / HUB_RY);
            if (e < 0.85) {
                EXPECT_FALSE(panelhost::is_black(needle.at(x, y))) << x << "," << y;
            }
            // The pointer leaves the hub through these rows, so they are exempt, with two more on
            // each side for its outline.
            if (e > 1.15 && (y < POINTER_TOP - 2 || y > POINTER_BOTTOM + 2)) {
                EXPECT_TRUE(panelhost::is_black(needle.at(x, y))) << "nothing outside the hub: " << x << "," << y;
            }
        }
    EXPECT_NEAR(red(needle.at(NEEDLE_PIVOT.x, NEEDLE_PIVOT.y)), red(HUB_CENTRE), 6);

    // Pointer, along its straight part: white core, shaded edge rows, dark
    // outline, nothing beyond.
    for (int x = 28; x <= 140; ++x) {
        SCOPED_TRACE("column " + std::to_string(x));
        for (int y = POINTER_TOP + 1; y <= POINTER_BOTTOM - 1; ++y)
            EXPECT_EQ(needle.at(x, y) & panelhost::RGB_MASK, POINTER_WHITE);
        // The upper limit of 0xF5 makes sure the edge rows are shaded, not pure white.
        for (int y : { POINTER_TOP, POINTER_BOTTOM }) {
            EXPECT_TRUE(grey(needle.at(x, y)));
            EXPECT_GE(red(needle.at(x, y)), red(POINTER_EDGE));
            EXPECT_LE(red(needle.at(x, y)), 0xF5);
        }
        for (int y : { POINTER_TOP - 1, POINTER_BOTTOM + 1 }) {
            EXPECT_TRUE(grey(needle.at(x, y)));
            EXPECT_GE(red(needle.at(x, y)), red(OUTLINE_BOTTOM));
            EXPECT_LE(red(needle.at(x, y)), red(OUTLINE_TOP));
        }
        // The rows next to the outline show that it is one pixel thick, and the first and last
        // rows that nothing is drawn at the picture's edges.
        for (int y : { 0, POINTER_TOP - 2, POINTER_BOTTOM + 2, NEEDLE.height - 1 })
            EXPECT_TRUE(panelhost::is_black(needle.at(x, y)));
    }
}

} // namespace
