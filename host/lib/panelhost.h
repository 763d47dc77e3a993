// The host library's one public header. The panel host stand-in loads real
// gauge modules, drives them through their lifecycle, draws them and clicks
// them, doing for our modules what the simulator's panel system does. The
// panelhost program, the designer's tools and the tests are built on it.
#ifndef HOST_PANELHOST_H
#define HOST_PANELHOST_H

#include "gauge_records.h"
#include "validator.h"

#include <stddef.h>
#include <stdio.h>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace panelhost {

// The colour channels of a pixel; pure black there is the transparent key colour.
constexpr uint32_t RGB_MASK = 0x00FFFFFF;

// Resource ids, codes and versions as people read them: 0x1100.
inline std::string hex(uint32_t v)
{
    char buf[16];
    snprintf(buf, sizeof buf, "0x%X", unsigned(v));
    return buf;
}

// Text as the host keeps it (UTF-8, file names included) and as the system's
// wide functions take it (UTF-16). Invalid sequences become U+FFFD.
std::wstring wide(const std::string &utf8);
std::string narrow(const std::wstring &utf16);
// A file name as the system's wide file functions take it: under Wine, an
// absolute Unix path ("/tmp/a/x.gau") becomes the Windows path Wine maps it
// to; any other is only made UTF-16. Messages name files as the user wrote
// them; this is for opening them.
std::wstring system_path(const std::string &path);
// fopen for a UTF-8 file name, through the system's wide file functions.
FILE *open_file(const std::string &path, const char *mode);
// A whole file read into out; false when it cannot be read.
bool read_file(const std::string &path, std::string &out);
// The program's own file.
std::string program_path();
// The files a file argument stands for, as a Windows program expands its
// arguments itself: a name whose last part holds '*' or '?' stands for
// every file of its folder whose name matches (letters of either case
// alike), in order of name, each named as typed (its folder as written, then
// the file's name); none when no file matches. Any other name stands for
// itself.
bool has_wildcards(const std::string &typed);
std::vector<std::string> matching_files(const std::string &typed);

// Output readable on a console in any code page: where standard output or
// error is a console, the C runtime's text reaches it through the console's
// wide function (console_start, once, first thing); console_finish shows
// what is still on its way, waiting at most wait_ms, in_a_hurry when other
// threads may hold the runtime's locks (the watchdog's last line).
// write_text writes UTF-8 to a handle so, allocating nothing.
void console_start();
void console_finish(DWORD wait_ms, bool in_a_hurry = false);
void write_text(HANDLE out, const char *utf8, size_t size);

// A gauge's or a panel's size in pixels.
struct Size {
    int32_t width = 0, height = 0;
};
// A gauge is shown at most this many times its background's size on each side.
constexpr int GAUGE_SCALE_MAX = 8;

// Seconds on a steady clock, for frame pacing and benchmarks.
double seconds_now();

// Where the time of frames goes, for the bench: processor ticks by stage,
// counted only while draw_profile points to a profile.
enum DrawStage { STAGE_UPDATE, STAGE_NEEDLE, STAGE_ICON, STAGE_COMPOSE, STAGE_PRESENT, DRAW_STAGES };
struct DrawProfile {
    uint64_t ticks[DRAW_STAGES] = {};
};
extern DrawProfile *draw_profile;
uint64_t processor_ticks();
// Counts the ticks from its making to its end to a stage.
class StageTimer {
public:
    explicit StageTimer(DrawStage stage) : stage_(stage), start_(draw_profile ? processor_ticks() : 0) {}
    ~StageTimer()
    {
        if (draw_profile)
            draw_profile->ticks[stage_] += processor_ticks() - start_;
    }
    StageTimer(const StageTimer &) = delete;
    StageTimer &operator=(const StageTimer &) = delete;

private:
    DrawStage stage_;
    uint64_t start_;
};

// The bitmap resource resource_id of a loaded module, read through the
// validator's checked view of it, under whatever language it stands.
Image load_bitmap(HMODULE module, UINT32 resource_id);   // throws Error

struct KeyEvent {
    UINT32 id;
    UINT32 value;
};

// The simulator's side: its variables by token, in the units gauges expect,
// and the events gauges send it. The variables are those of the table in
// frame/variables.h, each with a readable name beside its token.
class Simulator {
public:
    Simulator();                      // every variable at its starting value: 120 knots, gear down, 3000 psi
    // The token of a variable named by its readable name ("airspeed_knots")
    // or by its token written as a number ("61"); 0 when the simulator knows
    // neither.
    static MODULE_VAR_TOKEN token_of(const std::string &name_or_token);
    // A variable's readable name; its token as a number when it has none.
    static std::string name_of(MODULE_VAR_TOKEN token);
    // "airspeed_knots (61), gear_handle (331), ...": for a message about a
    // variable the simulator does not know.
    static std::string known_variables();
    bool has(MODULE_VAR_TOKEN token) const;
    FLOAT64 get(MODULE_VAR_TOKEN token) const;     // throws Error for an unknown token
    void set(MODULE_VAR_TOKEN token, FLOAT64 value);  // throws Error for an unknown token
    // Records the event; KEY_GEAR_TOGGLE toggles the gear between 0 and 1.
    void trigger_key_event(UINT32 id, UINT32 value);
    const std::vector<KeyEvent> &events() const { return events_; }
    // Token and value of every variable, in token order.
    std::vector<std::pair<MODULE_VAR_TOKEN, FLOAT64>> variables() const;
    std::vector<MODULE_VAR_TOKEN> tokens() const;

private:
    struct Variable {
        MODULE_VAR_TOKEN token;
        FLOAT64 value;
    };
    std::vector<Variable> variables_;
    std::vector<KeyEvent> events_;
};

// Calls into a module that check the callee's calling convention: every
// routine the host calls removes its own arguments (FSAPI), and a routine that
// does not leaves the stack off by the bytes it failed to pop. Argument words
// are pushed last first, as the compiler would. A fault inside the call
// (inside the module's code or a system call it made) ends the call, and the
// host goes on after it with its own stack and registers.
struct CheckedResult {
    uint32_t eax;                     // 32-bit result
    FLOAT64 st0;                      // FLOAT64 result, when asked for; else 0
    int32_t stack_delta;              // 0 = callee popped exactly its args
    uint32_t fault = 0;               // 0: the callee returned; else the exception code that ended it
    uint32_t fault_address = 0;       // where
    uint32_t fault_access = 0;        // access violations: 0 read, 1 write, 8 execute
    uint32_t fault_target = 0;        // and the address touched
};
// Who a call calls, for the line a fault or a hang is reported with: the
// module file as the user named it, the record that holds the routine, and
// what the routine is ("update routine", "value callback", "module_init").
struct CallSite {
    const char *file = "";
    const char *record = "";
    const char *name = "";
};
CheckedResult call_checked(const void *routine, std::initializer_list<uint32_t> args, bool returns_float64 = false,
                           const CallSite &site = {});
// What ended a faulted call: "access violation reading 0x00000000 at 0x6F701005".
std::string fault_text(const CheckedResult &r);
// How many calls have been ended by a fault in this process.
int calls_faulted();
// Throw Error("<name>: ... stack off by N bytes") on a mismatch, and
// Error("<name>: <fault>") when the call faulted.
uint32_t call_fsapi(const char *name, const void *routine, std::initializer_list<uint32_t> args);
FLOAT64 call_fsapi_float64(const char *name, const void *routine, std::initializer_list<uint32_t> args);

// Starts the watchdog: when one call into a module (with every call it makes
// back into the host) has not returned after `seconds`, it writes
// prefix + "<file>: <record>: <name>: did not return within N s [module-hang]"
// to standard output or error and ends the process with exit status 1.
void watch_calls(double seconds, const std::string &prefix, bool to_stdout);
// For a program that outlives a call that does not return (the view
// window): from then on the watchdog, instead of ending the process, leaves
// the calling thread suspended for good inside the call, forgets that
// thread's calls and sets the event returned (auto-reset); hung_call() says
// which call it was. The program calls modules from another thread after
// calls_from_this_thread(). Whatever the suspended thread holds (a lock of
// the process, say) stays held.
HANDLE outlive_hangs();
struct HungCall {
    std::string line;                 // "<file>: <record>: <name>: did not return within N s [module-hang]"
    const char *file;                 // the call site's file, as the caller passed it: which module hung
};
HungCall hung_call();
// From now on the calling thread is the one that calls into modules: its
// faults are contained and the watchdog times its calls.
void calls_from_this_thread();
// How many calling threads have been left in a call that did not return.
int calls_abandoned();
// Lets the watchdog time a stretch of system code that runs module code on
// its own (the module's entry point, while the system loads or releases it).
struct CallFrame;
class WatchedScope {
public:
    WatchedScope(const char *file, const char *record, const char *name);
    ~WatchedScope();
    WatchedScope(const WatchedScope &) = delete;
    WatchedScope &operator=(const WatchedScope &) = delete;

private:
    CallFrame *frame_;
};

// An argument word from a pointer.
inline uint32_t word(const void *pointer) { return uint32_t(reinterpret_cast<uintptr_t>(pointer)); }

// Loads a module file through the system's loader, with no dialog box for a
// broken one; throws Error("cannot be loaded as a module: <why>").
HMODULE load_library(const std::string &path);
// From now on, load_library loads a fresh copy of each file, made in a folder
// of its own under dir: every load gets a module of its own, as in a new
// process, even where the same file was loaded before and kept (a module
// that faulted is never released). For running several commands in one
// process; the copies stay until the caller removes dir.
void load_modules_from_copies(const std::string &dir);
// The loaded module seen through its own section table, every section
// readable only where the system mapped readable pages for it.
MappedImage mapped_image(HMODULE module);   // throws Error when the headers do not hold
// Every finding of the validator on a loaded module, value callbacks probed;
// with stop_at_unusable, up to the first that makes it unusable.
Validation validate_loaded(HMODULE module, const std::string &path, bool stop_at_unusable);

// One loaded module file. Loading validates it and refuses it, with Error
// "<file>: <record>: <what is wrong> [<rule>]", at the first finding that
// makes it unusable; then the host writes its service table into ImportTable
// and calls module_init, and a module_init that faults or does not keep to
// FSAPI is refused the same way. Never crashes on a bad file.
class Module {
public:
    // load_from, when given, is the file actually loaded: a copy of path
    // (which every message names), so that path itself can be rebuilt.
    explicit Module(const std::string &path, const std::string &load_from = {});
    // Checking: the whole walk, each finding told to found as it is made,
    // and the module started as loading starts it only when nothing makes it
    // unusable (a start that fails is one more finding). Throws nothing for
    // the module's faults.
    Module(const std::string &path, const std::function<void(const Finding &)> &found);
    ~Module();                        // close(), silently
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;

    const std::string &path() const { return path_; }
    HMODULE handle() const { return handle_; }
    // The host's copies of the module's records and bitmaps.
    const Model &model() const { return model_; }
    // The model scaled to show the gauge at size, made once per size and
    // kept while the module is loaded; the model itself at its own size.
    const Model &model_at(Size size) const;

    // Calls a routine of the module through the checked call, naming it by
    // the record that holds it; throws Error("<record>: <name>: <what went
    // wrong> [<rule>]") when it faults or does not keep to FSAPI. Once a call
    // has faulted, no more of the module's code runs: not its routines, not
    // module_deinit, not its entry point (the module stays loaded).
    uint32_t call(const char *record, const char *name, uint32_t routine, std::initializer_list<uint32_t> args);
    FLOAT64 call_float64(const char *record, const char *name, uint32_t routine, std::initializer_list<uint32_t> args);
    bool faulted() const { return faulted_; }
    // No more of the module's code runs, as after a fault: for a module left
    // in a call that did not return.
    void abandon() { faulted_ = true; }
    // Calls module_deinit and releases the module, reporting what goes wrong.
    void close();

private:
    std::optional<Finding> start();
    void release();
    CheckedResult checked(const char *record, const char *name, uint32_t routine, std::initializer_list<uint32_t> args,
                          bool returns_float64);
    std::string path_;
    HMODULE handle_ = nullptr;
    Model model_;
    bool faulted_ = false;
    bool started_ = false;            // module_init returned; module_deinit is due
    bool closed_ = false;
    mutable std::map<std::pair<int32_t, int32_t>, Model> scaled_;
};

// The mouse actions a pilot can make.
enum class MouseAction { Left, Right, Middle, LeftDouble };
UINT32 mouse_flags(MouseAction action);   // the MOUSE_* bit of an action

// One panel instance of a module's gauge. Construction runs query, install and
// initialize (with the service callback told before and after each stage);
// destruction runs kill. Several instances of one module share its records;
// everything the host works out per instance lives here.
class Gauge {
public:
    // Shown at size, scaled as a whole from its background's size (the
    // default); throws Error for a side of 0 or above GAUGE_SCALE_MAX times it.
    Gauge(Module &module, Simulator &sim, Size size = {});
    ~Gauge();
    Gauge(const Gauge &) = delete;
    Gauge &operator=(const Gauge &) = delete;

    // Variables into source variables, then value callbacks. A needle's
    // turning-speed limit is not applied: it jumps to its value at once, as
    // every needle of ours asks with a limit of 0.
    void update();
    // Generates and plots, into an image the size of the root bitmap; the
    // image stays valid until the next draw or the kill. Only what changed
    // since the last draw is drawn again; its boxes are added to changed.
    const Image &draw(std::vector<Box> *changed = nullptr);
    // Generates and plots straight onto an opaque picture with the gauge's
    // corner at `at`, within the gauge's box; with_background false leaves
    // out the root bitmap, for a picture that has it there already.
    void draw_onto(Image &onto, Point at, bool with_background);
    // The same onto a picture that holds what the last draw_changes onto it
    // left there, unless whole: only where an element moved or changed its
    // image, under's pixels (its corner at under_at of onto) are put back
    // and the elements drawn again, exactly as a whole draw draws them there.
    // The boxes drawn are added to changed.
    void draw_changes(Image &onto, Point at, const Image &under, Point under_at, bool whole,
                      std::vector<Box> &changed);

    // Fires the first child area whose box holds (x, y) and whose flags hold the
    // action; returns whether one fired. (x, y) is a pixel of the gauge as
    // shown; at another size than its own it is mapped back into the
    // gauge's own pixels, which is what the areas and the module see.
    bool click(int x, int y, MouseAction action);
    SINT32 cursor_at(int x, int y) const;   // CURSOR_NONE where no child area lies
    // Whether an opaque pixel of the gauge lies at (x, y) as shown: one that
    // its static images or any image of its icons cover at least half.
    // Needles move, and take no part.
    bool opaque_at(int x, int y) const;
    // Whether a click at (x, y) as shown is the gauge's: on an opaque pixel
    // or in a child area. Elsewhere, on its transparent surround, a click on
    // a panel reaches whatever lies below.
    bool holds(int x, int y) const;

    const Model &model() const;
    const Model &shown_model() const;     // the model at the size shown
    // The root bitmap as the gauge draws it: keyed, at the size shown.
    const Image &background() const;
    // The pixel of the gauge's own background under a pixel as shown.
    Point own_pixel(int x, int y) const;
    const ElementModel *dynamic_element() const;  // the needle or icon over the root
    int width() const;
    int height() const;
    // What the last update gave the dynamic element: the displayed value, and
    // the needle's bearing or the icon's image.
    FLOAT64 displayed_value() const;
    double needle_degrees() const;
    // The displayed value of one dynamic element of the gauge's model, for
    // gauges with more than one.
    FLOAT64 displayed_value(const ElementModel &element) const;
    UINT32 icon_picture_shown() const;

    // Runs the kill stage now, reporting what goes wrong; the destructor
    // does it otherwise, silently. Nothing may be called after it.
    void close();

private:
    struct State;
    friend struct Services;
    void run_stage(int stage, UINT32 argument);
    // Generates and draws onto what the caller set in the state; an Error
    // names the module.
    void run_draw();
    void check_open() const;
    Module &module_;
    Simulator &sim_;
    std::unique_ptr<State> state_;
    bool closed_ = false;
};

// Gauges placed on one panel, driven on one simulator. Each module file is
// loaded once however many gauges show it; the gauges are killed before
// their modules are released.
class Panel {
public:
    static constexpr int GAP = 8;

    // Side by side: every module shows `instances` gauges, left to right, top
    // aligned, GAP pixels apart, each at scale times its own size.
    Panel(const std::vector<std::string> &paths, Simulator &sim, int instances = 1, double scale = 1.0);
    // An empty panel, for gauges placed one by one.
    explicit Panel(Simulator &sim);
    ~Panel();
    Panel(const Panel &) = delete;
    Panel &operator=(const Panel &) = delete;

    // The module of path, loaded (from load_from, when given) unless it is
    // already; throws Error.
    Module &load(const std::string &path, const std::string &load_from = {});
    // A gauge of a loaded module at place, shown at size (default: its own);
    // returns its index; throws Error. The panel grows to hold it.
    size_t place(Module &module, Point at, Size size = {});
    // The panel's size, when it is larger than its gauges reach.
    void set_extent(int width, int height);
    // Loads the module of path anew from load_from and, if it is sound and
    // its gauges start, puts a gauge of it in place of every gauge of the
    // old one, at the same place and size; then kills those and releases
    // the old module, in that order. The simulator's variables are untouched.
    // Throws Error with the old gauges still running.
    void reload(const std::string &path, const std::string &load_from);

    // A gauge whose module's code failed: from now on it shows picture (its
    // size) in its place, runs none of its code and takes no clicks, until
    // its module is reloaded.
    void freeze(size_t k, Image picture);
    bool frozen(size_t k) const { return gauges_[k].frozen.has_value(); }
    // With a handler, an Error from a gauge's update or draw goes to it with
    // the gauge's index, and the panel goes on with the next gauge (drawing
    // the failed one frozen, should the handler have frozen it); without
    // one, to the caller.
    std::function<void(size_t, const Error &)> on_failure;

    size_t size() const { return gauges_.size(); }
    Gauge &gauge(size_t k) { return *gauges_[k].gauge; }
    const Gauge &gauge(size_t k) const { return *gauges_[k].gauge; }
    const Module &module_of(size_t k) const { return *gauges_[k].module; }
    Module &module_of(size_t k) { return *gauges_[k].module; }
    Point place(size_t k) const { return gauges_[k].place; }
    int width() const { return width_; }
    int height() const { return height_; }

    void update();                    // every gauge, in panel order
    // Draws every gauge at its place, with the panel's corner at (x, y) of
    // onto: blended over what is there, or copied as it is.
    void draw(Image &onto, int x, int y, bool blend);
    // Draws the panel on a background of its own size, as a frame at a time
    // must: the background with every gauge's own over it is put together
    // once (and again when a gauge changes), so that each frame copies that
    // and draws only what moves. Gauges that overlap are drawn whole.
    void draw_over(const Image &background, Image &onto, int x, int y);
    // The same onto a picture that holds what the last draw_changes left
    // there and nothing drawn over it since: only what changed is drawn, and
    // the boxes drawn are added to changed. Drawn whole the first time, onto
    // another picture or place, after a gauge changed, and after draw or
    // draw_over.
    void draw_changes(const Image &background, Image &onto, int x, int y, std::vector<Box> &changed);
    // The gauge a click at a point of the panel reaches: the last placed that
    // holds the point (an opaque pixel or a child area there); and the
    // point in its pixels as shown.
    Gauge *at(int x, int y, int &gx, int &gy);
    void close();                     // kills every gauge and releases the modules, reporting what goes wrong

private:
    struct Placed {
        Module *module;
        std::unique_ptr<Gauge> gauge;
        Point place;
        Size size;                    // as asked for
        std::optional<Image> frozen;
        bool frozen_drawn = false;    // by draw_changes, since it froze
    };
    bool overlapping() const;
    // Runs work on gauge k, handing an Error to on_failure when there is one.
    template <typename F> bool contained(size_t k, F &&work);
    Simulator &sim_;
    std::vector<std::unique_ptr<Module>> modules_;
    std::vector<Placed> gauges_;
    int width_ = 0, height_ = 0;
    // The background with every gauge's own under the moving parts, and
    // the background it was made from; empty when a gauge has changed.
    Image base_;
    const Image *base_from_ = nullptr;
    bool make_base(const Image &background);   // true when it was made anew
    // Where draw_changes last drew: the picture, its size, the panel's corner on it.
    const Image *drawn_on_ = nullptr;
    Box drawn_at_;
};

// Scale math, as the host applies it.
// Bearing of pt from pivot: degrees clockwise from 12 o'clock, in [0, 360).
double bearing(Point pivot, Point pt);
inline double bearing(PIXPOINT pivot, PIXPOINT pt) { return bearing(Point{ pivot.x, pivot.y }, Point{ pt.x, pt.y }); }
// Bearing at which a needle stands for a displayed value: each entry's angle
// is the bearing of its point from the pivot, the angle runs clockwise from
// one entry to the next, linearly in the value; outside the table it rests on
// the nearer end, and a value that is not a number rests on the first entry.
double needle_bearing(const ElementModel &needle, FLOAT64 value);
// Image an icon of switch type 3 shows for a displayed value: the nearest
// image by rounding (halves away from zero), clamped to the images there are;
// a value that is not a number shows image 0.
UINT32 icon_picture(const ElementModel &icon, FLOAT64 value);

// Drawing. With key, pure black source pixels are transparent; with clip,
// nothing is drawn outside that box of dst.
void blit(Image &dst, const Image &src, int x, int y, bool key, const Box *clip = nullptr);
// The smallest box holding both (a box without area holds nothing), and the
// part the two have in common (none: a box without area).
Box united(const Box &a, const Box &b);
Box common(const Box &a, const Box &b);
// Draws src over dst at (x, y) by its alpha, clipped to dst.
void composite(Image &dst, const Image &src, int x, int y);
// Draws a needle bitmap (pointing to +x) turned to a bearing about its inner
// point ofs, with that point on pivot of dst; anti-aliased, the key colour
// filtered as fully transparent so that no dark fringe appears.
void draw_needle(Image &dst, const Image &needle, Point pivot, Point ofs, double degrees, bool key);
// The linear part of where a needle bitmap lands: a bitmap vector (x, y)
// goes to (xx x + xy y, yx x + yy y) on the picture.
struct NeedleMatrix {
    double xx, xy, yx, yy;
};
// The turn of a needle bitmap (pointing to +x) to a bearing.
NeedleMatrix needle_turn(double degrees);
// A needle bitmap drawn with its point (ox, oy) on (px, py) of dst, in
// continuous coordinates (a pixel's centre is at +0.5), through the matrix m;
// filtered as above.
void draw_needle(Image &dst, const Image &needle, double px, double py, double ox, double oy, const NeedleMatrix &m,
                 bool key);
// A needle bitmap made ready to draw once: keyed, premultiplied, with a
// transparent border of one pixel.
struct NeedleImage {
    int width = 0, height = 0;
    std::vector<uint32_t> texels;
};
NeedleImage prepare_needle(const Image &needle, bool key);
// With clip, nothing is drawn outside that box of dst; with only as well,
// just the pixels inside only are drawn, each exactly as a draw without it
// draws it, so that a part of a picture can be drawn again on its own.
void draw_needle(Image &dst, const NeedleImage &needle, double px, double py, double ox, double oy,
                 const NeedleMatrix &m, const Box *clip = nullptr, const Box *only = nullptr);
// The box of dst (within clip) that the same draw_needle may touch; empty
// when it touches nothing.
Box needle_box(const Image &dst, const NeedleImage &needle, double px, double py, double ox, double oy,
               const NeedleMatrix &m, const Box *clip = nullptr);
// Draws src over dst at (x, y) by src's own alpha, clipped to dst: what is
// opaque is copied, what is transparent left, what is partly covered blended.
void blend(Image &dst, const Image &src, int x, int y, const Box *clip = nullptr);

// A picture resampled to width x height: by the area each new pixel covers
// when shrinking, by a cubic filter when enlarging, each axis on its own; with
// key, pure black counts as transparent. Worked in premultiplied colour, so
// that transparent pixels add no colour to the edges; the result has alpha.
Image resample(const Image &src, int width, int height, bool key);
// A gauge's model as shown at width x height: every element bitmap resampled
// (keyed by its element's image flags), every position, needle pivot and
// offset, scale point and mouse box scaled by the same factors. A needle's
// bitmap is scaled evenly by the smaller factor; drawing stretches it the
// rest of the way as it turns. Addresses and everything else stay the
// module's.
Model scaled_model(const Model &model, int width, int height);

// The version of the host's drawing. Whoever changes a pixel that drawing
// gives (the gauge's plot, needles, blending, resampling, keying) bumps it:
// golden frames record the version that drew them, and frames of another
// version are told apart from a gauge that changed.
constexpr int DRAWING_VERSION = 1;

// A picture as the bytes of a PNG file; throws Error for an empty one.
std::vector<uint8_t> encode_png(const Image &image);
void write_png(const Image &image, const std::string &path);   // throws Error
// A PNG file as 0xAARRGGBB pixels; throws Error naming the file and what is
// wrong with it.
Image read_png(const std::string &path);

// The smallest box, first to last column and row, that holds every pixel
// that is not pure black; all -1 for a picture that is black throughout.
struct Bounds {
    int left = -1, top = -1, right = -1, bottom = -1;
};
Bounds drawn_bounds(const Image &image);

} // namespace panelhost

#endif
