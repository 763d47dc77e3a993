// The bitmaps inside the built lever and indicator modules: how they are
// stored (resource language, DIB header) through the Windows resource API,
// and what they show, decoded by the host library, against the instruments'
// geometry and colours.
#include "bitmap_resource.h"
#include "gear_support.h"
#include "panelhost.h"
#include "panelhost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

using panelhost::Image;
using support::LoadedModule;

namespace {

// Each bitmap with the module that carries it and the language it stands under.
struct Stored {
    const char *file;
    gauge::Bitmap bitmap;
    unsigned language;
};
// Face, up and down image of each module, in that order. The storage and surround tests walk this
// table, so a bitmap left out here goes unchecked by both; the id test keeps its own list.
const Stored BITMAPS[] = {
    { gear_lever::MODULE_FILE, gear_lever::FACE, gear_lever::BITMAP_LANGUAGE },
    { gear_lever::MODULE_FILE, gear_lever::UP, gear_lever::BITMAP_LANGUAGE },
    { gear_lever::MODULE_FILE, gear_lever::DOWN, gear_lever::BITMAP_LANGUAGE },
    { gear_pos::MODULE_FILE, gear_pos::FACE, gear_pos::BITMAP_LANGUAGE },
    { gear_pos::MODULE_FILE, gear_pos::UP, gear_pos::BITMAP_LANGUAGE },
    { gear_pos::MODULE_FILE, gear_pos::DOWN, gear_pos::BITMAP_LANGUAGE },
};

// Red lies in bits 16 to 23 of a 32-bit pixel. Whatever stands above it is masked off, so that a
// pixel can be compared with an RRGGBB constant or counted by colour.
uint32_t rgb(uint32_t pixel) { return pixel & panelhost::RGB_MASK; }
int red(uint32_t p) { return int(p >> 16 & 0xFF); }
int green(uint32_t p) { return int(p >> 8 & 0xFF); }
int blue(uint32_t p) { return int(p & 0xFF); }
// The largest channel serves as a pixel's tone: one limit on it bounds red, green and blue
// together.
int brightest(uint32_t p) { return std::max({ red(p), green(p), blue(p) }); }

std::string hex(uint32_t p)
{
    // Six digits and the terminator take seven bytes. Leading zeros are kept, so a dark tone still
    // reads as a full RRGGBB value in a failure message.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06X", unsigned(rgb(p)));
    return buf;
}

std::string at(int x, int y)
{
    // Two ints of eleven characters at the widest, with the brackets, comma and space, make 26
    // characters and a terminator, which fits.
    char buf[32];
    std::snprintf(buf, sizeof buf, "(%d, %d)", x, y);
    return buf;
}

Image picture(const char *file, UINT32 id)
{
    // The module object lives only for this call, so the returned picture must not depend on the
    // module staying loaded.
    LoadedModule module(file);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // an Image cannot do.
    EXPECT_NE(module.handle(), nullptr) << file;
    return panelhost::load_bitmap(module.handle(), id);
}

TEST(GearBitmaps, EachModuleHoldsItsThreeBitmapsOnly)
{
    // Sets compare equal only when neither side has an id the other lacks, so an extra bitmap
    // fails as surely as a missing one, whatever order they are found in.
    const std::pair<const char *, std::set<UINT32>> modules[] = {
        { gear_lever::MODULE_FILE, { gear_lever::FACE.id, gear_lever::UP.id, gear_lever::DOWN.id } },
        { gear_pos::MODULE_FILE, { gear_pos::FACE.id, gear_pos::UP.id, gear_pos::DOWN.id } },
    };
    for (const auto &m : modules) {
        LoadedModule module(m.first);
        ASSERT_NE(module.handle(), nullptr) << m.first;
        EXPECT_EQ(support::bitmap_ids(module.handle()), m.second) << m.first;
    }
    // The icons' images at consecutive ids, as the host counts them.
    EXPECT_EQ(gear_lever::DOWN.id, gear_lever::UP.id + 1);
    EXPECT_EQ(gear_pos::DOWN.id, gear_pos::UP.id + 1);
}

// One language, 0x1809; an uncompressed bottom-up 24-bit DIB of the stated size.
TEST(GearBitmaps, StoredAs24BitBottomUpUnder1809)
{
    for (const Stored &s : BITMAPS) {
        SCOPED_TRACE(s.file);
        LoadedModule module(s.file);
        ASSERT_NE(module.handle(), nullptr);
        // The shared constants are themselves held to fixed values here. Without these two lines,
        // a changed constant and a module built from it would still agree with each other in the
        // check below.
        EXPECT_EQ(s.language, 0x1809u);
        EXPECT_EQ(s.bitmap.bits, 24);
        support::expect_stored_bitmap(module.handle(), s.bitmap, LANGID(s.language));
    }
}

// Pure black is the transparent colour: it lies only around the instrument,
// as one surround that reaches the border.
TEST(GearBitmaps, BlackOnlyInTheSurround)
{
    for (const Stored &s : BITMAPS) {
        SCOPED_TRACE(std::string(s.file) + " " + s.bitmap.file);
        const Image image = picture(s.file, s.bitmap.id);
        // The corner checks below take their coordinates from the stated size, so a picture of
        // another size must end the test first.
        ASSERT_EQ(image.width, s.bitmap.width);
        ASSERT_EQ(image.height, s.bitmap.height);
        const std::vector<panelhost::Pixel> holes = panelhost::black_holes(image);
        // The streamed message is evaluated only when the expectation fails, that is when there is
        // at least one hole, so reading the first element is never done on an empty list.
        EXPECT_TRUE(holes.empty()) << holes.size() << " black pixels inside the picture, the first at "
                                   << at(holes[0].x, holes[0].y);
        for (int x : { 0, s.bitmap.width - 1 })
            for (int y : { 0, s.bitmap.height - 1 })
                EXPECT_TRUE(panelhost::is_black(image.at(x, y))) << "corner " << at(x, y);
    }
}

// ---------------------------------------------------------------- lever

using Box = gauge::Rect;
using namespace gear_lever;
const Box GATE_WITH_LEVER_DOWN = GATE_DOWN;
const int RUST_COLUMN = PATCH_CENTRE;
const uint32_t RUST = PATCH[0];
const uint32_t KNOB_MOST_COMMON = KNOB;
const Box CLICK_BOX = CLICK_AREA;

// Gate pixels have no channel above GATE_TONE_MAX, so no pixel can pass as both gate and knob.
// Dark outline and bright highlight both count as yellow as long as blue is zero.
bool yellow(uint32_t p) { return blue(p) == 0 && red(p) > GATE_TONE_MAX && green(p) > GATE_TONE_MAX; }

void expect_drawn_exactly(const Image &image, const Box &box)
{
    // All four edges are inclusive: right and bottom name the last drawn column and row, not the
    // one after.
    const panelhost::Bounds b = panelhost::drawn_bounds(image);
    EXPECT_EQ(b.left, box.left);
    EXPECT_EQ(b.top, box.top);
    EXPECT_EQ(b.right, box.right);
    EXPECT_EQ(b.bottom, box.bottom);
}

TEST(GearLeverBitmaps, FaceIsTheEmptyGateInNearBlackBlueGreys)
{
    const Image face = picture(gear_lever::MODULE_FILE, gear_lever::FACE.id);
    expect_drawn_exactly(face, GATE);
    // Counts how often each colour occurs well inside the gate, so that the interior is judged by
    // its commonest colour and a few odd pixels do not matter.
    std::map<uint32_t, int> interior;
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) {
            const uint32_t p = face.at(x, y);
            if (!GATE.holds(x, y))
                continue;
            EXPECT_FALSE(panelhost::is_black(p)) << at(x, y);
            EXPECT_LE(brightest(p), GATE_TONE_MAX) << at(x, y) << " " << hex(p);
            // Neutral grey passes as well, since blue may equal red; a tint towards red, green or
            // yellow does not.
            EXPECT_TRUE(red(p) == green(p) && blue(p) >= red(p)) << at(x, y) << " " << hex(p) << " is no blue-grey";
            // Four pixels are left out along each side to keep the rim's lighter tones out of the
            // count.
            if (x >= GATE.left + 4 && x <= GATE.right - 4 && y >= GATE.top + 4 && y <= GATE.bottom - 4)
                ++interior[rgb(p)];
        }
    // The interior is about 0F0F12 and the rim lighter.
    const auto common = std::max_element(interior.begin(), interior.end(),
                                         [](const auto &a, const auto &b) { return a.second < b.second; });
    const uint32_t about = GATE_INTERIOR;
    EXPECT_TRUE(std::abs(red(common->first) - red(about)) <= 3 && std::abs(green(common->first) - green(about)) <= 3 &&
                std::abs(blue(common->first) - blue(about)) <= 3)
        << hex(common->first);
    // Looks at the left rim only, from its second column on, and needs just one pixel there to be
    // brighter than the interior's commonest colour.
    int rim_max = 0;
    for (int y = GATE.top; y <= GATE.bottom; ++y)
        for (int x = GATE.left + 1; x < GATE.left + GATE_RIM; ++x)
            rim_max = std::max(rim_max, brightest(face.at(x, y)));
    EXPECT_GT(rim_max, brightest(common->first));
}

// The knob over the lower gate: only rows 18..24 of the gate and the patch
// on row 25 show above it; every knob pixel is pure yellow.
TEST(GearLeverBitmaps, LeverUpHasTheKnobInTheGate)
{
    const Image up = picture(gear_lever::MODULE_FILE, gear_lever::UP.id);
    const Image face = picture(gear_lever::MODULE_FILE, gear_lever::FACE.id);
    expect_drawn_exactly(up, GATE);
    EXPECT_EQ(rgb(up.at(RUST_COLUMN, KNOB_TOP_UP - 1)), RUST) << hex(up.at(RUST_COLUMN, KNOB_TOP_UP - 1));
    // Stops before the patch's row, which differs from the face on purpose. Whole pixels are
    // compared here, not only their colour bits.
    for (int y = GATE.top; y < KNOB_TOP_UP - 1; ++y)
        for (int x = GATE.left; x <= GATE.right; ++x)
            EXPECT_EQ(up.at(x, y), face.at(x, y)) << "the gate above the knob at " << at(x, y);

    std::map<uint32_t, int> upper_half;
    // Packed colours compare by red first, then green, then blue, so this ends as the pixel with
    // the most red, with ties settled by green.
    uint32_t highest = 0;
    for (int y = KNOB_TOP_UP; y <= GATE.bottom; ++y)
        for (int x = KNOB_LEFT; x <= KNOB_RIGHT; ++x) {
            const uint32_t p = up.at(x, y);
            // Gate shows only at the knob's rounded bottom corners.
            EXPECT_TRUE(yellow(p) || brightest(p) <= GATE_TONE_MAX) << at(x, y) << " " << hex(p);
            // Yellow is demanded everywhere but in the two bottom corners: a pixel is excused only
            // if it is both in the last rows and near a side.
            if (y < GATE.bottom - KNOB_CORNER || (x > KNOB_LEFT + KNOB_CORNER && x < KNOB_RIGHT - KNOB_CORNER)) {
                EXPECT_TRUE(yellow(p)) << "knob expected at " << at(x, y) << ", found " << hex(p);
            }
            // Only the upper half is counted, which keeps the shading along the lower edge from
            // deciding the commonest colour.
            if (y < KNOB_TOP_UP + KNOB_BODY_ROWS / 2)
                ++upper_half[rgb(p)];
            highest = std::max(highest, rgb(p));
        }
    const auto common = std::max_element(upper_half.begin(), upper_half.end(),
                                         [](const auto &a, const auto &b) { return a.second < b.second; });
    EXPECT_EQ(common->first, KNOB_MOST_COMMON) << hex(common->first);
    EXPECT_LE(red(highest), red(KNOB_HIGHLIGHT));
    EXPECT_LE(green(highest), green(KNOB_HIGHLIGHT));
    // Outline on its sides, shade along its lower edge.
    EXPECT_EQ(rgb(up.at(KNOB_LEFT, 40)), KNOB_OUTLINE) << hex(up.at(KNOB_LEFT, 40));
    EXPECT_EQ(rgb(up.at(KNOB_RIGHT, 40)), KNOB_OUTLINE) << hex(up.at(KNOB_RIGHT, 40));
    // Column 23 at the gate's last row is where the lower edge is sampled; its red must stay under
    // 0x70.
    EXPECT_LT(red(up.at(23, GATE.bottom)), 0x70) << hex(up.at(23, GATE.bottom));
}

// Twelve rows lower, reaching below the gate, with the lit upper slot above it.
TEST(GearLeverBitmaps, LeverDownHasTheKnobBelowTheGate)
{
    const Image down = picture(gear_lever::MODULE_FILE, gear_lever::DOWN.id);
    // The expected box is put together from two parts: the gate gives its left and top, the knob
    // its right and bottom.
    expect_drawn_exactly(down, { GATE_WITH_LEVER_DOWN.left, GATE_WITH_LEVER_DOWN.top, KNOB_RIGHT, KNOB_LAST_ROW_DOWN });
    // Bounds alone could be met by separate pixels on the left and top edges; this asks for a
    // drawn pixel in the very corner where they meet.
    EXPECT_FALSE(panelhost::is_black(down.at(GATE_WITH_LEVER_DOWN.left, GATE_WITH_LEVER_DOWN.top)));
    EXPECT_EQ(rgb(down.at(RUST_COLUMN, KNOB_TOP_DOWN - 1)), RUST) << hex(down.at(RUST_COLUMN, KNOB_TOP_DOWN - 1));

    for (int y = KNOB_TOP_DOWN; y <= KNOB_LAST_ROW_DOWN; ++y)
        for (int x = KNOB_LEFT; x <= KNOB_RIGHT; ++x) {
            const uint32_t p = down.at(x, y);
            // Rounded corners excuse a pixel from being yellow, but not from the blue check two
            // lines on: below the gate nothing blue-grey can show behind the knob, so blue must be
            // zero even there.
            const bool corner =
                y > KNOB_LAST_ROW_DOWN - KNOB_CORNER && (x < KNOB_LEFT + KNOB_CORNER || x > KNOB_RIGHT - KNOB_CORNER);
            EXPECT_TRUE(corner || yellow(p)) << "knob expected at " << at(x, y) << ", found " << hex(p);
            EXPECT_TRUE(blue(p) == 0 || y <= GATE.bottom) << "blue below the gate at " << at(x, y);
        }
    EXPECT_EQ(rgb(down.at(23, KNOB_LAST_ROW_DOWN)), KNOB_OUTLINE) << hex(down.at(23, KNOB_LAST_ROW_DOWN));

    // The uncovered slot: dark greys from about SLOT_TOP to SLOT_BOTTOM above
    // the gleam, and the pale gleam.
    for (int y = GATE_DOWN.top + GATE_RIM; y < GLEAM.top; ++y) {
        // One column stands for the whole slot. The limits are loosened by 0xB at the dark end and
        // by 3 at the bright end, as the tones are only approximate.
        const uint32_t p = down.at(20, y);
        EXPECT_TRUE(brightest(p) >= brightest(SLOT_TOP) - 0xB && brightest(p) <= brightest(SLOT_BOTTOM) + 3)
            << at(20, y) << " " << hex(p);
    }
    // The gleam's highest packed colour must match exactly; its other pixels may be duller.
    uint32_t gleam = 0;
    for (int y = GLEAM.top; y <= GLEAM.bottom; ++y)
        for (int x = GLEAM.left; x <= GLEAM.right; ++x)
            gleam = std::max(gleam, rgb(down.at(x, y)));
    EXPECT_EQ(gleam, GLEAM_COLOUR) << hex(gleam);
}

// The one click area holds the lever in both positions with room to spare.
TEST(GearLeverBitmaps, ClickAreaHoldsTheLeverEitherWay)
{
    for (UINT32 id : { gear_lever::FACE.id, gear_lever::UP.id, gear_lever::DOWN.id }) {
        // The empty face is measured too, so the margin holds for whichever of the three pictures
        // is on show.
        const panelhost::Bounds b = panelhost::drawn_bounds(picture(gear_lever::MODULE_FILE, id));
        EXPECT_GE(b.left - CLICK_BOX.left, CLICK_MARGIN) << id;
        EXPECT_GE(b.top - CLICK_BOX.top, CLICK_MARGIN) << id;
        EXPECT_GE(CLICK_BOX.right - b.right, CLICK_MARGIN) << id;
        EXPECT_GE(CLICK_BOX.bottom - b.bottom, CLICK_MARGIN) << id;
    }
}

// ---------------------------------------------------------------- indicator

using gear_pos::ARROWS;
using gear_pos::BAR;
using gear_pos::CENTRE;
using gear_pos::FACE_RADIUS;
using gear_pos::GREEN;
using gear_pos::RED;
using gear_pos::UNLIT;
// The gear_pos qualifiers are needed: inside its own initialiser the plain name LAMP_OUTLINE
// already means this set.
const std::set<uint32_t> LAMP_OUTLINE = { gear_pos::LAMP_OUTLINE, gear_pos::LAMP_OUTLINE_CORNER };
const int ARROW_SHAFT = gear_pos::SHAFT_WIDTH;
const int ARROW_HEAD = *std::max_element(std::begin(gear_pos::HEAD_WIDTHS), std::end(gear_pos::HEAD_WIDTHS));
// The last width is the arrow's bottom row, matched below with the last row that check_lamp
// returns.
const int ARROW_POINT = gear_pos::HEAD_WIDTHS[std::size(gear_pos::HEAD_WIDTHS) - 1];

bool in_lamp(int x, int y)
{
    // Tests the boxes, not the lamps' shapes, so face pixels beside an arrow's shaft count as
    // inside too.
    if (BAR.holds(x, y))
        return true;
    for (const Box &a : ARROWS)
        if (a.holds(x, y))
            return true;
    return false;
}

// Every pixel of a lamp's box is the face, the lamp's outline or its colour;
// returns the lamp's pixels (outline or colour) row by row as widths.
std::vector<int> check_lamp(const Image &image, const Box &box, uint32_t colour)
{
    std::vector<int> widths;
    int lit = 0;
    for (int y = box.top; y <= box.bottom; ++y) {
        // Minus one means no lamp pixel has been met in this row yet.
        int first = -1, last = -1;
        for (int x = box.left; x <= box.right; ++x) {
            const uint32_t p = rgb(image.at(x, y));
            const bool lamp = p == colour || LAMP_OUTLINE.count(p);
            if (p == colour)
                ++lit;
            if (!lamp)
                continue;
            if (first < 0)
                first = x;
            // Each lamp pixel must directly follow the one before it. With pixels at 26, 27 and
            // 29, the check at 29 finds last at 27 instead of 28 and fails.
            EXPECT_TRUE(last < 0 || last == x - 1) << "gap in the lamp's row " << y;
            last = x;
        }
        // A row without lamp pixels still adds a 0, so the list keeps one entry per row of the box
        // and an index can be read as a row.
        widths.push_back(first < 0 ? 0 : last - first + 1);
        if (first >= 0) {
            EXPECT_EQ(first - box.left, box.right - last) << "row " << y << " is not centred in its box";
        }
    }
    // The outline counts towards the widths, so a lamp drawn as outline alone would otherwise
    // pass.
    EXPECT_GT(lit, 0) << "no pixel of the lamp shows " << hex(colour);
    return widths;
}

// One picture with the colours its lamps must show; the three arrows share a colour, as they light
// together.
struct Lamps {
    UINT32 id;
    uint32_t bar, arrows;
};
const Lamps STATES[] = { { gear_pos::FACE.id, UNLIT, UNLIT },
                         { gear_pos::UP.id, RED, UNLIT },
                         { gear_pos::DOWN.id, UNLIT, GREEN } };

TEST(GearPosBitmaps, LampsStandInTheirBoxesInTheirColours)
{
    for (const Lamps &s : STATES) {
        SCOPED_TRACE("bitmap " + std::to_string(s.id));
        const Image image = picture(gear_pos::MODULE_FILE, s.id);
        ASSERT_EQ(image.width, gear_pos::WIDTH);
        const std::vector<int> bar = check_lamp(image, BAR, s.bar);
        // Every row of the bar must span its box from side to side, which makes it a plain
        // rectangle.
        EXPECT_EQ(bar, std::vector<int>(size_t(BAR.bottom - BAR.top + 1), BAR.right - BAR.left + 1));
        for (int x = BAR.left; x <= BAR.right; ++x)
            for (int y : { BAR.top, BAR.bottom })
                EXPECT_TRUE(LAMP_OUTLINE.count(rgb(image.at(x, y)))) << "bar outline at " << at(x, y);
        for (const Box &a : ARROWS) {
            SCOPED_TRACE("arrow from column " + std::to_string(a.left));
            const std::vector<int> w = check_lamp(image, a, s.arrows);
            // Rows run from top to bottom, so shaft first and point last means that the arrow
            // points down.
            EXPECT_EQ(w.front(), ARROW_SHAFT);
            EXPECT_EQ(w.back(), ARROW_POINT);
            EXPECT_EQ(*std::max_element(w.begin(), w.end()), ARROW_HEAD);
            EXPECT_EQ(std::count(w.begin(), w.end(), 0), 0) << "the arrow does not fill its box's rows";
        }
        // Lit colours only on their lamps.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (!in_lamp(x, y)) {
                    // The unlit tone is barred here as well, so the face's UNLIT pixels all lie in
                    // lamp boxes; the next test leans on that.
                    const uint32_t p = rgb(image.at(x, y));
                    EXPECT_TRUE(p != RED && p != GREEN && p != UNLIT) << "lamp colour at " << at(x, y);
                }
    }
}

// The images differ from the face in the lit lamp's pixels alone.
TEST(GearPosBitmaps, ImagesDifferFromTheFaceOnlyInTheLitLamps)
{
    const Image face = picture(gear_pos::MODULE_FILE, gear_pos::FACE.id);
    const Image up = picture(gear_pos::MODULE_FILE, gear_pos::UP.id);
    const Image down = picture(gear_pos::MODULE_FILE, gear_pos::DOWN.id);
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) {
            const uint32_t f = rgb(face.at(x, y));
            const uint32_t u = rgb(up.at(x, y)), d = rgb(down.at(x, y));
            // A pixel may change in one way only, from unlit to lit. Outlines and face must
            // therefore be identical in all three pictures.
            EXPECT_TRUE(u == f || (f == UNLIT && u == RED && BAR.holds(x, y))) << "up at " << at(x, y);
            EXPECT_TRUE(d == f || (f == UNLIT && d == GREEN && !BAR.holds(x, y))) << "down at " << at(x, y);
        }
}

// A light grey face inside a shaded rim, round about the centre.
TEST(GearPosBitmaps, RoundFaceInsideAShadedRim)
{
    const Image face = picture(gear_pos::MODULE_FILE, gear_pos::FACE.id);
    const panelhost::Bounds b = panelhost::drawn_bounds(face);
    // The midpoint of the first and last drawn column can fall on a half, hence the division by
    // 2.0.
    EXPECT_NEAR((b.left + b.right) / 2.0, CENTRE, 0.5);
    EXPECT_NEAR((b.top + b.bottom) / 2.0, CENTRE, 0.5);
    EXPECT_LE(b.left, 1);
    EXPECT_GE(b.right, gear_pos::WIDTH - 2);
    std::map<uint32_t, int> grey;
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) {
            const double r = std::hypot(x - CENTRE, y - CENTRE);
            const uint32_t p = face.at(x, y);
            // One pixel either side of the face's radius is judged by neither branch, as the edge
            // may blend face and rim.
            if (r < FACE_RADIUS - 1 && !in_lamp(x, y))
                ++grey[rgb(p)];
            if (r > FACE_RADIUS + 1 && r < FACE_RADIUS + 5) {
                EXPECT_TRUE(brightest(p) >= 0x4E && brightest(p) <= 0xC0) << "rim at " << at(x, y) << " " << hex(p);
            }
        }
    int mostly = 0, total = 0;
    for (const auto &g : grey) {
        total += g.second;
        if (g.first == gear_pos::FACE_TOP || g.first == gear_pos::FACE_BOTTOM)
            mostly += g.second;
    }
    // More than nine tenths, in whole numbers: of 1000 pixels at least 901 must have one of the
    // two tones. An empty count fails too, since 0 is not greater than 0.
    EXPECT_GT(mostly * 10, total * 9) << "the face is not mostly " << hex(gear_pos::FACE_TOP) << " and "
                                      << hex(gear_pos::FACE_BOTTOM);
}

} // namespace
