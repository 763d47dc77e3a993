// Panel layout files: a panel described in TOML (its size, its background,
// where each gauge stands and at what size, the variables' starting values),
// read with toml++ and checked before anything is drawn. Every fault is one
// line naming the file and the line it stands on.
#include "designer.h"

#define TOML_HEADER_ONLY 1
#include <toml.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace panelhost {

namespace {

constexpr uint32_t DEFAULT_PANEL_COLOUR = 0xFF2A2D31;
constexpr int64_t PANEL_SIDE_MAX = 8192;
constexpr size_t BMP_FILE_HEADER = 14;

class Reader {
public:
    explicit Reader(const std::string &file) : file_(file) {}

    [[noreturn]] void fail(int line, const std::string &what) const
    {
        throw LayoutError(file_ + ":" + std::to_string(line) + ": " + what);
    }
    static int line_of(const toml::node &n) { return int(n.source().begin.line); }

    // Every key of t is one of known.
    void only(const toml::table &t, std::initializer_list<const char *> known, const std::string &where) const
    {
        for (auto &&[key, value] : t) {
            (void)value;
            if (std::none_of(known.begin(), known.end(), [&](const char *k) { return key.str() == k; }))
                fail(int(key.source().begin.line), "unknown key '" + std::string(key.str()) + "' in " + where);
        }
    }

    // A pair of integers, [a, b].
    std::pair<int64_t, int64_t> pair(const toml::node &n, const std::string &what) const
    {
        const toml::array *a = n.as_array();
        if (!a || a->size() != 2 || !(*a)[0].is_integer() || !(*a)[1].is_integer())
            fail(line_of(n), what + " must be two whole numbers, [" +
                                 (what == "position" ? std::string("x, y") : std::string("width, height")) + "]");
        return { *(*a)[0].value<int64_t>(), *(*a)[1].value<int64_t>() };
    }

    std::string text(const toml::node &n, const std::string &what) const
    {
        if (!n.is_string())
            fail(line_of(n), what + " must be a string");
        return *n.value<std::string>();
    }

private:
    std::string file_;
};

// A path in the layout file, taken from the layout file's folder.
std::string beside(const std::string &layout, const std::string &path)
{
    const bool absolute = (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
                          (path.size() > 1 && path[1] == ':');
    const size_t slash = layout.find_last_of("/\\");
    if (absolute || slash == std::string::npos)
        return path;
    return layout.substr(0, slash + 1) + path;
}

bool parse_colour(const std::string &s, uint32_t &colour)
{
    auto hex_digit = [](char c) { return isxdigit(static_cast<unsigned char>(c)) != 0; };
    if (s.size() != 7 || s[0] != '#' || !std::all_of(s.begin() + 1, s.end(), hex_digit))
        return false;
    colour = 0xFF000000u | uint32_t(std::stoul(s.substr(1), nullptr, 16));
    return true;
}

} // namespace

PanelLayout read_panel_layout(const std::string &path)
{
    PanelLayout layout;
    layout.file = path;
    layout.colour = DEFAULT_PANEL_COLOUR;
    const Reader r(path);
    std::string source;
    if (!read_file(path, source))
        throw LayoutError(path + ": cannot read the layout file");
    toml::table doc;
    try {
        doc = toml::parse(source, path);
    } catch (const toml::parse_error &e) {
        r.fail(int(e.source().begin.line), std::string(e.description()));
    }
    r.only(doc, { "panel", "variables", "gauge" }, "the layout");

    const toml::table *panel = doc["panel"].as_table();
    if (!panel)
        r.fail(1, "the layout has no [panel] table with the panel's size");
    r.only(*panel, { "size", "background" }, "[panel]");
    const toml::node *size = panel->get("size");
    if (!size)
        r.fail(Reader::line_of(*panel), "[panel] has no size = [width, height]");
    const auto [w, h] = r.pair(*size, "size");
    if (w < 1 || h < 1 || w > PANEL_SIDE_MAX || h > PANEL_SIDE_MAX)
        r.fail(Reader::line_of(*size), "the panel's size " + std::to_string(w) + "x" + std::to_string(h) +
                                           ": each side must be from 1 to " + std::to_string(PANEL_SIDE_MAX));
    layout.size = { int32_t(w), int32_t(h) };
    if (const toml::node *bg = panel->get("background")) {
        const std::string b = r.text(*bg, "background");
        layout.background_line = Reader::line_of(*bg);
        if (b.empty() || b[0] == '#') {
            if (!parse_colour(b, layout.colour))
                r.fail(layout.background_line, "background '" + b + "' is neither a colour \"#RRGGBB\" nor a BMP file");
        } else {
            layout.background = beside(path, b);
        }
    }

    if (const toml::node *vars = doc.get("variables")) {
        const toml::table *t = vars->as_table();
        if (!t)
            r.fail(Reader::line_of(*vars), "variables must be a table: [variables] then NAME = VALUE lines");
        for (auto &&[key, value] : *t) {
            const int line = int(key.source().begin.line);
            const std::string k(key.str());
            const MODULE_VAR_TOKEN token = Simulator::token_of(k);
            if (!token)
                r.fail(line, "unknown variable '" + k + "'; the simulator knows " + Simulator::known_variables());
            if (!value.is_number())
                r.fail(line, "variable " + k + " must be a number");
            layout.variables.push_back({ token, *value.value<double>() });
        }
    }

    if (const toml::node *gauges = doc.get("gauge")) {
        const toml::array *list = gauges->as_array();
        if (!list || !list->is_array_of_tables())
            r.fail(Reader::line_of(*gauges), "gauges are [[gauge]] tables");
        for (const toml::node &n : *list) {
            const toml::table &t = *n.as_table();
            LayoutGauge g;
            g.line = Reader::line_of(t);
            r.only(t, { "module", "position", "size" }, "[[gauge]]");
            const toml::node *module = t.get("module");
            const toml::node *position = t.get("position");
            if (!module)
                r.fail(g.line, "the gauge has no module = \"FILE.gau\"");
            if (!position)
                r.fail(g.line, "the gauge has no position = [x, y]");
            g.module = r.text(*module, "module");
            g.path = beside(path, g.module);
            g.module_line = Reader::line_of(*module);
            g.position_line = Reader::line_of(*position);
            const auto [x, y] = r.pair(*position, "position");
            if (std::abs(x) > PANEL_SIDE_MAX || std::abs(y) > PANEL_SIDE_MAX)
                r.fail(g.position_line, "the gauge at " + std::to_string(x) + ", " + std::to_string(y) +
                                            " lies outside the panel " + std::to_string(w) + "x" + std::to_string(h));
            g.position = { int32_t(x), int32_t(y) };
            if (const toml::node *s = t.get("size")) {
                g.size_line = Reader::line_of(*s);
                const auto [gw, gh] = r.pair(*s, "size");
                if (gw < 1 || gh < 1 || gw > PANEL_SIDE_MAX || gh > PANEL_SIDE_MAX)
                    r.fail(g.size_line, "the gauge's size " + std::to_string(gw) + "x" + std::to_string(gh) +
                                            ": each side must be at least 1 and at most the bitmap's times " +
                                            std::to_string(GAUGE_SCALE_MAX));
                g.size = { int32_t(gw), int32_t(gh) };
            }
            layout.gauges.push_back(g);
        }
    }
    return layout;
}

namespace {

int scaled(int v, double scale) { return int(std::lround(v * scale)); }

Image read_background(const PanelLayout &layout)
{
    const Reader r(layout.file);
    std::string bytes;
    if (!read_file(layout.background, bytes))
        r.fail(layout.background_line, layout.background + ": cannot read the background");
    if (bytes.size() < BMP_FILE_HEADER || bytes[0] != 'B' || bytes[1] != 'M')
        r.fail(layout.background_line, layout.background + ": the background is not a BMP file");
    try {
        return decode_dib(reinterpret_cast<const uint8_t *>(bytes.data()) + BMP_FILE_HEADER,
                          bytes.size() - BMP_FILE_HEADER);
    } catch (const Error &e) {
        r.fail(layout.background_line, layout.background + ": " + e.what());
    }
}

} // namespace

LayoutPanel open_layout(const PanelLayout &layout, Simulator &sim, double scale, FILE *warnings,
                        const std::function<std::string(const std::string &)> &load_from)
{
    const Reader r(layout.file);
    const Size panel = { std::max(1, scaled(layout.size.width, scale)), std::max(1, scaled(layout.size.height, scale)) };
    LayoutPanel out;
    if (layout.background.empty()) {
        out.background = Image(panel.width, panel.height, layout.colour);
    } else {
        const Image own = read_background(layout);
        out.background = own.width == panel.width && own.height == panel.height
                             ? own
                             : resample(own, panel.width, panel.height, false);
    }
    out.panel = std::make_unique<Panel>(sim);
    Panel &p = *out.panel;
    struct Placed {
        Box box;
        int line;
    };
    std::vector<Placed> placed;
    for (const LayoutGauge &g : layout.gauges) {
        Module *module = nullptr;
        try {
            module = &p.load(g.path, load_from ? load_from(g.path) : std::string());
        } catch (const Error &e) {
            r.fail(g.module_line, e.what());
        }
        const Image &own = module->model().background();
        const Size size = g.size.width ? g.size : Size{ own.width, own.height };
        if (size.width > GAUGE_SCALE_MAX * own.width || size.height > GAUGE_SCALE_MAX * own.height)
            r.fail(g.size_line, "the gauge's size " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                                    " is above " + std::to_string(GAUGE_SCALE_MAX) + " times its bitmap's " +
                                    std::to_string(own.width) + "x" + std::to_string(own.height));
        const Box box = { g.position.x, g.position.y, size.width, size.height };
        if (box.x < 0 || box.y < 0 || box.x + box.width > layout.size.width || box.y + box.height > layout.size.height)
            r.fail(g.position_line, "the gauge at " + std::to_string(box.x) + ", " + std::to_string(box.y) + " size " +
                                        std::to_string(box.width) + "x" + std::to_string(box.height) +
                                        " reaches outside the panel " + std::to_string(layout.size.width) + "x" +
                                        std::to_string(layout.size.height));
        for (const Placed &other : placed)
            if (box.x < other.box.x + other.box.width && other.box.x < box.x + box.width &&
                box.y < other.box.y + other.box.height && other.box.y < box.y + box.height && warnings)
                fprintf(warnings, "%s:%d: warning: the gauge overlaps the gauge at line %d\n", layout.file.c_str(),
                        g.line, other.line);
        placed.push_back({ box, g.line });
        const Point at = { scaled(box.x, scale), scaled(box.y, scale) };
        // The gauge's far edges scaled, so that gauges side by side stay so.
        const Size shown = { std::max(1, scaled(box.x + box.width, scale) - at.x),
                             std::max(1, scaled(box.y + box.height, scale) - at.y) };
        try {
            p.place(*module, at, shown);
        } catch (const Error &e) {
            r.fail(g.module_line, e.what());
        }
    }
    p.set_extent(panel.width, panel.height);
    return out;
}

void draw_layout(LayoutPanel &layout, Image &onto, int x, int y)
{
    layout.panel->draw_over(layout.background, onto, x, y);
}

} // namespace panelhost
