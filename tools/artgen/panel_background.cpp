// Artwork of the example panel's background: a dark instrument panel, lit
// from above, with a screw in each corner, a shallow recess under each
// gauge's place and, where the gear lever stands, its legend. The panel's
// size and the gauges' places are read from the layout file it is drawn for,
// examples/panel.toml, so it is drawn anew at whatever size the designer
// gives the panel; a gauge's size, where the layout gives none, comes from
// its description (for a gauge not named below, found by its module's name
// under gauges/: the largest of its bitmaps, its face).
#define TOML_HEADER_ONLY 1
#include "artkit.h"

#include "airspeed/airspeed_dial.h"
#include "gear_lever/gear_lever_art.h"
#include "gear_pos/gear_pos_lamp.h"
#include "hyd_press/hyd_press_dial.h"

#include <toml++/toml.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace art;

const char LAYOUT[] = "examples/panel.toml";

constexpr Rgb PANEL_TOP = hex(0x3A3E44);
constexpr Rgb PANEL_BOTTOM = hex(0x25282C);
constexpr Rgb EDGE_LIGHT = hex(0x5A5F66);
constexpr Rgb EDGE_DARK = hex(0x15171A);
constexpr Rgb RECESS = hex(0x1C1E21);
constexpr Rgb LEGEND = hex(0xE4E4DC);

// A gauge's place on the panel, and whether its face is round.
struct Place {
    double x, y, width, height;
    bool round;
};

// What the background needs of each gauge a layout may name: its module's
// file, its size when the layout gives none, the shape of its face.
struct Known {
    const char *module_file;
    gauge::Bitmap face;
    bool round;
};
const Known KNOWN[] = {
    { airspeed::MODULE_FILE, airspeed::FACE, false },
    { gear_pos::MODULE_FILE, gear_pos::FACE, true },
    { gear_lever::MODULE_FILE, gear_lever::FACE, false },
    { hyd_press::MODULE_FILE, hyd_press::FACE, true },
};

struct Layout {
    double width = 0, height = 0;
    std::vector<Place> places;
    std::optional<Place> lever;
};

// The face of a gauge this file names no module of: the description under
// gauges/ that names the module, and the largest bitmap drawn into its
// folder; a square face has a round recess. None when no description names it.
std::optional<Known> described(const std::string &file_name)
{
    namespace fs = std::filesystem;
    const std::string name = file_name.substr(0, file_name.rfind(".gau"));
    std::error_code error;
    for (const fs::directory_entry &folder : fs::directory_iterator(project_root() + "/gauges", error)) {
        for (const fs::directory_entry &f : fs::directory_iterator(folder.path(), error)) {
            if (f.path().extension() != ".h")
                continue;
            std::ifstream in(f.path());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (text.find("_MODULE_NAME \"" + name + "\"") == std::string::npos)
                continue;
            const std::string prefix = "gauges/" + folder.path().filename().string() + "/";
            std::optional<Known> face;
            for (const Artwork &a : registry())
                if (a.path.rfind(prefix, 0) == 0 &&
                    (!face || a.width * a.height > face->face.width * face->face.height))
                    face = Known{ nullptr, { 0, "", a.width, a.height, 24 }, a.width == a.height };
            return face;
        }
    }
    return std::nullopt;
}

// What the layout says, or one line on what it lacks.
Layout read_layout()
{
    const std::string path = project_root() + "/" + LAYOUT;
    toml::table file;
    try {
        file = toml::parse_file(path);
    } catch (const toml::parse_error &e) {
        throw std::runtime_error(std::string(LAYOUT) + ":" + std::to_string(e.source().begin.line) + ": " +
                                 std::string(e.description()));
    }
    Layout l;
    l.width = file["panel"]["size"][0].value_or(0.0);
    l.height = file["panel"]["size"][1].value_or(0.0);
    const toml::array *gauges = file["gauge"].as_array();
    if (!(l.width >= 1 && l.height >= 1 && l.width <= 16384 && l.height <= 16384))
        throw std::runtime_error(std::string(LAYOUT) + ": no panel size = [width, height] from 1 to 16384 pixels");
    if (!gauges)
        throw std::runtime_error(std::string(LAYOUT) + ": no [[gauge]] tables");
    for (const toml::node &node : *gauges) {
        const toml::table *g = node.as_table();
        const std::string line = std::string(LAYOUT) + ":" + std::to_string(node.source().begin.line) + ": ";
        if (!g)
            throw std::runtime_error(line + "a gauge is a [[gauge]] table");
        const std::string module = (*g)["module"].value_or(std::string());
        const std::string file_name = module.substr(module.find_last_of('/') + 1);
        std::optional<Known> known;
        for (const Known &k : KNOWN)
            if (file_name == k.module_file)
                known = k;
        if (!known)
            known = described(file_name);
        const bool sized = (*g)["size"][0].is_number() && (*g)["size"][1].is_number();
        if (!known && !sized)
            throw std::runtime_error(line + "no description under gauges/ names the module '" + module +
                                     "', so its size is unknown: give the gauge a size = [width, height]");
        const Place p = { (*g)["position"][0].value_or(0.0), (*g)["position"][1].value_or(0.0),
                          (*g)["size"][0].value_or(known ? double(known->face.width) : 0.0),
                          (*g)["size"][1].value_or(known ? double(known->face.height) : 0.0), known && known->round };
        l.places.push_back(p);
        if (file_name == gear_lever::MODULE_FILE)
            l.lever = p;
    }
    return l;
}

constexpr double RECESS_MARGIN = 5.0;
constexpr double SCREW_DIAMETER = 11.0;
constexpr double SCREW_INSET = 12.0;

void recess(cairo_t *cr, const Place &p)
{
    const double m = RECESS_MARGIN;
    if (p.round) {
        cairo_arc(cr, p.x + p.width / 2, p.y + p.height / 2, std::max(p.width, p.height) / 2 + m, 0, 2 * M_PI);
    } else {
        const double r = 8.0, x0 = p.x - m, y0 = p.y - m, x1 = p.x + p.width + m, y1 = p.y + p.height + m;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x1 - r, y0 + r, r, -M_PI / 2, 0);
        cairo_arc(cr, x1 - r, y1 - r, r, 0, M_PI / 2);
        cairo_arc(cr, x0 + r, y1 - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    }
    // Sunk into the panel: dark inside, its lower rim catching the light.
    set_colour(cr, RECESS);
    cairo_fill_preserve(cr);
    cairo_pattern_t *rim = cairo_pattern_create_linear(0, p.y - m, 0, p.y + p.height + m);
    colour_stop(rim, 0.0, EDGE_DARK);
    colour_stop(rim, 1.0, EDGE_LIGHT);
    cairo_set_source(cr, rim);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);
}

Picture background()
{
    const Layout l = read_layout();
    const double width = l.width, height = l.height;
    return paint(int(width), int(height), [&](cairo_t *cr) {
        cairo_pattern_t *face = cairo_pattern_create_linear(0, 0, 0, height);
        colour_stop(face, 0.0, PANEL_TOP);
        colour_stop(face, 1.0, PANEL_BOTTOM);
        cairo_rectangle(cr, 0, 0, width, height);
        cairo_set_source(cr, face);
        cairo_fill(cr);
        cairo_pattern_destroy(face);

        // The panel's edge: lit along the top and left, in shade below.
        cairo_set_line_width(cr, 2.0);
        set_colour(cr, EDGE_LIGHT);
        cairo_move_to(cr, 1, height - 1);
        cairo_line_to(cr, 1, 1);
        cairo_line_to(cr, width - 1, 1);
        cairo_stroke(cr);
        set_colour(cr, EDGE_DARK);
        cairo_move_to(cr, width - 1, 1);
        cairo_line_to(cr, width - 1, height - 1);
        cairo_line_to(cr, 1, height - 1);
        cairo_stroke(cr);

        for (const Place &p : l.places)
            recess(cr, p);

        const double slots[] = { 20.0, 65.0, 110.0, 155.0 };
        const double corners[4][2] = { { SCREW_INSET, SCREW_INSET },
                                       { width - SCREW_INSET, SCREW_INSET },
                                       { SCREW_INSET, height - SCREW_INSET },
                                       { width - SCREW_INSET, height - SCREW_INSET } };
        for (int k = 0; k < 4; ++k)
            screw_head(cr, corners[k][0], corners[k][1], SCREW_DIAMETER, slots[k]);

        if (!l.lever)
            return;
        set_colour(cr, LEGEND);
        const Place &lever = *l.lever;
        const double cx = lever.x + lever.width / 2;
        const double below = lever.y + lever.height + RECESS_MARGIN;
        text_centred(cr, "GEAR", Font{ "DejaVu Sans", true }, 9.0, cx, below + 14.0);
        text_centred(cr, "UP", Font{ "DejaVu Sans", false }, 6.0, cx - 40.0, lever.y + 10.0);
        text_centred(cr, "DN", Font{ "DejaVu Sans", false }, 6.0, cx - 40.0, lever.y + lever.height - 10.0);
    });
}

const Register panel_background("examples/panel_background.bmp", [] { return bmp24(background()); });

} // namespace
