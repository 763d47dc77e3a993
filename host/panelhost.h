// The panel host stand-in: loads real gauge modules, drives them through their
// lifecycle, draws them and clicks them, doing for our modules what the
// simulator's panel system does. The panelhost program and the end-to-end
// tests are both built on this library.
#ifndef HOST_PANELHOST_H
#define HOST_PANELHOST_H

#include "gauge.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace panelhost {

// Any failure of a module or its data, as one line naming what is wrong.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A picture, 0xAARRGGBB per pixel, rows top down.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Image() = default;
    Image(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    uint32_t &at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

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

private:
    std::string path_;
    HMODULE handle_ = nullptr;
    MODULE_LINKAGE *linkage_ = nullptr;
    MODULE_IMPORT *imports_ = nullptr;
};

// The mouse actions a pilot can make.
enum class MouseAction { Left, Right, Middle, LeftDouble };

// One panel instance of a module's gauge. Construction runs query, install and
// initialize (with the service callback told before and after each stage);
// destruction runs kill.
class Gauge {
public:
    Gauge(Module &module, Simulator &sim);
    ~Gauge();
    Gauge(const Gauge &) = delete;
    Gauge &operator=(const Gauge &) = delete;

    void update();                    // variables into source variables, then value callbacks
    Image draw();                     // generate and plot, into an image the size of the root bitmap

    // Fires the first child area whose box holds (x, y) and whose flags hold the
    // action; returns whether one fired.
    bool click(int x, int y, MouseAction action);
    SINT32 cursor_at(int x, int y) const;   // CURSOR_NONE where no child area lies

    ELEMENT_HEADER *root() const;
    ELEMENT_HEADER *dynamic_element() const;  // the needle or icon over the root
    int width() const;
    int height() const;

private:
    Module &module_;
    Simulator &sim_;
};

// Scale math, as the host applies it.
// Bearing of pt from pivot: degrees clockwise from 12 o'clock, in [0, 360).
double bearing(PIXPOINT pivot, PIXPOINT pt);
// Bearing at which the needle stands for a displayed value: each entry's angle
// is the bearing of its point, the angle runs clockwise from one entry to the
// next, linearly in the value; outside the table it rests on the nearer end.
double needle_bearing(const ELEMENT_NEEDLE &needle, FLOAT64 value);
// Image an icon of switch type 3 shows for a displayed value.
UINT32 icon_picture(const ELEMENT_ICON &icon, FLOAT64 value);

void write_png(const Image &image, const std::string &path);   // throws Error

} // namespace panelhost

#endif
