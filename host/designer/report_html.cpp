// The report's page: one self-contained HTML file printed from a Report
// (report.cpp), its pictures inside it as PNG, its script and style its own
// (report_page.js and report_page.css, built in with their hashes, which the
// page's content policy alone lets run). Every text from a module, a file
// or a finding goes through escape_html.
#include "designer.h"
#include "report_assets.h"

#include <math.h>

#include <algorithm>
#include <map>

namespace panelhost {

namespace {

// Indexed by a finding's severity cast to int, so the order must follow the enum's values. The
// words are printed on the summary's badges and are also their style classes, so a reworded entry
// needs its class renamed too.
const char *const SEVERITIES[] = { "unusable", "advisory", "note" };

constexpr struct {
    int32_t code;
    const char *name;
} CURSORS[] = {
    { CURSOR_NONE, "none (unchanged)" }, { CURSOR_NORMAL, "normal" },         { CURSOR_UPARROW, "up arrow" },
    { CURSOR_DOWNARROW, "down arrow" },  { CURSOR_LEFTARROW, "left arrow" },  { CURSOR_RIGHTARROW, "right arrow" },
    { CURSOR_HAND, "hand" },             { CURSOR_CROSSHAIR, "crosshair" },   { CURSOR_GRAB, "grab" },
};

// The table's order is the order in which actions are listed. A flag with no entry here is left
// out of the text without a trace, unlike an unknown cursor or event, which shows its number.
constexpr struct {
    uint32_t flag;
    const char *name;
} ACTIONS[] = {
    { MOUSE_LEFTSINGLE, "left click" },
    { MOUSE_RIGHTSINGLE, "right click" },
    { MOUSE_MIDDLESINGLE, "middle click" },
    { MOUSE_LEFTDOUBLE, "left double click" },
};

constexpr struct {
    uint32_t id;
    const char *name;
} EVENTS[] = {
    { KEY_GEAR_TOGGLE, "KEY_GEAR_TOGGLE" },
};

// The bytes a text of hex digits spells.
std::vector<uint8_t> hex_bytes(const char *digits)
{
    // There is no check: the digits must be 0-9, a-f or A-F. Setting bit 0x20 folds upper case to
    // lower, so 'F' becomes 'f' and gives 102 - 97 + 10 = 15.
    auto value = [](char c) { return uint8_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10); };
    std::vector<uint8_t> out;
    // Two digits make one byte, the high half first: "3f" gives 3 << 4 | 15 = 63. The loop needs
    // both digits of a pair, so an odd last digit is dropped and never read past the end.
    for (; digits[0] && digits[1]; digits += 2)
        out.push_back(uint8_t(value(digits[0]) << 4 | value(digits[1])));
    return out;
}

// Radians in one degree, for sin and cos in calibration().
constexpr double DEGREE = 3.14159265358979323846 / 180.0;

// Pictures smaller than this on their longer side are shown enlarged.
constexpr int SMALL_PICTURE = 160;
// Keeps a tiny picture from filling the page: a side of 10 pixels would otherwise be enlarged 16
// times.
constexpr int ZOOM_MAX = 4;

// A code outside the table is still shown, as its number, so that the report hides nothing the
// module asked for.
std::string cursor_name(int32_t code)
{
    for (const auto &c : CURSORS)
        if (c.code == code)
            return c.name;
    return "code " + std::to_string(code);
}

// Id 0 means that there is no event and is answered before the table is searched. A known id gets
// its name and number, any other the bare number.
std::string event_name(uint32_t id)
{
    if (!id)
        return "none";
    for (const auto &e : EVENTS)
        if (e.id == id)
            return std::string(e.name) + " (" + std::to_string(id) + ")";
    return std::to_string(id);
}

// Joins the names of the set flags with commas. When no flag of the table is set the text is "no
// action", even if other bits are.
std::string actions_of(uint32_t flags)
{
    std::string out;
    for (const auto &a : ACTIONS)
        if (flags & a.flag)
            out += (out.empty() ? "" : ", ") + std::string(a.name);
    return out.empty() ? "no action" : out;
}

std::string routine_of(const MouseArea &a)
{
    return a.function ? "mouse function at " + hex(a.function) : "no mouse function";
}

// The area's own event id, and what a click of it sent.
std::string events_of(const ReportArea &a)
{
    // An area with event id 0 whose click sent event 70 with value 1 reads "none; a click sends 70
    // value 1", provided 70 has no name in EVENTS. The area's own id and what was really sent are
    // kept apart because they may differ.
    std::string out = event_name(a.area.event_id);
    for (const KeyEvent &e : a.sent)
        out += "; a click sends " + event_name(e.id) + " value " + std::to_string(e.value);
    return out;
}

// k counts from 0 but the text counts from 1, to agree with the Area column of the table in
// shown(). The result is plain text, which the caller must escape.
std::string area_text(size_t k, const ReportArea &a)
{
    return "Click area " + std::to_string(k + 1) + ": " + routine_of(a.area) + "; event " + events_of(a) +
           "; cursor " + cursor_name(a.area.cursor) + "; " + actions_of(a.area.flags);
}

// The page as it is written, piece by piece.
class Page {
public:
    // The report is held by reference and must outlive the page. The findings are worked out once
    // here, because their indices serve as anchors and numbers in panel(), summary() and
    // finding_list(), which must all see the same list in the same order.
    explicit Page(const Report &r) : r_(r), findings_(report_findings(r)) {}
    // To be called once: it moves the finished text out of the page.
    std::string print();

private:
    // Takes markup and writes it as it stands. Whatever comes from a module, a file or a finding
    // belongs in text() instead, or must be passed through escape_html first.
    void add(const std::string &s) { out_ += s; }
    void text(const std::string &s) { out_ += escape_html(s); }
    // An <img> of a picture, enlarged when small; alt is text, classes and
    // attributes markup.
    void image(const Image &picture, const std::string &alt, std::string classes = "",
               const std::string &attributes = "");
    void head();
    void bar();
    void panel();
    void summary();
    void gauge(size_t k);
    void shown(size_t k);
    void travel(size_t k);
    void records(const ReportModule &m);
    void finding_list(size_t gauge);
    void calibration(const ReportModule &m);
    void golden(const ReportModule &m);
    // The module's name as plain text, still to be escaped. Two gauges of the same module share
    // it, which is why ids are built from the gauge's index and not from its name.
    std::string gauge_name(size_t k) const { return r_.modules[r_.gauges[k].module].name; }
    // The finding's anchor: its place in page order.
    static std::string anchor(size_t i) { return "finding-" + std::to_string(i + 1); }

    const Report &r_;
    const std::vector<ListedFinding> findings_;
    // The page so far. finding_list() swaps it out for a while, so a piece of the page must reach
    // it through add() and text() and not keep a reference into it.
    std::string out_;
};

// What a frame draws over its background: every pixel the background
// already shows left transparent.
Image over(const Image &frame, const Image &background)
{
    // Pixels are compared one to one, which needs equal sizes; with any other size the frame comes
    // back whole. Laid over the background the result looks like the full frame again, since a
    // pixel cleared here equals the one beneath it.
    Image out = frame;
    if (frame.width == background.width && frame.height == background.height)
        for (size_t i = 0; i < out.pixels.size(); ++i)
            if (out.pixels[i] == background.pixels[i])
                out.pixels[i] = 0;
    return out;
}

// With no separator find_last_of gives npos, and npos + 1 wraps to 0, so a bare name comes back
// whole. Both kinds of slash count: "gauges\lever.gau" gives "lever.gau".
std::string file_name(const std::string &path) { return path.substr(path.find_last_of("/\\") + 1); }

int zoom_for(const Image &picture)
{
    // The 1 in the list keeps an empty picture from dividing by zero.
    const int side = std::max({ picture.width, picture.height, 1 });
    // Whole-number division, so pixels grow by whole factors: a side of 50 gives 3, 30 gives 5 and
    // is cut to 4, 100 gives 1, and 300 gives 0 and is raised to 1.
    return std::clamp(SMALL_PICTURE / side, 1, ZOOM_MAX);
}

void Page::image(const Image &picture, const std::string &alt, std::string classes, const std::string &attributes)
{

    // Only the width and height attributes grow; the PNG keeps its own pixels. The drawings laid
    // over a picture set their viewBox to its unzoomed size, so their coordinates need no factor.
    const int zoom = zoom_for(picture);
    if (zoom > 1)
        classes += classes.empty() ? "zoomed" : " zoomed";
    add("<img src=\"data:image/png;base64," + base64(encode_png(picture)) + "\" width=\"" +
        std::to_string(picture.width * zoom) + "\" height=\"" + std::to_string(picture.height * zoom) + "\" alt=\"");
    text(alt);
    // The attributes follow a closing quote directly, so a caller's string must begin with a space
    // and have its values escaped already.
    add("\"" + (classes.empty() ? "" : " class=\"" + classes + "\"") + attributes + ">");
}

// The policy wants each SHA-256 as base64 of the raw digest, so the hex text is turned into bytes
// first. A hash lets in a whole style or script element but no style attribute or inline event
// handler, so markup written in this class has to work through classes and data attributes.
void Page::head()
{
    // Only the page's own script and style run, and nothing but pictures
    // inside it is ever fetched.
    add("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; style-src 'sha256-" +
        base64(hex_bytes(REPORT_STYLE_SHA256)) + "'; script-src 'sha256-" + base64(hex_bytes(REPORT_SCRIPT_SHA256)) +
        "'; base-uri 'none'; form-action 'none'\">\n<title>Panel report: ");
    text(r_.title);
    add("</title>\n<style>");
    // The hash covers every byte between the tags. Even a line break added on either side of the
    // style would make the browser refuse it.
    add(REPORT_STYLE);
    add("</style>\n</head>\n<body>\n");
}

// The links rely on ids written elsewhere: "panel" by panel(), "findings" by summary() and
// "gauge-1" onwards by gauge(). An id changed there must change here as well.
void Page::bar()
{
    add("<nav class=\"bar\" aria-label=\"Sections\"><ul><li><a href=\"#panel\">Panel</a></li>"
        "<li><a href=\"#findings\">Findings</a></li>");
    for (size_t k = 0; k < r_.gauges.size(); ++k) {
        add("<li><a href=\"#gauge-" + std::to_string(k + 1) + "\">");
        text(file_name(gauge_name(k)));
        add("</a></li>");
    }
    add("</ul></nav>\n<div class=\"stepper\" role=\"navigation\" aria-label=\"Findings\"><button type=\"button\" "
        "data-step=\"-1\">Previous finding</button><button type=\"button\" data-step=\"1\">Next finding</button>"
        "<span class=\"keys dim\">or n and p</span></div>\n");
}

void Page::panel()
{
    add("<section id=\"panel\" aria-labelledby=\"panel-title\"><h2 id=\"panel-title\">Panel</h2>\n");
    if (!r_.fault.empty() || !r_.panel_fault.empty()) {
        add("<p class=\"fault\" role=\"alert\">");
        // One message at most: a fault of the whole report goes before one of the panel.
        text(!r_.fault.empty() ? r_.fault : r_.panel_fault);
        add("</p>\n");
    }
    // Without a drawn panel the whole figure is left out, but the findings below it are still
    // listed.
    if (!r_.panel.pixels.empty()) {
        const Image &p = r_.panel;
        add("<figure><div class=\"picture\">");
        image(p, "The panel " + r_.title + " as drawn, " + std::to_string(p.width) + " by " +
                     std::to_string(p.height) + " pixels, with " + counted(r_.gauges.size(), "gauge"));
        add("<svg viewBox=\"0 0 " + std::to_string(p.width) + " " + std::to_string(p.height) +
            "\" aria-label=\"Gauges and findings on the panel\" role=\"group\">");
        // Later shapes are painted over earlier ones and get the pointer first. So the click areas
        // come first, then the gauges' links, then the findings' marks, which stay reachable on
        // top of a gauge.
        for (const Box &a : r_.areas)
            add("<rect class=\"panel-area\" x=\"" + std::to_string(a.x) + "\" y=\"" + std::to_string(a.y) +
                "\" width=\"" + std::to_string(a.width) + "\" height=\"" + std::to_string(a.height) + "\"/>");
        for (size_t k = 0; k < r_.gauges.size(); ++k) {
            const Box &b = r_.gauges[k].box;
            // A width of 0 marks a gauge with no place on the panel. gauge() uses the same test
            // before it prints a position.
            if (!b.width)
                continue;
            add("<a href=\"#gauge-" + std::to_string(k + 1) + "\" aria-label=\"");
            text(gauge_name(k));
            add("\"><rect class=\"gauge-box\" x=\"" + std::to_string(b.x) + "\" y=\"" + std::to_string(b.y) +
                "\" width=\"" + std::to_string(b.width) + "\" height=\"" + std::to_string(b.height) + "\"><title>");
            text(gauge_name(k));
            add("</title></rect></a>");
        }
        for (size_t i = 0; i < findings_.size(); ++i) {
            const ReportFinding &f = findings_[i].finding;
            // Only a finding with a number has a place to mark; 0 means none. finding_list()
            // mentions the number under the same condition, so each reference to the panel there
            // has its mark here when the panel is drawn.
            if (!f.number)
                continue;
            const char *sev = severity_name(f.severity);
            const Box &w = f.where;
            add("<a href=\"#" + anchor(i) + "\" aria-label=\"Audit finding " + std::to_string(f.number) + "\">");
            // A box without width or height would not be drawn at all in SVG, so each side is at
            // least 1 pixel.
            add(std::string("<rect class=\"mark ") + sev + "\" x=\"" + std::to_string(w.x) + "\" y=\"" +
                std::to_string(w.y) + "\" width=\"" + std::to_string(std::max(1, w.width)) + "\" height=\"" +
                std::to_string(std::max(1, w.height)) + "\"/>");
            // The y of a text is its baseline. The label sits 3 pixels above the box, but no
            // higher than 12, so that it isn't cut off at the top edge: a box at 40 puts it at 37,
            // one at 5 would give 2 and gets 12.
            add(std::string("<text class=\"mark-label ") + sev + "\" x=\"" + std::to_string(w.x) + "\" y=\"" +
                std::to_string(std::max(12, w.y - 3)) + "\">" + std::to_string(f.number) + "</text></a>");
        }
        add("</svg></div><figcaption>Each gauge outlined in yellow links to its section; click areas in magenta; "
            "the audit's findings numbered where they lie.</figcaption></figure>\n");
    }
    // The report's own findings about the layout and the golden set lie here.
    finding_list(r_.gauges.size());
    add("</section>\n");
}

void Page::summary()
{
    // One count for each entry of SEVERITIES. A severity added to the enum needs this size, that
    // table and the loop over 3 below to grow together, as the cast value is used as an index
    // unchecked.
    size_t by_severity[3] = {};
    // (severity, rule) -> the findings under it, in page order.
    std::map<std::pair<int, std::string>, std::vector<size_t>> rules;
    for (size_t i = 0; i < findings_.size(); ++i) {
        const ReportFinding &f = findings_[i].finding;
        ++by_severity[int(f.severity)];
        rules[{ int(f.severity), f.rule }].push_back(i);
    }
    add("<section id=\"findings\" aria-labelledby=\"findings-title\"><h2 id=\"findings-title\">Findings</h2>\n<p>");
    for (int s = 0; s < 3; ++s)
        add(std::string(s ? ", " : "") + "<span class=\"badge " + SEVERITIES[s] + "\">" +
            std::to_string(by_severity[s]) + " " + SEVERITIES[s] + "</span>");
    add("</p>\n");
    if (findings_.empty()) {
        // Closes the section itself, because the return skips the closing tags at the end.
        add("<p><span class=\"badge ok\">ok</span> Nothing to report.</p></section>\n");
        return;
    }
    add("<div class=\"table-wrap\"><table><caption class=\"dim\">Every finding by severity and rule, each linked "
        "to where it lies</caption><thead><tr><th scope=\"col\">Severity</th><th scope=\"col\">Rule</th>"
        "<th scope=\"col\">Findings</th></tr></thead><tbody>\n");
    for (const auto &[key, list] : rules) {
        add(std::string("<tr><td><span class=\"badge ") + SEVERITIES[key.first] + "\">" + SEVERITIES[key.first] +
            "</span></td><td class=\"rule\">");
        text(key.second);
        add("</td><td>");
        // By gauge, in page order: "airspeed.gau: 1, 2; lever.gau: 3".
        for (size_t n = 0; n < list.size(); ++n) {
            // A gauge index past the last gauge stands for the panel, the same mark that panel()
            // hands to finding_list().
            const size_t i = list[n], g = findings_[i].gauge;
            const std::string where = g < r_.gauges.size() ? file_name(gauge_name(g)) : "panel";
            // The name is written for the first finding and again whenever the gauge differs from
            // that of the finding before. This gives one group for each gauge as long as a gauge's
            // findings stand together in the list.
            if (!n || findings_[list[n - 1]].gauge != g) {
                add(n ? "; " : "");
                text(where);
                add(": ");
            } else {
                add(", ");
            }
            add("<a href=\"#" + anchor(i) + "\" aria-label=\"finding " + std::to_string(i + 1) + ", ");
            text(where);
            add("\">" + std::to_string(i + 1) + "</a>");
        }
        add("</td></tr>\n");
    }
    add("</tbody></table></div></section>\n");
}

// Prints the findings of one gauge, or those of the panel when given the number of gauges, one
// past the last index. Every finding must carry an index that some call passes, or its anchor is
// missing and the links from the summary lead nowhere.
void Page::finding_list(size_t gauge)
{
    std::string items;
    // Puts the empty string in place of the page, so that add() and text() gather the items by
    // themselves. The second swap restores the page and leaves the items here, and the heading is
    // written only if there are any. A return between the two swaps would lose the page.
    std::swap(out_, items);
    for (size_t i = 0; i < findings_.size(); ++i) {
        if (findings_[i].gauge != gauge)
            continue;
        const ReportFinding &f = findings_[i].finding;
        const char *sev = severity_name(f.severity);
        // The value attribute keeps the finding's number for the whole page, where the list would
        // otherwise count from 1 in each section. The tabindex of -1 lets script move the focus to
        // an item without adding it to the tab order.
        add("<li class=\"finding\" id=\"" + anchor(i) + "\" value=\"" + std::to_string(i + 1) +
            "\" tabindex=\"-1\"><span class=\"badge " + sev + "\">" + sev + "</span> <span class=\"rule\">");
        text(f.rule);
        add("</span> <span class=\"dim\">");
        text(f.tool);
        if (f.number)
            add(", number " + std::to_string(f.number) + " on the <a href=\"#panel\">panel</a>");
        add("</span><br>");
        if (!f.record.empty()) {
            text(f.record);
            add(": ");
        }
        text(f.message);
        add("<br><span class=\"todo\">To do: ");
        text(f.todo);
        add("</span>");
        if (gauge < r_.gauges.size())
            add(" <a href=\"#gauge-" + std::to_string(gauge + 1) + "\">Go to the gauge</a>");
        add("</li>\n");
    }
    std::swap(out_, items);
    if (!items.empty())
        add("<h3>Findings here</h3><ol class=\"findings\">\n" + items + "</ol>\n");
}

// The gauge at its start, its click areas over it, outlined on hover or
// focus, and listed.
void Page::shown(size_t k)
{
    const ReportGauge &g = r_.gauges[k];
    // Needs at least one frame, which gauge() checks before the call. The first frame is taken as
    // the starting state.
    const Image &start = g.frames.front().picture;
    add("<div class=\"shown\"><figure><div class=\"picture\">");
    image(start, gauge_name(k) + " at the start, every variable at its starting value, " +
                     std::to_string(start.width) + " by " + std::to_string(start.height) + " pixels as shown");
    if (!g.areas.empty()) {
        add("<svg viewBox=\"0 0 " + std::to_string(start.width) + " " + std::to_string(start.height) +
            "\" role=\"group\" aria-label=\"Click areas\">");
        for (size_t a = 0; a < g.areas.size(); ++a) {
            const Box &b = g.areas[a].area.box;
            add("<rect class=\"area\" tabindex=\"0\" role=\"img\" x=\"" + std::to_string(b.x) + "\" y=\"" +
                std::to_string(b.y) + "\" width=\"" + std::to_string(b.width) + "\" height=\"" +
                std::to_string(b.height) + "\" data-info=\"");
            // The same text goes into the tag twice: as data for the page's script and as the name
            // a screen reader speaks. Both sit inside quotes, which text() escapes too.
            text(area_text(a, g.areas[a]));
            add("\" aria-label=\"");
            text(area_text(a, g.areas[a]));
            add("\"/>");
        }
        add("</svg>");
    }
    add("</div><figcaption>At the size the panel shows it, ");
    add(std::to_string(g.size.width) + " by " + std::to_string(g.size.height) + " pixels.</figcaption></figure>\n");
    if (g.areas.empty()) {
        // Closes the outer div before the early return, in place of the last line of the method.
        add("<p class=\"dim\">No click areas.</p></div>\n");
        return;
    }
    add("<p class=\"area-info\" aria-live=\"polite\">Hover over or focus a click area to see its routine, event "
        "and cursor.</p>\n<div class=\"table-wrap\"><table><caption class=\"dim\">Click areas, in pixels as "
        "shown</caption><thead><tr><th scope=\"col\">Area</th><th scope=\"col\">Box</th><th scope=\"col\">Routine"
        "</th><th scope=\"col\">Event</th><th scope=\"col\">Cursor</th><th scope=\"col\">Actions</th></tr></thead>"
        "<tbody>\n");
    for (size_t a = 0; a < g.areas.size(); ++a) {
        const MouseArea &m = g.areas[a].area;
        add("<tr><td class=\"num\">" + std::to_string(a + 1) + "</td><td>" + std::to_string(m.box.x) + ", " +
            std::to_string(m.box.y) + ", " + std::to_string(m.box.width) + " x " + std::to_string(m.box.height) +
            "</td><td>");
        text(routine_of(m));
        add("</td><td>");
        text(events_of(g.areas[a]));
        add("</td><td>");
        text(cursor_name(m.cursor));
        add("</td><td>");
        text(actions_of(m.flags));
        add("</td></tr>\n");
    }
    add("</tbody></table></div></div>\n");
}

// Each needle's frames on a slider, each icon's images side by side.
void Page::travel(size_t k)
{
    const ReportGauge &g = r_.gauges[k];
    // The module must have a model here. gauge() calls this on the strength of the gauge's frames,
    // so a gauge with frames implies a module with a model.
    const Model &model = *r_.modules[g.module].model;
    for (const ElementModel &e : model.elements) {
        if (!e.dynamic())
            continue;
        // Takes the frames that set this element's variable and nothing else, with no click, in
        // the order they were drawn. The match is by token, so two elements that follow the same
        // variable show the same frames.
        std::vector<const ReportFrame *> frames;
        for (const ReportFrame &f : g.frames)
            if (!f.state.click && f.state.sets.size() == 1 && f.state.sets[0].first == e.token)
                frames.push_back(&f);
        if (frames.empty())
            continue;
        const bool needle = e.type == ELEMENT_TYPE_NEEDLE;
        const std::string variable = Simulator::name_of(e.token);
        // Unique on the page even when one module is placed twice, because the gauge's number is
        // part of it. The label and the slider are tied together by this id.
        const std::string id = "travel-" + std::to_string(k + 1) + "-" + hex(e.resource_id);
        if (!needle) {
            add("<div><h3>Icon " + hex(e.resource_id) + ": every image</h3><div class=\"frames\">");
            for (const ReportFrame *f : frames) {
                add("<figure>");
                image(f->picture, gauge_name(k) + ", " + f->state.label);
                add("<figcaption>");
                text(f->state.label);
                add("</figcaption></figure>");
            }
            add("</div></div>\n");
            continue;
        }
        add("<div class=\"travel\"><h3 id=\"" + id + "-title\">Needle " + hex(e.resource_id) + ": its travel</h3>\n"
            "<label for=\"" + id + "\">");
        text(variable);
        // The slider's value is an index into the frames: 12 frames give 0 to 11. It starts at 0,
        // so the reading printed below and the one frame not hidden must both be those of frame 0.
        add(" across the needle's states</label><br><input type=\"range\" id=\"" + id + "\" min=\"0\" max=\"" +
            std::to_string(frames.size() - 1) + "\" step=\"1\" value=\"0\"><p class=\"reading\" aria-live=\"polite\">"
            "<span class=\"variable\">");
        text(variable);
        add("</span> = <span class=\"value\">" + number(frames[0]->state.sets[0].second) +
            "</span><br><span class=\"state dim\">");
        text(frames[0]->state.label);
        // The background once, and over it only what each frame draws
        // differently: a needle's frame is its needle.
        add("</span></p><div class=\"picture layered\">");
        // The empty alt text keeps screen readers from announcing the background, as each frame
        // laid over it has a description of its own.
        image(g.background, "");
        for (size_t i = 0; i < frames.size(); ++i) {
            const ReportFrame &f = *frames[i];
            // image() writes attributes as markup, so the name and the label are escaped here.
            const std::string attributes = " data-variable=\"" + escape_html(variable) +
                                           "\" data-value=\"" + number(f.state.sets[0].second) + "\" data-state=\"" +
                                           escape_html(f.state.label) + "\"";
            // The frame and the background need the same size: image() then picks the same zoom
            // for both and the layers line up. All frames but the first start hidden.
            image(over(f.picture, g.background), gauge_name(k) + ", " + f.state.label, "frame",
                  attributes + (i ? " hidden" : ""));
        }
        add("</div></div>\n");
    }
}

void Page::records(const ReportModule &m)
{
    const Model &model = *m.model;
    // A routine address of 0 leaves that step to the host. All zero and none zero are the two
    // plain variants, and anything between is called mixed.
    const bool host_default =
        std::all_of(std::begin(model.routines), std::end(model.routines), [](uint32_t r) { return r == 0; });
    const bool forwarding =
        std::none_of(std::begin(model.routines), std::end(model.routines), [](uint32_t r) { return r == 0; });
    add("<h3>Records</h3><dl class=\"records\"><dt>Module</dt><dd>");
    text(m.file);
    add("</dd><dt>Gauge name</dt><dd>");
    text(model.gauge_name);
    add("</dd><dt>Frame variant</dt><dd>");
    add(host_default ? "host default: the header leaves every lifecycle routine to the host"
        : forwarding ? "forwarding: each lifecycle routine hands the root element to the host"
                     : "mixed: some lifecycle routines are the module's, some the host's");
    add("</dd><dt>Background</dt><dd>" + hex(model.root().resource_id) + ", " +
        std::to_string(model.background().width) + " x " + std::to_string(model.background().height) +
        " pixels</dd>");
    for (const ElementModel &e : model.elements) {
        if (!e.dynamic())
            continue;
        const bool needle = e.type == ELEMENT_TYPE_NEEDLE;
        add(std::string("<dt>") + (needle ? "Needle " : "Icon ") + hex(e.resource_id) + "</dt><dd>variable ");
        text(Simulator::name_of(e.token));
        add(" (token " + std::to_string(e.token) + "), " +
            (e.value_callback ? "value callback at " + hex(e.value_callback) : std::string("no value callback")));
        // For a needle the element's position is its pivot, the point from which the bearings in
        // the scale table below are measured. An icon has its number of images here instead.
        if (needle)
            add(", pivot (" + std::to_string(e.position.x) + ", " + std::to_string(e.position.y) + ")");
        else
            add(", " + counted(e.picture_count, "image"));
        add("</dd>");
    }
    add("</dl>\n");
    // A second pass, since the tables can't stand inside the list of terms that the first one
    // fills.
    for (const ElementModel &e : model.elements) {
        if (e.type != ELEMENT_TYPE_NEEDLE)
            continue;
        add("<div class=\"table-wrap\"><table><caption class=\"dim\">Scale table, needle " + hex(e.resource_id) +
            "</caption><thead><tr><th scope=\"col\">Entry</th><th scope=\"col\">Value</th><th scope=\"col\">Point"
            "</th><th scope=\"col\">Bearing from the pivot, degrees clockwise from 12 o'clock</th></tr></thead>"
            "<tbody>\n");
        for (size_t i = 0; i < e.scale.size(); ++i) {
            const ScaleEntry &s = e.scale[i];
            add("<tr><td class=\"num\">" + std::to_string(i) + "</td><td class=\"num\">" + number(s.value) +
                "</td><td>(" + std::to_string(s.point.x) + ", " + std::to_string(s.point.y) + ")</td><td class=\"num\">" +
                fixed(bearing(e.position, s.point), 2) + "</td></tr>\n");
        }
        add("</tbody></table></div>\n");
    }
}

// The note and the calibration are tested apart: a module with neither prints nothing, not even a
// heading.
void Page::calibration(const ReportModule &m)
{
    if (!m.calibration_note.empty()) {
        add("<h3>Calibration</h3><p class=\"dim\">Not calibrated: ");
        text(m.calibration_note);
        add("</p>\n");
    }
    if (!m.calibration)
        return;
    const Calibration &c = *m.calibration;
    // The face with each mark and the needle's axis at it drawn over it, as
    // lines: light to write, and each tells its reading on hover.
    add("<h3>Calibration</h3>\n<figure><div class=\"picture\">");
    image(c.face, "The face drawn alone, with each printed mark the needle was read at and the needle's axis "
                  "there drawn over it");
    add("<svg viewBox=\"0 0 " + std::to_string(c.face.width) + " " + std::to_string(c.face.height) +
        "\" role=\"group\" aria-label=\"Marks and needle axes\">");
    for (const NeedleCalibration &n : c.needles)
        for (const MarkReading &r : n.readings) {
            // Shifts the pivot to the middle of its pixel, since pixel 10 covers 10 to 11 in the
            // drawing's coordinates.
            const double cx = n.pivot.x + 0.5, cy = n.pivot.y + 0.5;
            auto line = [&](double bearing_degrees, double from, double to, const char *cls) {
                // Bearings run clockwise from 12 o'clock and y grows downwards, hence sin for x
                // and minus cos for y: 0 degrees gives (0, -1), straight up, and 90 gives (1, 0),
                // to the right. The two lengths are distances from the pivot along that direction.
                const double b = bearing_degrees * DEGREE, dx = sin(b), dy = -cos(b);
                add(std::string("<line class=\"") + cls + "\" x1=\"" + fixed(cx + from * dx, 1) + "\" y1=\"" +
                    fixed(cy + from * dy, 1) + "\" x2=\"" + fixed(cx + to * dx, 1) + "\" y2=\"" +
                    fixed(cy + to * dy, 1) + "\"/>");
            };
            // An error exactly at the tolerance still passes, in either direction. The table below
            // repeats this test, and the two must agree, or a red axis would stand beside an
            // unmarked row.
            const bool off = fabs(r.error) > c.tolerance;
            add("<g><title>at " + number(r.value) + ": mark " + fixed(r.printed, 2) + ", needle " +
                fixed(r.needle, 2) + ", error " + fixed(r.error, 2) + " degrees</title>");
            // With a radius of 100 the mark's line runs from 70 to 108 and the needle's from 35 to
            // 102. The needle is painted over the mark, but the mark's outer end sticks out by 6,
            // so both can be seen when they coincide.
            line(r.printed, r.radius * 0.7, r.radius * 1.08, "printed-mark");
            line(r.needle, r.radius * 0.35, r.radius * 1.02, off ? "needle-axis off" : "needle-axis");
            add("</g>");
        }
    add("</svg></div><figcaption>Each mark read in blue, the needle's axis at it in green, or in red where it "
        "misses by more than " + number(c.tolerance) + (c.tolerance == 1.0 ? " degree" : " degrees") +
        ".</figcaption></figure>\n");
    for (const NeedleCalibration &n : c.needles) {
        add("<div class=\"table-wrap\"><table><caption class=\"dim\">Needle " + hex(n.needle->resource_id) +
            " at each printed mark, the worst first; error = needle - printed, in degrees, positive clockwise"
            "</caption><thead><tr><th scope=\"col\">Value</th><th scope=\"col\">Mark</th><th scope=\"col\">Printed"
            "</th><th scope=\"col\">Needle</th><th scope=\"col\">Error</th></tr></thead><tbody>\n");
        // The rows are pointers to the needle's own readings, sorted for the table alone; the
        // drawing above takes the readings in their stored order.
        for (const MarkReading *r : worst_first(n)) {
            const bool off = fabs(r->error) > c.tolerance;
            add("<tr><td class=\"num\">" + number(r->value) + "</td><td>" + (r->long_mark ? "long" : "short") +
                "</td><td class=\"num\">" + fixed(r->printed, 2) + "</td><td class=\"num\">" + fixed(r->needle, 2) +
                "</td><td class=\"num\">" + (off ? "<strong>" : "") + fixed(r->error, 2, true) + (off ? "</strong> beyond" : "") + "</td></tr>\n");
        }
        add("</tbody></table></div>\n");
        for (const std::string &rest : n.rests) {
            add("<p class=\"dim\">");
            text(rest);
            add("</p>\n");
        }
    }
}

void Page::golden(const ReportModule &m)
{
    // Prints nothing, not even a heading, when no golden set was given or the set as a whole has a
    // fault. A module that merely lacks a comparison gets its note below.
    if (r_.golden.empty() || !r_.golden_fault.empty())
        return;
    add("<h3>Golden frames</h3>\n");
    if (!m.golden) {
        add("<p class=\"dim\">");
        text(m.golden_note);
        add("</p>\n");
        return;
    }
    const GaugeComparison &c = *m.golden;
    if (c.records_differing) {
        add("<p>Records: " + counted(c.records_differing, "field") + " differ from the saved listing:</p><ul>");
        for (const std::string &line : c.records) {
            add("<li><code>");
            text(line);
            add("</code></li>");
        }
        add("</ul>\n");
    }
    for (const SizeComparison &s : c.sizes) {
        // Each group holds indices into the states of this size, with states that differ in the
        // same way put together.
        const std::vector<DifferenceGroup> groups = group_differences(s, r_.tolerance);
        size_t differing = 0;
        for (const DifferenceGroup &g : groups)
            differing += g.states.size();
        const std::string size = std::to_string(s.new_size.width) + " x " + std::to_string(s.new_size.height);
        // States in no group count as matching: of 40 states with groups of 3 and 2, 35 match. The
        // subtraction is unsigned and relies on no state being in two groups.
        add("<p class=\"golden-count\">At " + size + ": " + std::to_string(s.states.size() - differing) + " of " +
            counted(s.states.size(), "state") + " match the golden frames");
        add(differing ? ", " + std::to_string(differing) + " differ:</p>\n" : ".</p>\n");
        for (const DifferenceGroup &g : groups) {
            // The group's first state speaks for all of it: its counts and frames are shown, and
            // the others are only named.
            const StateComparison &r = s.states[g.states.front()];
            add("<div class=\"card golden-difference\"><p><strong>");
            text(r.state.label);
            add("</strong>: " + counted(r.difference.pixels, "pixel") + " differ, by up to " +
                counted(size_t(r.difference.largest), "level"));
            if (g.states.size() > 1) {
                add("; the same difference in " + counted(g.states.size(), "state") + ":</p><ul class=\"dim\">");
                for (size_t i : g.states) {
                    add("<li>");
                    text(s.states[i].state.label);
                    add("</li>");
                }
                add("</ul>\n");
            } else {
                add(".</p>\n");
            }
            // A difference can come without its frames. The card is then closed here, since the
            // continue skips the views and their closing tags.
            if (r.old_frame.pixels.empty()) {
                add("<p class=\"dim\">Too many pictures differ to keep this one's frames.</p></div>\n");
                continue;
            }
            const std::string &what = r.state.label;
            add("<div class=\"views\"><figure>");
            image(r.old_frame, "Golden frame, " + what);
            add("<figcaption>golden</figcaption></figure><figure>");
            image(r.new_frame, "Drawn now, " + what);
            add("<figcaption>drawn now</figcaption></figure><figure class=\"swipe\"><div class=\"swipe-stage\">");
            // The order matters: the golden frame lies beneath and the new one, with its own
            // class, is written after it to lie on top.
            image(r.old_frame, "Golden frame under the swipe, " + what);
            image(r.new_frame, "Drawn now over the swipe, " + what, "swipe-new");
            add("<div class=\"swipe-divider\"></div></div><label>Swipe: golden to the left, drawn now to the right "
                "<input type=\"range\" min=\"0\" max=\"100\" value=\"50\"></label></figure><figure>");
            image(difference_picture(r.old_frame, r.new_frame),
                  "Where they differ, " + what + ": the golden frame dimmed, each pixel that differs in colour");
            add("<figcaption>where they differ: yellow by one level, red by 255</figcaption></figure></div></div>\n");
        }
    }
}

void Page::gauge(size_t k)
{
    const ReportGauge &g = r_.gauges[k];
    const ReportModule &m = r_.modules[g.module];
    const std::string id = "gauge-" + std::to_string(k + 1);
    add("<section id=\"" + id + "\" aria-labelledby=\"" + id + "-title\"><h2 id=\"" + id + "-title\">");
    text(m.name);
    add("</h2>\n<p class=\"dim\">Gauge " + std::to_string(k + 1) + " of " + std::to_string(r_.gauges.size()));
    if (g.line)
        add(", line " + std::to_string(g.line) + " of the layout");
    if (g.box.width)
        add(", at (" + std::to_string(g.box.x) + ", " + std::to_string(g.box.y) + ") on the panel");
    add(".</p>\n");
    // The module's fault goes first, as it holds for each of its gauges. Both are members of the
    // report, so the reference stays valid without a copy.
    const std::string &fault = !m.fault.empty() ? m.fault : g.fault;
    if (!fault.empty()) {
        add("<p class=\"fault\" role=\"alert\">Not shown: ");
        text(fault);
        add("</p>\n");
    }
    // A module's records, calibration and golden frames go with its first gauge.
    const size_t first_of_module = size_t(
        std::find_if(r_.gauges.begin(), r_.gauges.end(), [&](const ReportGauge &o) { return o.module == g.module; }) -
        r_.gauges.begin());
    const bool first = first_of_module == k;
    // Frames must be there before shown() takes the first of them.
    if (fault.empty() && !g.frames.empty()) {
        add("<div class=\"gauge-views\">");
        shown(k);
        travel(k);
        add("</div>\n");
    }
    if (m.model && first)
        records(m);
    else if (m.model)
        add("<p>Its module's records, calibration and golden frames: see <a href=\"#gauge-" +
            std::to_string(first_of_module + 1) + "\">its first gauge</a>.</p>\n");
    // Outside the tests above, so that a gauge with a fault and no pictures still lists its
    // findings.
    finding_list(k);
    if (first) {
        // These two look only at their own parts of the module and don't need its model, so they
        // are called even where records() was not.
        calibration(m);
        golden(m);
    }
    add("</section>\n");
}

std::string Page::print()
{
    head();
    bar();
    add("<header class=\"page\"><h1>Panel report: ");
    text(r_.title);
    add("</h1><p class=\"dim\">" + counted(r_.gauges.size(), "gauge") + ", " +
        counted(r_.modules.size(), "module") + "; drawn by panelhost report");
    if (!r_.golden.empty()) {
        add(", against the golden frames in ");
        text(r_.golden);
    }
    add(".</p></header>\n<main>\n");
    summary();
    panel();
    // The calls follow the report's order of gauges, which the links in bar() and the numbers in
    // the section ids count by.
    for (size_t k = 0; k < r_.gauges.size(); ++k)
        gauge(k);
    if (!r_.notes.empty()) {
        add("<section id=\"notes\"><h2>Notes</h2><ul>");
        for (const std::string &n : r_.notes) {
            add("<li>");
            text(n);
            add("</li>");
        }
        add("</ul></section>\n");
    }
    // The script stands at the end of the body, so the elements it works on exist when it runs. It
    // is written unescaped and right against the tags, because its hash covers the exact text
    // between them.
    add("</main>\n<script>");
    add(REPORT_SCRIPT);
    add("</script>\n</body>\n</html>\n");
    // The explicit move is needed: a member is not moved from on return by itself, and the page
    // with all its pictures would be copied.
    return std::move(out_);
}

} // namespace

// The result fits both between tags and inside quoted attributes, as both kinds of quote are
// replaced. Escaping twice would show the entities as text, so each string must pass through here
// once.
std::string escape_html(const std::string &text)
{
    // Whatever the bytes, valid UTF-8 comes out.
    const std::string valid = narrow(wide(text));
    std::string out;
    out.reserve(valid.size());
    for (const char c : valid) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
            // Drops control characters other than line breaks and tabs, the carriage return among
            // them. Without the cast, where char is signed, the bytes of any UTF-8 character
            // beyond ASCII would be negative and be dropped as well.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t')
                out += c;
        }
    }
    return out;
}

std::string base64(const std::vector<uint8_t> &bytes)
{
    static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for each three bytes begun: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Packs up to three bytes into 24 bits, the first on top. Bytes beyond the end count as 0,
        // so the shifts below work the same for a short last group.
        const uint32_t n = uint32_t(bytes[i]) << 16 | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? uint32_t(bytes[i + 2]) : 0);
        out += DIGITS[n >> 18 & 63];
        out += DIGITS[n >> 12 & 63];
        // A missing byte is written as '=' in place of a digit. The single byte 0x4D gives the
        // six-bit values 19 and 16, then two signs of padding: "TQ==".
        out += i + 1 < bytes.size() ? DIGITS[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? DIGITS[n & 63] : '=';
    }
    return out;
}

// The page lives only for this one expression, so the report need not last beyond the call and
// print() runs once on it.
std::string report_html(const Report &report) { return Page(report).print(); }

} // namespace panelhost
