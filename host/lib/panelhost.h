// The host library's one public header. The panel host stand-in loads real
// gauge modules, drives them through their lifecycle, draws them and clicks
// them, doing for our modules what the simulator's panel system does. The
// panelhost program, the designer's tools and the tests are built on it.
#ifndef HOST_PANELHOST_H
#define HOST_PANELHOST_H

#include "gauge_records.h"

#include <stddef.h>
#include <stdio.h>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace panelhost {

// Any failure of a module or its data, as one line naming what is wrong.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The colour channels of a pixel; pure black there is the transparent key colour.
constexpr uint32_t RGB_MASK = 0x00FFFFFF;

// Resource ids, codes and versions as people read them: 0x1100.
inline std::string hex(uint32_t v)
{
    char buf[16];
    snprintf(buf, sizeof buf, "0x%X", unsigned(v));
    return buf;
}

// Seconds on a steady clock, for frame pacing and benchmarks.
double seconds_now();

// A picture, 0xAARRGGBB per pixel (not premultiplied), rows top down.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Image() = default;
    Image(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    uint32_t &at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Decodes a device-independent bitmap as a bitmap resource holds it: a
// BITMAPINFOHEADER, for 8 bits a colour table, then bottom-up rows padded to
// 4 bytes; uncompressed, one plane, 24 or 8 bits. Every pixel comes out opaque.
// Throws Error on anything else; never reads outside data[0, size).
Image decode_dib(const uint8_t *data, size_t size);
// The bitmap resource resource_id of a module, under whatever language it stands.
Image load_bitmap(HMODULE module, UINT32 resource_id);   // throws Error

struct KeyEvent {
    UINT32 id;
    UINT32 value;
};

// The simulator's side: its variables by token, in the units gauges expect,
// and the events gauges send it.
class Simulator {
public:
    Simulator();                      // a panel's default state: 120 knots, gear down, 3000 psi
    bool has(MODULE_VAR_TOKEN token) const;
    FLOAT64 get(MODULE_VAR_TOKEN token) const;     // throws Error for an unknown token
    void set(MODULE_VAR_TOKEN token, FLOAT64 value);  // throws Error for an unknown token
    // Records the event; KEY_GEAR_TOGGLE toggles the gear between 0 and 1.
    void trigger_key_event(UINT32 id, UINT32 value);
    const std::vector<KeyEvent> &events() const { return events_; }
    // Token and value of every variable, in token order.
    std::vector<std::pair<MODULE_VAR_TOKEN, FLOAT64>> variables() const;

private:
    struct Variable {
        MODULE_VAR_TOKEN token;
        FLOAT64 value;
    };
    std::vector<Variable> variables_;
    std::vector<KeyEvent> events_;
};

// One loaded module file. Loading checks everything a host relies on and
// throws Error("<file>: <what is wrong>") otherwise; never crashes on a bad file.
class Module {
public:
    explicit Module(const std::string &path);
    ~Module();                        // module_deinit, FreeLibrary
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;

    const std::string &path() const { return path_; }
    HMODULE handle() const { return handle_; }
    MODULE_LINKAGE *linkage() const { return linkage_; }
    GAUGEHDR *header() const { return linkage_->gauge_table[0]; }
    // Whether [address, address + size) lies inside the loaded module image.
    bool holds(const void *address, size_t size) const;

private:
    void check();
    std::string path_;
    HMODULE handle_ = nullptr;
    size_t image_size_ = 0;
    MODULE_LINKAGE *linkage_ = nullptr;
    MODULE_IMPORT *imports_ = nullptr;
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
    Gauge(Module &module, Simulator &sim);
    ~Gauge();
    Gauge(const Gauge &) = delete;
    Gauge &operator=(const Gauge &) = delete;

    // Variables into source variables, then value callbacks. A needle's
    // turning-speed limit is not applied: it jumps to its value at once, as
    // every needle of ours asks with a limit of 0.
    void update();
    // Generates and plots, into an image the size of the root bitmap; the
    // image stays valid until the next draw or the kill.
    const Image &draw();

    // Fires the first child area whose box holds (x, y) and whose flags hold the
    // action; returns whether one fired.
    bool click(int x, int y, MouseAction action);
    SINT32 cursor_at(int x, int y) const;   // CURSOR_NONE where no child area lies

    ELEMENT_HEADER *root() const;
    ELEMENT_HEADER *dynamic_element() const;  // the needle or icon over the root
    int width() const;
    int height() const;
    // What the last update gave the dynamic element: the displayed value, and
    // the needle's bearing or the icon's image.
    FLOAT64 displayed_value() const;
    double needle_degrees() const;
    UINT32 icon_picture_shown() const;

    // Runs the kill stage now, reporting what goes wrong; the destructor
    // does it otherwise, silently. Nothing may be called after it.
    void close();

private:
    struct State;
    friend struct Services;
    void run_stage(int stage, UINT32 argument);
    void check_open() const;
    Module &module_;
    Simulator &sim_;
    std::unique_ptr<State> state_;
    bool closed_ = false;
};

// Gauges side by side on one panel, driven on one simulator: each module is
// loaded once and shows `instances` gauges, left to right, top aligned, GAP
// pixels apart. The gauges are killed before their modules are released.
class Panel {
public:
    static constexpr int GAP = 8;

    Panel(const std::vector<std::string> &paths, Simulator &sim, int instances = 1);
    ~Panel();
    Panel(const Panel &) = delete;
    Panel &operator=(const Panel &) = delete;

    size_t size() const { return gauges_.size(); }
    Gauge &gauge(size_t k) { return *gauges_[k].gauge; }
    const Gauge &gauge(size_t k) const { return *gauges_[k].gauge; }
    const Module &module_of(size_t k) const { return *gauges_[k].module; }
    PIXPOINT place(size_t k) const { return gauges_[k].place; }
    int width() const { return width_; }
    int height() const { return height_; }

    void update();                    // every gauge, in panel order
    // Draws every gauge at its place, with the panel's corner at (x, y) of
    // onto: blended over what is there, or copied as it is.
    void draw(Image &onto, int x, int y, bool blend);
    // The gauge under a point of the panel, and the point in its own pixels.
    Gauge *at(int x, int y, int &gx, int &gy);
    void close();                     // kills every gauge, reporting what goes wrong

private:
    struct Placed {
        Module *module;
        std::unique_ptr<Gauge> gauge;
        PIXPOINT place;
    };
    std::vector<std::unique_ptr<Module>> modules_;
    std::vector<Placed> gauges_;
    int width_ = 0, height_ = 0;
};

// Scale math, as the host applies it.
// Bearing of pt from pivot: degrees clockwise from 12 o'clock, in [0, 360).
double bearing(PIXPOINT pivot, PIXPOINT pt);
// Bearing at which the needle stands for a displayed value: each entry's angle
// is the bearing of its point, the angle runs clockwise from one entry to the
// next, linearly in the value; outside the table it rests on the nearer end,
// and a value that is not a number rests on the first entry.
double needle_bearing(const ELEMENT_NEEDLE &needle, FLOAT64 value);
// Image an icon of switch type 3 shows for a displayed value: the nearest
// image by rounding (halves away from zero), clamped to the images there are;
// a value that is not a number shows image 0.
UINT32 icon_picture(const ELEMENT_ICON &icon, FLOAT64 value);

// Drawing. With key, pure black source pixels are transparent.
void blit(Image &dst, const Image &src, int x, int y, bool key);
// Draws src over dst at (x, y) by its alpha, clipped to dst.
void composite(Image &dst, const Image &src, int x, int y);
// Draws a needle bitmap (pointing to +x) turned to a bearing about its inner
// point ofs, with that point on pivot of dst; anti-aliased, the key colour
// filtered as fully transparent so that no dark fringe appears.
void draw_needle(Image &dst, const Image &needle, PIXPOINT pivot, PIXPOINT ofs, double degrees, bool key);

void write_png(const Image &image, const std::string &path);   // throws Error

// The transparent surround of a gauge picture: pure black (000000) is the
// transparent colour, so it may only stand in one region that reaches the
// picture's border; a black pixel elsewhere would be a hole in the instrument.
inline bool is_black(uint32_t pixel) { return (pixel & RGB_MASK) == 0; }
struct Pixel {
    int x, y;
};
// Black pixels that cannot be reached from the border through black
// neighbours (left, right, up, down): holes inside the picture.
std::vector<Pixel> black_holes(const Image &image);
// The smallest box, first to last column and row, that holds every pixel
// that is not pure black; all -1 for a picture that is black throughout.
struct Bounds {
    int left = -1, top = -1, right = -1, bottom = -1;
};
Bounds drawn_bounds(const Image &image);

// Calls into a module that check the callee's calling convention: every
// routine the host calls removes its own arguments (FSAPI), and a routine that
// does not leaves the stack off by the bytes it failed to pop. Argument words
// are pushed last first, as the compiler would.
struct CheckedResult {
    uint32_t eax;                     // 32-bit result
    FLOAT64 st0;                      // FLOAT64 result, when asked for; else 0
    int32_t stack_delta;              // 0 = callee popped exactly its args
};
CheckedResult call_checked(const void *routine, std::initializer_list<uint32_t> args, bool returns_float64 = false);
// Throw Error("<name>: ... stack off by N bytes") on a mismatch.
uint32_t call_fsapi(const char *name, const void *routine, std::initializer_list<uint32_t> args);
FLOAT64 call_fsapi_float64(const char *name, const void *routine, std::initializer_list<uint32_t> args);
// An argument word from a pointer.
inline uint32_t word(const void *pointer) { return uint32_t(reinterpret_cast<uintptr_t>(pointer)); }

} // namespace panelhost

#endif
