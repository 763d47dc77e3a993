// The panel designer's tools on top of the host library: a linter for gauge
// modules (check), a contact sheet or animation of a needle's travel (sweep),
// panel layouts and their audit at the sizes shown (audit), a live panel
// window (view), a needle-against-print calibration (calibrate), the pictures
// of two builds, or of a build and its golden frames, held against each other
// (compare), and what they draw with.
#ifndef HOST_DESIGNER_DESIGNER_H
#define HOST_DESIGNER_DESIGNER_H

#include "panelhost.h"

#include <stdio.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace panelhost {

// ---------------------------------------------------------------- processes of the program

// A program started with its arguments, quoted as the C runtime reads them back.
std::wstring command_line(const std::string &program, const std::vector<std::string> &args);

// A process of the program (or another) started with these arguments, its
// standard output and error gathered as it writes them; ended if it still
// runs when this goes.
class ChildProcess {
public:
    // With input, its standard input is a pipe that write() writes to.
    ChildProcess(const std::string &program, const std::vector<std::string> &args,
                 bool with_input = false);   // throws Error
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Gathers what it wrote, waiting up to wait_ms for it to end; true once it has.
    bool poll(DWORD wait_ms = 0);
    // Ends it now, if it still runs.
    void end();
    bool finished() const { return finished_; }   // ended by itself, not by end()
    DWORD status() const { return status_; }
    const std::string &out() const { return out_text_; }
    const std::string &err() const { return err_text_; }
    // False when it cannot be written to (it has ended, or has no input).
    bool write(const std::string &text);
    void forget_output();                         // what out() and err() hold so far
    double seconds() const;                       // since it started

private:
    HANDLE process_ = nullptr, out_ = nullptr, err_ = nullptr, in_ = nullptr;
    std::string out_text_, err_text_;
    DWORD status_ = 0;
    bool ended_ = false, finished_ = false;
    ULONGLONG started_ = 0;
};

// The lines of a text, carriage returns and empty lines dropped.
std::vector<std::string> lines_of(const std::string &text);

// ---------------------------------------------------------------- numbers as the tools print them

// Up to six significant figures, "NaN" for a value that is not a number; and
// a fixed number of places, with its sign when asked. Neither prints a minus
// for a value that rounds to zero.
std::string number(double v);
std::string fixed(double v, int places, bool sign = false);
// "1 state", "3 states"; and a size as "WIDTHxHEIGHT".
std::string counted(size_t n, const char *what);
std::string size_text(Size s);

// ---------------------------------------------------------------- check

// Everything wrong with one module file. A module that cannot be loaded at all
// gives one finding; a broken one is walked within bounds and never crashes
// the checker. Empty for a clean module.
std::vector<Finding> check_module(const std::string &path);

// Checks each file and prints one line per finding,
// "<file>: <record>: <what> [<rule>]", or "<file>: ok". Returns the number of
// files with findings.
int check_modules(const std::vector<std::string> &paths, FILE *out);
// The same, each file checked by a process of its own: the program run again
// with these arguments and the file, which prints the file's lines as
// check_modules does and exits 0 (clean) or 1 (findings). A process that ends
// otherwise, or not within the limit, adds a finding of its own
// (module-fault, module-hang) after whatever lines it printed.
struct ChildCheck {
    std::string program;
    std::vector<std::string> arguments;
    double limit_seconds = 300.0;
};
int check_modules_apart(const std::vector<std::string> &paths, FILE *out, const ChildCheck &child);
// Every rule: its id, whether it makes a module unusable, what it checks.
void list_rules(FILE *out);

// ---------------------------------------------------------------- sweep

// Text drawn with the TrueType font carried in the program's resources.
class Font {
public:
    // The font in resource FONT_RESOURCE_ID of the running program.
    static const Font &embedded();        // throws Error when the program carries none
    Font(const uint8_t *ttf, size_t size);  // throws Error for data that is no font
    ~Font();
    Font(const Font &) = delete;
    Font &operator=(const Font &) = delete;

    int text_width(const std::string &text, float pixel_height) const;
    // Draws text with its top-left corner at (x, y), blended over the image.
    void draw(Image &image, const std::string &text, int x, int y, float pixel_height, uint32_t colour) const;

private:
    struct Data;
    Data *data_;
};

// A straight stroke of the given width with soft edges, blended over the
// image by its colour's alpha.
void stroke(Image &img, double x0, double y0, double x1, double y1, double width, uint32_t colour);

struct SweepOptions {
    MODULE_VAR_TOKEN token = 0;
    FLOAT64 from = 0.0;
    FLOAT64 to = 0.0;
    int steps = 0;                        // frames, from and to included; at least 2
    int columns = 0;                      // contact sheet columns; 0 picks a near-square grid
};

// The gauge at each value, in order, each frame the gauge's size.
std::vector<Image> sweep_frames(Module &module, const SweepOptions &options);
// The value of frame k.
FLOAT64 sweep_value(const SweepOptions &options, int k);
// Each frame on an opaque panel grey with its value printed beneath it.
std::vector<Image> labelled_frames(const std::vector<Image> &frames, const SweepOptions &options, const Font &font);
// The labelled frames in a grid.
Image contact_sheet(const std::vector<Image> &frames, const SweepOptions &options, const Font &font);

// An animated GIF of equal-sized frames, looping, delay in hundredths of a
// second per frame. Colours are reduced to a palette of 256; fully transparent
// pixels stay transparent.
std::vector<uint8_t> encode_gif(const std::vector<Image> &frames, int delay_centiseconds);

// ---------------------------------------------------------------- panel layouts

// One gauge of a layout file, and the lines its values stand on.
struct LayoutGauge {
    std::string module;                   // as written
    std::string path;                     // from the layout file's folder
    Point position;
    Size size;                            // 0 x 0: its background's size
    int line = 0, module_line = 0, position_line = 0, size_line = 0;
};

// A panel's colour where its layout gives it no background.
constexpr uint32_t PANEL_COLOUR = 0xFF2A2D31;

// A panel as a layout file describes it.
struct PanelLayout {
    std::string file;
    Size size;
    uint32_t colour = PANEL_COLOUR;       // the background, without a BMP
    std::string background;               // a BMP, from the layout file's folder; or empty
    int background_line = 0;
    std::vector<std::pair<MODULE_VAR_TOKEN, FLOAT64>> variables;   // starting values
    std::vector<LayoutGauge> gauges;
};

// A fault of a layout file, its text "FILE:LINE: what is wrong".
struct LayoutError : Error {
    using Error::Error;
};

// A colour "#RRGGBB" as an opaque pixel; false for anything else.
bool parse_colour(const std::string &text, uint32_t &colour);

// Reads a layout file; throws LayoutError for a syntax
// error, an unknown key or a value of the wrong kind.
PanelLayout read_panel_layout(const std::string &path);

// A finding about one gauge of a panel, as the audit and the layout reader
// make them: the rule, the gauge's module as the layout (or the command
// line) names it in the record, and what is wrong.
struct PanelFinding {
    size_t gauge = 0;                     // in panel order
    int line = 0;                         // of the layout file; 0 for gauges side by side
    Finding finding;
    Box where;                            // on the panel as shown, for the audit's sheet
};
// "FILE:LINE: MODULE: what is wrong [rule]"; "MODULE: what is wrong [rule]"
// for gauges side by side.
std::string finding_line(const std::string &layout_file, const PanelFinding &f);

// A layout's panel with its gauges loaded and placed.
struct LayoutPanel {
    Image background;                     // the panel's size as shown
    std::unique_ptr<Panel> panel;
    std::vector<std::string> files;       // each gauge's module file, from the layout file's folder
    // Gauges off the panel and gauges that overlap, at most one finding of
    // each kind per gauge, in panel order.
    std::vector<PanelFinding> placement;
};
// Loads every module and places every gauge, everything at scale times the
// layout's pixels; each module is named as the layout writes it, and
// load_from, when given, names the file to load for a module's file. Throws
// LayoutError for a module that is missing or unusable (the validator's
// finding) or a gauge above GAUGE_SCALE_MAX times its bitmap. A gauge
// reaching outside the panel is placed all the same, with a finding.
LayoutPanel place_layout(const PanelLayout &layout, Simulator &sim, double scale,
                         const std::function<std::string(const std::string &)> &load_from = {});
// Why a gauge whose bitmap is own cannot be shown at size, in a layout's
// words; empty when it can (at most GAUGE_SCALE_MAX times its bitmap).
std::string oversized(Size size, const Image &own);
// The same for drawing the panel: throws LayoutError, the finding's line,
// for a gauge reaching outside the panel too; prints overlapping gauges to
// warnings.
LayoutPanel open_layout(const PanelLayout &layout, Simulator &sim, double scale, FILE *warnings,
                        const std::function<std::string(const std::string &)> &load_from = {});
// For each box, how many of the others it overlaps and the first of them in
// order (boxes.size() for none), in O(n log n) time, however many overlap.
struct Overlaps {
    std::vector<size_t> count, first;
};
Overlaps overlaps(const std::vector<Box> &boxes);
// The background, then every gauge over it, with the panel's corner at (x, y).
void draw_layout(LayoutPanel &layout, Image &onto, int x, int y);
// The same onto a picture that holds the last such draw: only what changed,
// its boxes added to changed (Panel::draw_changes).
void draw_layout(LayoutPanel &layout, Image &onto, int x, int y, std::vector<Box> &changed);

// ---------------------------------------------------------------- audit

// The smallest pointer target the web's accessibility guidelines accept, in
// pixels as shown on each side; and the least lightness difference (CIE L*,
// 0 black to 100 white) by which a gauge's edge ring, darker or lighter than
// both the panel and the gauge within, is a fringe. The panel rules' lines in
// rules.h state both.
constexpr int MIN_TARGET = 24;
constexpr double FRINGE_LIGHTNESS = 20.0;

struct AuditOptions {
    int min_target = MIN_TARGET;
};

// A panel as the audit saw it, for its sheet.
struct PanelAudit {
    Image picture;                        // the panel as drawn, background and all
    std::vector<Box> areas;               // every child area as shown, on the panel
    std::vector<PanelFinding> findings;   // in panel order, each gauge's by rule
};

// Audits a panel as shown, its gauges updated: names and lines say how each
// gauge is named in findings (lines all 0 for gauges side by side), and the
// layout's placement findings join the audit's own.
PanelAudit audit_panel(LayoutPanel &shown, const std::vector<std::string> &names, const std::vector<int> &lines,
                       const AuditOptions &options);
// The panel with every child area outlined, each finding's number where it
// lies, and the findings listed beside it.
Image audit_sheet(const PanelAudit &audit, const std::string &title, const Font &font);

// ---------------------------------------------------------------- view

struct ViewOptions {
    std::vector<std::string> modules;
    std::string layout;                   // a layout file instead of modules side by side
    bool watch = false;                   // reload modules (and the layout) as they are rebuilt
    std::string trace;                    // "time variable value" lines, replayed
    bool hotspots = false;                // outline every child area
    double seconds = 0.0;                 // close after this long; 0 = when the window is closed
};

int view(const ViewOptions &options);

// A rebuilt module tried as the watching window would run it, in this
// process (the window runs the program again for it): loaded under the
// validator and started, then gauges of it installed, initialised, updated and
// drawn at every state compare draws (each needle across its scale, each icon
// at each image, each child mouse area clicked) and killed, and the module
// released. name is the module as messages name it, file what is loaded.
// Throws Error, one finding's line, at the first thing that goes wrong; a
// call that does not return is the watchdog's.
void try_module(const std::string &name, const std::string &file);
// Waits for a process to end, then removes a folder and everything in it
// (for the view's private copies, which a module that faulted keeps locked
// while the process lives).
void remove_when_ended(HANDLE process, const std::string &dir);

// Outlines every child area of a module's gauge, drawn at (x, y) of image.
void draw_hotspots(Image &image, const Module &module, int x, int y);
// The same for a gauge as shown, at whatever size.
void draw_hotspots(Image &image, const Gauge &gauge, int x, int y);

// ---------------------------------------------------------------- bench

// Frames updated and drawn, each needle's variable moving along its scale
// from frame to frame, against a memcpy of the same pixels; and the
// processor's ticks by stage (DrawProfile) and in all.
struct BenchResult {
    int frames = 0;
    size_t gauges = 0, pixels = 0;
    double draw_seconds = 0.0, copy_seconds = 0.0;
    uint64_t stage_ticks[DRAW_STAGES] = {}, ticks = 0;
    uint32_t checksum = 0;            // of what was drawn, so that no loop is left out
};
// A layout's panel drawn as the view window draws it: only what changed, onto
// a picture of the panel, and that shown on a screen of its own.
BenchResult bench_layout(LayoutPanel &layout, Simulator &sim, int frames);
// Each gauge of the panel in a frame of its own; pixels: the gauges' own.
BenchResult bench_gauges(Panel &panel, Simulator &sim, int frames);
void print_bench(const BenchResult &result, FILE *out);

// ---------------------------------------------------------------- driving an element

// Brings a needle or an icon to a displayed value through its own variable,
// as the simulator would: the value callback stands between the two and is
// never inverted, so the variable is searched for. Assumes only that the
// callback does not turn back on itself between two values it is tried at.
// Sets only the element's variable on the simulator.
class ValueDriver {
public:
    ValueDriver(Gauge &gauge, Simulator &sim, const ElementModel &element);
    // The gauge updated with the variable at variable; what the element shows.
    double shown_at(double variable);
    // Leaves the gauge updated with the element showing value (a needle's
    // value, an icon's image number) and returns the variable's value that
    // shows it; nothing when none does. What the module's code does wrong
    // on the way is thrown as Error.
    std::optional<double> reach(double value);
    // The same, but throws Error when no value shows it.
    double show(double value);
    // Leaves a needle at the value of the variable that shows furthest below
    // (or above) its table, and that variable's furthest out among those;
    // false when none shows beyond the end.
    bool beyond(bool upper, double &variable);

private:
    struct Probe {
        double variable, shown;
    };
    Gauge &gauge_;
    Simulator &sim_;
    const ElementModel &element_;
    double span_ = 1.0;
    std::vector<Probe> probes_;
};

// ---------------------------------------------------------------- compare

// Variables' values, by token.
using VariableValues = std::vector<std::pair<MODULE_VAR_TOKEN, FLOAT64>>;

// One state a gauge is drawn at for comparison: a fresh gauge with every
// variable at its starting value but those set here, updated, and perhaps
// clicked once.
struct CompareState {
    std::string key;                  // unique among a gauge's states; names its golden frame
    std::string label;                // what reports print: "needle 0x1100 at entry 3 (60): airspeed_knots = 60"
    VariableValues sets = {};
    bool click = false;
    Point at = {};                    // where, in the gauge's own pixels
    MouseAction action = MouseAction::Left;
    bool after_update = false;        // drawn after the next update, not straight after the click
};

// The states a module is compared at, in order: the start; each needle at
// the variable's value that shows below its table, each entry, halfway
// between neighbours, above the table, and the variable at NaN; each icon at
// each image; each child mouse area clicked at its centre with the first
// action it takes (drawn straight after, and after the next update); then
// the sweep's values, if one is given. Values are found on this module
// through its own value callbacks (ValueDriver); a state no value of the
// variable reaches is left out with a line in notes.
std::vector<CompareState> compare_states(Module &module, const VariableValues &start, const SweepOptions *sweep,
                                         std::vector<std::string> &notes);

// A fresh gauge of the module shown at size, drawn at a state; fully
// transparent pixels are all 0.
Image draw_state(Module &module, Size size, const VariableValues &start, const CompareState &state);
// The gauge's background as shown at size, which every frame starts from;
// fully transparent pixels are all 0.
Image shown_background(Module &module, Size size);

// Where two pictures differ. Pictures of different sizes are compared over
// both, a pixel one of them lacks counting as transparent.
struct Difference {
    size_t pixels = 0;                // pixels that differ in any channel
    int largest = 0;                  // the largest difference of one channel, in levels (0 to 255)
    Bounds box;                       // of the pixels that differ
    bool sizes_differ = false;
};
Difference difference(const Image &old_picture, const Image &new_picture);

// The fields in which two record listings (list_records) differ, one line
// each, "RECORD: FIELD = OLD, now NEW", at most max of them; total counts all.
std::vector<std::string> record_differences(const std::string &old_listing, const std::string &new_listing,
                                            size_t max, size_t &total);

// One gauge compared with another, or with its golden frames, at each size.
struct StateComparison {
    CompareState state;
    Difference difference;
    Image old_frame, new_frame;       // kept for the sheet where it differs beyond the tolerance
};
struct SizeComparison {
    Size old_size, new_size;
    std::vector<StateComparison> states;
};
struct GaugeComparison {
    std::string old_name, new_name;   // as reports name them
    std::vector<std::string> records; // the first fields that differ
    size_t records_differing = 0;
    std::vector<std::string> notes;
    std::vector<SizeComparison> sizes;
};

struct CompareOptions {
    std::vector<double> scales = { 1.0 };   // each gauge at each of these times its own size
    std::optional<SweepOptions> sweep;
    int tolerance = 0;                // levels of one channel that still count as the same
    bool keep_frames = false;         // for a sheet: the frames of states beyond the tolerance
};
// Frames kept for a sheet, by old and new pixels in all: past this, only the
// numbers of a state that differs are kept (a sheet says how many it leaves out).
constexpr size_t KEPT_PIXELS_MAX = size_t(24) << 20;
// Keeps the frames on r for a sheet when the state differs beyond the
// tolerance and the frames kept so far (kept, in pixels) leave room.
void keep_for_sheet(StateComparison &r, Image old_frame, Image new_frame, int tolerance, size_t &kept);
// Both modules at the same states (the old module's, then those of the new
// one that draw something else) and sizes.
GaugeComparison compare_modules(Module &old_module, Module &new_module, const CompareOptions &options);

// States of one size whose differences are the same picture, to be shown
// once: two states beyond the tolerance, their frames kept and of one size,
// are alike when, wherever their old frames agree, their new frames agree
// too, and at least half the pixels that differ in each differ alike (the
// same old and new pixel at the same place) in the other. A face that
// changed colour behind a needle standing elsewhere in each state is one
// difference; a scale entry moved is another at each state it moves. Each
// group lists its states (into SizeComparison::states) in order, the first
// the one shown; a state whose frames were not kept is a group of its own.
struct DifferenceGroup {
    std::vector<size_t> states;
};
std::vector<DifferenceGroup> group_differences(const SizeComparison &s, int tolerance);
// The old picture dimmed, each pixel that differs by even one level over it
// in colour: yellow for one level to red for 255.
Image difference_picture(const Image &old_picture, const Image &new_picture);

// Prints the records' and every state's differences; returns how many states
// differ beyond the tolerance.
size_t print_comparison(const GaugeComparison &c, int tolerance, FILE *out);
// For every group of states beyond the tolerance whose frames were kept:
// old, new and their difference, each pixel that differs by even one level
// shown in colour, labelled with the first state and how many share it; an
// empty picture when no state is beyond.
Image difference_sheet(const std::vector<GaugeComparison> &comparisons, int tolerance, const Font &font);

// ---------------------------------------------------------------- golden frames

// A gauge to save golden frames of: a loaded module, at a size.
struct GoldenSubject {
    Module *module;
    Size size;
    double scale = 1.0;               // what the size was asked as, for the manifest
};
// Writes DIR/manifest.toml (the host's drawing version, the starting values,
// and for every subject its module, size, scale, background, records listing
// and states, each with its frame) and the frames as PNG: a frame holds what
// the gauge draws over its background, which is saved once per size, and
// frames alike are saved once. Files an earlier manifest in DIR named are
// removed first. Prints a line per gauge and size.
void save_golden(const std::string &dir, const std::vector<GoldenSubject> &subjects, const VariableValues &start,
                 const std::optional<SweepOptions> &sweep, FILE *out);
// Each module against every size of its golden frames in DIR, at the states
// the manifest names. Throws Error in one line for a set from another drawing
// version, a module with no frames there, or a file of the set that is
// missing or malformed.
std::vector<GaugeComparison> hold_golden(const std::string &dir, const std::vector<Module *> &modules, int tolerance,
                                         bool keep_frames);

// ---------------------------------------------------------------- calibrate

// A radial mark printed on a face, as seen from a needle's pivot. Radii and
// bearings are measured from the pivot pixel's centre.
struct PrintedMark {
    double bearing = 0.0;             // degrees clockwise from 12 o'clock, where the mark is read
    double reading_radius = 0.0;      // its point nearest the circle the needle's tip draws
    double inner = 0.0, outer = 0.0;  // radii of its ends
    double inner_bearing = 0.0, outer_bearing = 0.0;   // bearings of its ends
    double width = 0.0;               // pixels across
    bool long_mark = false;
};

// The radial marks of a face around a pivot (pixel), read from the picture
// alone: the band of rings nearest tip_radius where the most narrow marks of
// one colour stand side by side. In bearing order from 0; empty when there
// are none.
std::vector<PrintedMark> find_marks(const Image &face, Point pivot, double tip_radius);

// Where a needle stands on one picture of the gauge, found from the pixels in
// which it differs from the face drawn without it.
struct NeedleLine {
    double x = 0.0, y = 0.0;          // a point on its axis (continuous pixels)
    double dx = 0.0, dy = 0.0;        // unit direction, from the pivot towards the tip
    double tip_radius = 0.0;          // from the pivot's centre
    // Bearing from the pivot at which the axis crosses the circle of radius r.
    double bearing_at(Point pivot, double r) const;
};
// Throws Error when no needle can be seen.
NeedleLine measure_needle(const Image &picture, const Image &face, Point pivot);

struct CalibrateOptions {
    std::string marks_file;           // value -> bearing or point pairs; empty: find the marks
    double tolerance = 1.0;           // degrees
};

// One mark against the needle.
struct MarkReading {
    double value = 0.0;
    double printed = 0.0;             // bearing of the mark
    double needle = 0.0;              // bearing of the needle drawn at the value
    double error = 0.0;               // needle - printed, in (-180, 180]: positive is clockwise of the mark
    double radius = 0.0;              // where both are read
    bool long_mark = false;
    bool from_table = false;          // a scale entry stands on this mark
};

struct NeedleCalibration {
    const ElementModel *needle = nullptr;
    Point pivot;
    double tip_radius = 0.0;
    std::vector<PrintedMark> marks;   // found on the face (also with a marks file, for the sheet)
    std::vector<MarkReading> readings;   // in value order
    std::vector<NeedleLine> lines;    // the needle at each reading
    size_t worst = 0;                 // index into readings
    double turn = 0.0;                // signed degrees from the first to the last value; + clockwise
    std::vector<std::string> rests;   // where the needle stands beyond each end of the table
    std::vector<std::string> faults;  // the needle turns back, or does not rest on an end mark
};

// Its needles point into the module's records: the module outlives it and its fit.
struct Calibration {
    std::string path;
    Image face;                       // the gauge's face drawn alone
    std::vector<NeedleCalibration> needles;
    double tolerance = 1.0;
    bool within_tolerance() const;
};

// ---------------------------------------------------------------- fitting the scale table

// A scale table that puts a needle on its marks, from a calibration: each
// mark's error as measured, less what the table itself made of it, is what
// the needle adds wherever it is told to point (its bitmap's pivot, the
// drawing); each entry's point is then the pixel near the needle's tip whose
// bearing, with that added, falls on the mark. Marks between two entries that
// the host's even turning would miss by more than FIT_WITHIN get entries of
// their own; an entry whose value has no mark is kept as it stands, and one
// whose needle already stands within FIT_KEEP of its mark keeps its point.
constexpr double FIT_WITHIN = 0.2;    // degrees
constexpr double FIT_KEEP = 0.1;

struct FittedEntry {
    Point point;
    double value = 0.0;
    double bearing = 0.0;             // of the point from the pivot
    bool on_mark = false;             // false: the table's entry at a value no mark has, kept
    bool kept = false;                // the table's own point, already on its mark
};
// One mark against the fitted table.
struct FittedMark {
    double value = 0.0;
    double printed = 0.0;             // bearing of the mark
    double error_now = 0.0;           // the needle's error with the table as it stands (the reading's)
    double residual = 0.0;            // the needle's error the fitted table leaves, + clockwise
    bool has_entry = false;
};
struct NeedleFit {
    const ElementModel *needle = nullptr;
    std::vector<FittedEntry> entries; // in value order: the table to paste
    std::vector<FittedMark> marks;    // in value order
    size_t worst = 0;                 // index into marks
    std::string advice;               // what the designer does with it
};
struct ScaleFit {
    std::string path;
    std::vector<NeedleFit> needles;
};

// The fitted table of every needle of a calibration (not of its sheet).
ScaleFit fit_scale(const Calibration &c);
// Per needle, the table as source lines of a gauge's description, ready to
// paste over its entries, then each mark's error now and after.
void print_fit(const ScaleFit &f, FILE *out);

// Draws every needle of the module at the value of every printed mark and
// measures it. Throws Error with one line naming the file and the fault for
// a gauge with no needle, a face with no marks, a marks file that does not
// parse or names values off the needle's table.
Calibration calibrate(Module &module, const CalibrateOptions &options);
// One line per mark, then the worst error and the checks of the needle's travel.
void print_calibration(const Calibration &c, FILE *out);
// The face with the marks outlined and the needle's axis at every mark,
// errors beyond the tolerance in red, the worst one labelled.
Image calibration_sheet(const Calibration &c, const Font &font);

// ---------------------------------------------------------------- report

// Text for an HTML page: markup characters as entities, invalid UTF-8 as
// U+FFFD and control characters but tab and line feed dropped, so that a
// name or a finding from a module or a file shows as text and runs nothing.
std::string escape_html(const std::string &text);
// Bytes as base64, for pictures inside a page.
std::string base64(const std::vector<uint8_t> &bytes);

// What a report is made of.
struct ReportOptions {
    std::string layout;               // a layout file, or
    std::vector<std::string> modules; // gauges side by side
    std::string golden;               // a folder of golden frames; empty: none
    int tolerance = 0;                // levels, for the golden frames
};

// One frame the host drew of a gauge, at a state compare draws.
struct ReportFrame {
    CompareState state;
    Image picture;
};

// A finding as the report lists it: from check, audit or calibrate, or of
// the report itself (a golden difference, a file it cannot read).
struct ReportFinding {
    std::string rule;
    Severity severity = Severity::note;
    std::string tool = {};               // "check", "audit", "calibrate", "golden", "layout"
    std::string record = {};             // where in the module, or what
    std::string message = {};
    std::string todo = {};               // one line of what to do
    int number = 0;                   // the audit's number on the panel; 0 for others
    Box where = {};                      // the audit's place on the panel
};

// A module of the report, with what its tools found.
struct ReportModule {
    std::string file;                 // as loaded
    std::string name;                 // as the layout (or the command line) names it
    std::string fault = {};              // why it could not be loaded or run; empty when it was
    // Check's findings, then the calibration's, the golden frames' and a
    // fault while it ran.
    std::vector<ReportFinding> findings = {};
    std::optional<Model> model = {};
    std::optional<Calibration> calibration = {};
    std::string calibration_note = {};   // why it was not calibrated, for a needle gauge
    std::optional<GaugeComparison> golden = {};
    std::string golden_note = {};        // why it was not held against golden frames
};

// A child click area of a gauge, its box as shown, and the events one click
// of it sends the simulator (with the first action it takes).
struct ReportArea {
    MouseArea area;
    std::vector<KeyEvent> sent;
};

// One gauge of the panel.
struct ReportGauge {
    size_t module = 0;                // into Report::modules
    int line = 0;                     // of the layout; 0 for gauges side by side
    Size size;                        // as shown
    Box box;                          // on the panel; 0 x 0 where it is not placed
    std::string fault;                // why it is not shown; empty when it is
    std::vector<ReportFrame> frames;  // at every compare state, the start first
    Image background;                 // as shown, under every frame
    std::vector<ReportArea> areas;
    std::vector<ReportFinding> findings;   // the audit's
};

struct Report {
    std::string title;                // the layout file, or "gauges side by side"
    std::string fault;                // the layout file's, when it cannot be read
    std::string panel_fault;          // why the panel could not be drawn
    std::string golden;               // the golden frames' folder, as given
    std::string golden_fault;         // the golden set's, when it cannot be read
    int tolerance = 0;
    Image panel;                      // as drawn; empty when it could not be
    std::vector<Box> areas;           // every click area on the panel
    std::vector<ReportModule> modules;
    std::vector<ReportGauge> gauges;
    std::vector<std::string> notes;   // states compare leaves out
};

// Loads, checks, audits, calibrates and draws every gauge, and holds each
// against its golden frames. What cannot be read or loaded is said in the
// report, never thrown.
Report gather_report(const ReportOptions &options);
// Every finding of the report, in page order: the report's own, then each
// module's with its first gauge, and each gauge's audit findings; gauge is
// where it lies (into Report::gauges), or gauges.size() for the panel.
struct ListedFinding {
    ReportFinding finding;
    size_t gauge = 0;
};
std::vector<ListedFinding> report_findings(const Report &report);
// A needle's readings, the largest error first (equal errors in the order
// they were read).
std::vector<const MarkReading *> worst_first(const NeedleCalibration &needle);
// The page: one self-contained HTML file.
std::string report_html(const Report &report);

} // namespace panelhost

#endif
