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

using support::LoadedModule;
using panelhost::Image;

namespace {

// Kept apart from the modules' own definitions, so the expected language does not move when theirs
// does.
const LANGID LANGUAGE_1809 = 0x1809;

// What a bitmap must be, stated by raw id and size; the colour tests further down use the same ids
// directly.
struct Stored {
    const char *file;
    UINT32 id;
    int width, height;
};
const int LEVER_W = 54, LEVER_H = 101;
const int POS_W = 60, POS_H = 61;
// For the lever 0x1500 is the empty face, 0x1200 lever up and 0x1201 lever down; for the indicator
// 0x1600 is the face, 0x1300 up and 0x1301 down.
const Stored BITMAPS[] = {
    { geartest::LEVER_FILE, 0x1500, LEVER_W, LEVER_H },
    { geartest::LEVER_FILE, 0x1200, LEVER_W, LEVER_H },
    { geartest::LEVER_FILE, 0x1201, LEVER_W, LEVER_H },
    { geartest::POS_FILE, 0x1600, POS_W, POS_H },
    { geartest::POS_FILE, 0x1300, POS_W, POS_H },
    { geartest::POS_FILE, 0x1301, POS_W, POS_H },
};

// Strips what lies above the 24 colour bits. Without it no pixel with a non-zero top byte could
// equal a constant such as 0x7E390B.
uint32_t rgb(uint32_t pixel) { return pixel & panelhost::RGB_MASK; }
int red(uint32_t p) { return int(p >> 16 & 0xFF); }
int green(uint32_t p) { return int(p >> 8 & 0xFF); }
int blue(uint32_t p) { return int(p & 0xFF); }
// For 0F0F12 this gives 0x12, the blue; for BDB600 it gives 0xBD, the red.
int brightest(uint32_t p) { return std::max({ red(p), green(p), blue(p) }); }

std::string hex(uint32_t p)
{
    // The %06X format pads with zeros, so 0x0F0F12 prints as 0F0F12 and fills seven of the eight
    // bytes with its terminator.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06X", unsigned(rgb(p)));
    return buf;
}

std::string at(int x, int y)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "(%d, %d)", x, y);
    return buf;
}

// Loads the module afresh on every call and lets go of the module object before the caller sees
// the picture. A failed load is reported but does not stop the test, since a function with a
// return value cannot use ASSERT.
Image picture(const char *file, UINT32 id)
{
    LoadedModule module(file);
    EXPECT_NE(module.handle(), nullptr) << file;
    return panelhost::load_bitmap(module.handle(), id);
}

// Called by EnumResourceNamesA once per bitmap, with the caller's set passed through the LONG_PTR.
// A numeric id arrives in the pointer's low 16 bits; a resource with a text name has a real
// pointer there and is left out of the set. Returning TRUE keeps the enumeration going.
BOOL CALLBACK add_name(HMODULE, LPCSTR, LPSTR name, LONG_PTR list)
{
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::set<UINT32> *>(list)->insert(UINT32(reinterpret_cast<uintptr_t>(name)));
    return TRUE;
}

TEST(GearBitmaps, EachModuleHoldsItsThreeBitmapsOnly)
{
    const std::pair<const char *, std::set<UINT32>> modules[] = {
        { geartest::LEVER_FILE, { 0x1200, 0x1201, 0x1500 } },
        { geartest::POS_FILE, { 0x1300, 0x1301, 0x1600 } },
    };
    for (const auto &m : modules) {
        LoadedModule module(m.first);
        ASSERT_NE(module.handle(), nullptr) << m.first;
        // The enumeration finishes before the call returns, so a pointer to this local set is
        // enough. If it finds nothing, the set stays empty and the comparison fails.
        std::set<UINT32> ids;
        EnumResourceNamesA(module.handle(), RT_BITMAP, add_name, reinterpret_cast<LONG_PTR>(&ids));
        EXPECT_EQ(ids, m.second) << m.first;
    }
}

// One language, 0x1809; an uncompressed bottom-up 24-bit DIB of the stated size.
TEST(GearBitmaps, StoredAs24BitBottomUpUnder1809)
{
    for (const Stored &s : BITMAPS) {
        SCOPED_TRACE(std::string(s.file) + " bitmap " + std::to_string(s.id));
        LoadedModule module(s.file);
        ASSERT_NE(module.handle(), nullptr);
        // The whole list is compared, so a second copy under another language fails even if the
        // wanted one is present.
        EXPECT_EQ(support::bitmap_languages(module.handle(), s.id), std::vector<LANGID>{ LANGUAGE_1809 });
        const support::RawBitmap raw = support::raw_bitmap(module.handle(), s.id, LANGUAGE_1809);
        support::expect_plain_bitmap(raw, s.width, s.height, 24);
        // A fatal failure inside a helper only leaves the helper. Without this check the test
        // would go on to read a header that has just been found unfit.
        if (::testing::Test::HasFatalFailure())
            return;
        const BITMAPINFOHEADER &info = raw.info();
        EXPECT_EQ(info.biClrUsed, 0u);
        // DIB rows are padded to a multiple of four bytes. The lever's 54 pixels take 162 bytes,
        // and (162 + 3) with the low two bits cleared is 164; the indicator's 60 take 180, already
        // a multiple.
        const DWORD row_bytes = (DWORD(s.width) * 3 + 3) & ~DWORD(3);
        // At least, not exactly: bytes after the last row are allowed. For the lever the pixels
        // alone come to 164 * 101 = 16564 bytes on top of the header.
        EXPECT_GE(raw.size, info.biSize + row_bytes * DWORD(s.height));
    }
}

// Pure black is the transparent colour: it lies only around the instrument,
// as one surround that reaches the border.
TEST(GearBitmaps, BlackOnlyInTheSurround)
{
    for (const Stored &s : BITMAPS) {
        SCOPED_TRACE(std::string(s.file) + " bitmap " + std::to_string(s.id));
        const Image image = picture(s.file, s.id);
        // Both sizes must hold before the corners are read at columns and rows worked out from the
        // table.
        ASSERT_EQ(image.width, s.width);
        ASSERT_EQ(image.height, s.height);
        const std::vector<panelhost::Pixel> holes = panelhost::black_holes(image);
        // The first hole is named only in the failure message, which is built only if the list has
        // an entry.
        EXPECT_TRUE(holes.empty()) << holes.size() << " black pixels inside the picture, the first at "
                                   << at(holes[0].x, holes[0].y);
        for (int x : { 0, s.width - 1 })
            for (int y : { 0, s.height - 1 })
                EXPECT_TRUE(panelhost::is_black(image.at(x, y))) << "corner " << at(x, y);
    }
}

// ---------------------------------------------------------------- lever

struct Box {
    int left, top, right, bottom;     // inclusive
    // All four edges belong to the box, so GATE spans 34 - 12 + 1 = 23 columns and 77 - 18 + 1 =
    // 60 rows.
    bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
const Box GATE = { 12, 18, 34, 77 };
// With the lever down the gate is drawn from one column further left and one row lower than in
// GATE.
const Box GATE_WITH_LEVER_DOWN = { 11, 19, 34, 77 };
const int KNOB_LEFT = 12, KNOB_RIGHT = 34;
const int KNOB_TOP_UP = 26, KNOB_TOP_DOWN = 38;
const int KNOB_LAST_ROW_DOWN = 90;    // its outline
// One column right of the knob's middle, which is (12 + 34) / 2 = 23.
const int RUST_COLUMN = 24;
const uint32_t RUST = 0x7E390B;
const uint32_t KNOB_MOST_COMMON = 0xBDB600;
const uint32_t KNOB_OUTLINE = 0x413F00;
const int GATE_TONE_MAX = 0x2A;
// The child area (2, 3, 48, 97) as columns and rows.
const Box CLICK_BOX = { 2, 3, 49, 99 };
// The tightest sides are met exactly with the lever down: 11 - 2 = 9 on the left and 99 - 90 = 9
// at the bottom. Moving the lever or the click area by one pixel there breaks the test.
const int CLICK_MARGIN = 9;

// Even the outline 413F00 passes: 0x41 and 0x3F are both above 0x2A and blue is zero. A gate tone
// such as 0F0F12 fails on each count.
bool yellow(uint32_t p) { return blue(p) == 0 && red(p) > GATE_TONE_MAX && green(p) > GATE_TONE_MAX; }

void expect_drawn_exactly(const Image &image, const Box &box)
{
    const panelhost::Bounds b = panelhost::drawn_bounds(image);
    EXPECT_EQ(b.left, box.left);
    EXPECT_EQ(b.top, box.top);
    EXPECT_EQ(b.right, box.right);
    EXPECT_EQ(b.bottom, box.bottom);
}

TEST(GearLeverBitmaps, FaceIsTheEmptyGateInNearBlackBlueGreys)
{
    const Image face = picture(geartest::LEVER_FILE, 0x1500);
    expect_drawn_exactly(face, GATE);
    // Colour to number of pixels, taken from columns 16..30 and rows 22..73, which is 15 * 52 =
    // 780 pixels clear of the rim.
    std::map<uint32_t, int> interior;
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) {
            const uint32_t p = face.at(x, y);
            if (!GATE.holds(x, y))
                continue;
            EXPECT_FALSE(panelhost::is_black(p)) << at(x, y);
            EXPECT_LE(brightest(p), GATE_TONE_MAX) << at(x, y) << " " << hex(p);
            EXPECT_TRUE(red(p) == green(p) && blue(p) >= red(p)) << at(x, y) << " " << hex(p) << " is no blue-grey";
            if (x >= GATE.left + 4 && x <= GATE.right - 4 && y >= GATE.top + 4 && y <= GATE.bottom - 4)
                ++interior[rgb(p)];
        }
    // The interior is about 0F0F12 and the rim lighter.
    const auto common = std::max_element(interior.begin(), interior.end(),
                                         [](const auto &a, const auto &b) { return a.second < b.second; });
    const uint32_t about = 0x0F0F12;
    // Each channel may be off by 3, so red and green may lie in 0x0C..0x12 and blue in 0x0F..0x15.
    EXPECT_TRUE(std::abs(red(common->first) - red(about)) <= 3 && std::abs(green(common->first) - green(about)) <= 3 &&
                std::abs(blue(common->first) - blue(about)) <= 3)
        << hex(common->first);
    // Samples columns 13 and 14 over the gate's full height; column 12, the outermost, is passed
    // over.
    int rim_max = 0;
    for (int y = GATE.top; y <= GATE.bottom; ++y)
        for (int x : { GATE.left + 1, GATE.left + 2 })
            rim_max = std::max(rim_max, brightest(face.at(x, y)));
    EXPECT_GT(rim_max, brightest(common->first));
}

// The knob over the lower gate: only rows 18..24 of the gate and the patch
// on row 25 show above it; every knob pixel is pure yellow.
TEST(GearLeverBitmaps, LeverUpHasTheKnobInTheGate)
{
    const Image up = picture(geartest::LEVER_FILE, 0x1200);
    const Image face = picture(geartest::LEVER_FILE, 0x1500);
    expect_drawn_exactly(up, GATE);
    EXPECT_EQ(rgb(up.at(RUST_COLUMN, KNOB_TOP_UP - 1)), RUST) << hex(up.at(RUST_COLUMN, KNOB_TOP_UP - 1));
    // These rows must match the face bit for bit, which shows that the knob picture was drawn over
    // the same gate.
    for (int y = GATE.top; y < KNOB_TOP_UP - 1; ++y)
        for (int x = GATE.left; x <= GATE.right; ++x)
            EXPECT_EQ(up.at(x, y), face.at(x, y)) << "the gate above the knob at " << at(x, y);

    std::map<uint32_t, int> upper_half;
    uint32_t highest = 0;
    for (int y = KNOB_TOP_UP; y <= GATE.bottom; ++y)
        for (int x = KNOB_LEFT; x <= KNOB_RIGHT; ++x) {
            const uint32_t p = up.at(x, y);
            // Gate shows only at the knob's rounded bottom corners.
            EXPECT_TRUE(yellow(p) || brightest(p) <= GATE_TONE_MAX) << at(x, y) << " " << hex(p);
            // Gate may show only in rows 71..77 at columns 12..18 and 28..34; at any other place
            // in the knob's box a pixel that is not yellow fails.
            if (y < GATE.bottom - 6 || (x > KNOB_LEFT + 6 && x < KNOB_RIGHT - 6)) {
                EXPECT_TRUE(yellow(p)) << "knob expected at " << at(x, y) << ", found " << hex(p);
            }
            // Rows 26..51, the upper 26 of the 52 knob rows that lie within the gate.
            if (y < KNOB_TOP_UP + 26)
                ++upper_half[rgb(p)];
            // The comparison is on the packed value, where red weighs most: C00000 would beat
            // BFFF00. The green limit below is therefore applied to the pixel with the most red.
            highest = std::max(highest, rgb(p));
        }
    const auto common = std::max_element(upper_half.begin(), upper_half.end(),
                                         [](const auto &a, const auto &b) { return a.second < b.second; });
    EXPECT_EQ(common->first, KNOB_MOST_COMMON) << hex(common->first);
    EXPECT_LE(red(highest), 0xE0);
    EXPECT_LE(green(highest), 0xD9);
    // Outline on its sides, shade along its lower edge.
    EXPECT_EQ(rgb(up.at(KNOB_LEFT, 40)), KNOB_OUTLINE) << hex(up.at(KNOB_LEFT, 40));
    EXPECT_EQ(rgb(up.at(KNOB_RIGHT, 40)), KNOB_OUTLINE) << hex(up.at(KNOB_RIGHT, 40));
    // Well under the 0xBD of the knob's commonest colour, so the middle of the lower edge must be
    // visibly darker than the body.
    EXPECT_LT(red(up.at(23, GATE.bottom)), 0x70) << hex(up.at(23, GATE.bottom));
}

// Twelve rows lower, reaching below the gate, with the lit upper slot above it.
TEST(GearLeverBitmaps, LeverDownHasTheKnobBelowTheGate)
{
    const Image down = picture(geartest::LEVER_FILE, 0x1201);
    // Gate and knob together: columns 11..34 and rows 19..90.
    expect_drawn_exactly(down, { GATE_WITH_LEVER_DOWN.left, GATE_WITH_LEVER_DOWN.top, KNOB_RIGHT,
                                 KNOB_LAST_ROW_DOWN });
    // Asks for a drawn pixel at (11, 19) itself, which the bounds do not promise, as different
    // pixels may set the left and top edges.
    EXPECT_FALSE(panelhost::is_black(down.at(GATE_WITH_LEVER_DOWN.left, GATE_WITH_LEVER_DOWN.top)));
    EXPECT_EQ(rgb(down.at(RUST_COLUMN, KNOB_TOP_DOWN - 1)), RUST) << hex(down.at(RUST_COLUMN, KNOB_TOP_DOWN - 1));

    for (int y = KNOB_TOP_DOWN; y <= KNOB_LAST_ROW_DOWN; ++y)
        for (int x = KNOB_LEFT; x <= KNOB_RIGHT; ++x) {
            const uint32_t p = down.at(x, y);
            // Two squares of six by six: rows 85..90 at columns 12..17 and 29..34.
            const bool corner = y > KNOB_LAST_ROW_DOWN - 6 && (x < KNOB_LEFT + 6 || x > KNOB_RIGHT - 6);
            EXPECT_TRUE(corner || yellow(p)) << "knob expected at " << at(x, y) << ", found " << hex(p);
            // From row 78 on there is no gate behind the knob, so a corner pixel can only be knob
            // or surround, and neither has any blue.
            EXPECT_TRUE(blue(p) == 0 || y <= GATE.bottom) << "blue below the gate at " << at(x, y);
        }
    EXPECT_EQ(rgb(down.at(23, KNOB_LAST_ROW_DOWN)), KNOB_OUTLINE) << hex(down.at(23, KNOB_LAST_ROW_DOWN));

    // The uncovered slot: dark greys from about 212129 to 52525A, and a pale
    // gleam at columns 30..32 of rows 36 and 37.
    for (int y = 22; y < 36; ++y) {
        const uint32_t p = down.at(20, y);
        // The limits come from the brightest channels of the two tones: 0x29 less 0xB is 0x1E, and
        // 0x5A plus 3 is 0x5D.
        EXPECT_TRUE(brightest(p) >= 0x1E && brightest(p) <= 0x5D) << at(20, y) << " " << hex(p);
    }
    // Holds the highest packed colour of the six gleam pixels; one of them must be exactly B5BDB2
    // and none may rank above it.
    uint32_t gleam = 0;
    for (int y = 36; y <= 37; ++y)
        for (int x = 30; x <= 32; ++x)
            gleam = std::max(gleam, rgb(down.at(x, y)));
    EXPECT_EQ(gleam, 0xB5BDB2u) << hex(gleam);
}

// The one click area holds the lever in both positions with room to spare.
TEST(GearLeverBitmaps, ClickAreaHoldsTheLeverEitherWay)
{
    for (UINT32 id : { 0x1500, 0x1200, 0x1201 }) {
        // Each picture is measured on its own, the empty face included: there the left margin is
        // 12 - 2 = 10, one more than with the lever down.
        const panelhost::Bounds b = panelhost::drawn_bounds(picture(geartest::LEVER_FILE, id));
        EXPECT_GE(b.left - CLICK_BOX.left, CLICK_MARGIN) << id;
        EXPECT_GE(b.top - CLICK_BOX.top, CLICK_MARGIN) << id;
        EXPECT_GE(CLICK_BOX.right - b.right, CLICK_MARGIN) << id;
        EXPECT_GE(CLICK_BOX.bottom - b.bottom, CLICK_MARGIN) << id;
    }
}

// ---------------------------------------------------------------- indicator

const uint32_t UNLIT = 0x232323, RED = 0xE91818, GREEN = 0x18FF00;
// The outline has two tones and either one is accepted wherever the outline is tested.
const std::set<uint32_t> LAMP_OUTLINE = { 0x2C2C2C, 0x343434 };
const Box BAR = { 23, 11, 37, 16 };
// All three boxes are nine columns wide and start at row 21, but the middle one ends at row 34 and
// so has 14 rows against 18.
const Box ARROWS[] = { { 12, 21, 20, 38 }, { 26, 21, 34, 34 }, { 40, 21, 48, 38 } };
const int ARROW_SHAFT = 7, ARROW_HEAD = 9, ARROW_POINT = 3;
// The middle of 60 columns numbered 0..59.
const double CENTRE = 29.5;
const double FACE_RADIUS = 23.0;

bool in_lamp(int x, int y)
{
    // Goes by boxes, so the face pixels in the corners around an arrow's head are also treated as
    // lamp.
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
    // One width per row of the box, top row first, with 0 for a row that has no lamp pixel.
    std::vector<int> widths;
    int lit = 0;
    for (int y = box.top; y <= box.bottom; ++y) {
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
            // Lamp pixels in a row must form one unbroken run; otherwise the width taken from
            // first and last would count face pixels too.
            EXPECT_TRUE(last < 0 || last == x - 1) << "gap in the lamp's row " << y;
            last = x;
        }
        widths.push_back(first < 0 ? 0 : last - first + 1);
        if (first >= 0) {
            // Centred means equal space on both sides. A shaft at columns 13..19 in the box 12..20
            // leaves 1 and 1 and gives a width of 7.
            EXPECT_EQ(first - box.left, box.right - last) << "row " << y << " is not centred in its box";
        }
    }
    // Without this a lamp showing a wrong colour could pass on its outline alone.
    EXPECT_GT(lit, 0) << "no pixel of the lamp shows " << hex(colour);
    return widths;
}

struct Lamps {
    UINT32 id;
    uint32_t bar, arrows;
};
// With the gear up only the bar is lit, with it down only the arrows; the face shows both unlit.
const Lamps STATES[] = { { 0x1600, UNLIT, UNLIT }, { 0x1300, RED, UNLIT }, { 0x1301, UNLIT, GREEN } };

TEST(GearPosBitmaps, LampsStandInTheirBoxesInTheirColours)
{
    for (const Lamps &s : STATES) {
        // The id appears in decimal in a failure message: 0x1600 reads as 5632.
        SCOPED_TRACE("bitmap " + std::to_string(s.id));
        const Image image = picture(geartest::POS_FILE, s.id);
        ASSERT_EQ(image.width, POS_W);
        const std::vector<int> bar = check_lamp(image, BAR, s.bar);
        // Rows 11..16 and columns 23..37 make six widths of 15 each.
        EXPECT_EQ(bar, std::vector<int>(size_t(BAR.bottom - BAR.top + 1), BAR.right - BAR.left + 1));
        for (int x = BAR.left; x <= BAR.right; ++x)
            for (int y : { BAR.top, BAR.bottom })
                EXPECT_TRUE(LAMP_OUTLINE.count(rgb(image.at(x, y)))) << "bar outline at " << at(x, y);
        // The same three widths are asked of every arrow: 7 at the top row, 3 at the last and 9 at
        // the widest, which is the full width of the box.
        for (const Box &a : ARROWS) {
            SCOPED_TRACE("arrow from column " + std::to_string(a.left));
            const std::vector<int> w = check_lamp(image, a, s.arrows);
            EXPECT_EQ(w.front(), ARROW_SHAFT);
            EXPECT_EQ(w.back(), ARROW_POINT);
            EXPECT_EQ(*std::max_element(w.begin(), w.end()), ARROW_HEAD);
            EXPECT_EQ(std::count(w.begin(), w.end(), 0), 0) << "the arrow does not fill its box's rows";
        }
        // Lit colours only on their lamps.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (!in_lamp(x, y)) {
                    const uint32_t p = rgb(image.at(x, y));
                    // The outline tones are not barred outside the boxes, only the three lamp
                    // colours.
                    EXPECT_TRUE(p != RED && p != GREEN && p != UNLIT) << "lamp colour at " << at(x, y);
                }
    }
}

// The images differ from the face in the lit lamp's pixels alone.
TEST(GearPosBitmaps, ImagesDifferFromTheFaceOnlyInTheLitLamps)
{
    const Image face = picture(geartest::POS_FILE, 0x1600);
    const Image up = picture(geartest::POS_FILE, 0x1300);
    const Image down = picture(geartest::POS_FILE, 0x1301);
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) {
            const uint32_t f = rgb(face.at(x, y));
            const uint32_t u = rgb(up.at(x, y)), d = rgb(down.at(x, y));
            EXPECT_TRUE(u == f || (f == UNLIT && u == RED && BAR.holds(x, y))) << "up at " << at(x, y);
            // Outside the bar is enough to mean an arrow here, since the test above finds no unlit
            // colour on the face away from the lamp boxes.
            EXPECT_TRUE(d == f || (f == UNLIT && d == GREEN && !BAR.holds(x, y))) << "down at " << at(x, y);
        }
}

// A light grey face inside a shaded rim, round about the centre.
TEST(GearPosBitmaps, RoundFaceInsideAShadedRim)
{
    const Image face = picture(geartest::POS_FILE, 0x1600);
    const panelhost::Bounds b = panelhost::drawn_bounds(face);
    // Drawn columns 0..59 would give 29.5 exactly, and 1..59 would give 30, just within the
    // tolerance.
    EXPECT_NEAR((b.left + b.right) / 2.0, CENTRE, 0.5);
    EXPECT_NEAR((b.top + b.bottom) / 2.0, CENTRE, 0.5);
    EXPECT_LE(b.left, 1);
    EXPECT_GE(b.right, POS_W - 2);
    std::map<uint32_t, int> grey;
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) {
            const double r = std::hypot(x - CENTRE, y - CENTRE);
            const uint32_t p = face.at(x, y);
            // Counts face colours at less than 22 pixels from the centre; the rim is judged
            // between 24 and 28, and the ring from 22 to 24 is left alone.
            if (r < FACE_RADIUS - 1 && !in_lamp(x, y))
                ++grey[rgb(p)];
            if (r > FACE_RADIUS + 1 && r < FACE_RADIUS + 5) {
                EXPECT_TRUE(brightest(p) >= 0x4E && brightest(p) <= 0xC0) << "rim at " << at(x, y) << " " << hex(p);
            }
        }
    int mostly = 0, total = 0;
    for (const auto &g : grey) {
        total += g.second;
        // The two tones differ by one step of red, so both are counted as the same plain face.
        if (g.first == 0x807F87 || g.first == 0x7F7F87)
            mostly += g.second;
    }
    // Written as a product to stay in whole numbers; exactly nine tenths is not enough, and
    // neither is a face with no counted pixels.
    EXPECT_GT(mostly * 10, total * 9) << "the face is not mostly 807F87 and 7F7F87";
}

} // namespace
