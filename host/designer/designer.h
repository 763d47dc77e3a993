// The panel designer's tools on top of the host library: a linter for gauge
// modules (check), a contact sheet or animation of a needle's travel (sweep),
// a live panel window (view), and what they draw with.
#ifndef HOST_DESIGNER_DESIGNER_H
#define HOST_DESIGNER_DESIGNER_H

#include "panelhost.h"

#include <stdio.h>
#include <string>
#include <vector>

namespace panelhost {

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

// ---------------------------------------------------------------- view

struct ViewOptions {
    std::vector<std::string> modules;
    std::string trace;                    // "time token value" lines, replayed
    bool hotspots = false;                // outline every child area
    double seconds = 0.0;                 // close after this long; 0 = when the window is closed
};

int view(const ViewOptions &options);

// Outlines every child area of a module's gauge, drawn at (x, y) of image.
void draw_hotspots(Image &image, const Module &module, int x, int y);

} // namespace panelhost

#endif
