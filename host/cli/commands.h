// What the panelhost program's commands read from the command line, and the
// commands themselves. main.cpp lists them in one table with their options.
#ifndef HOST_CLI_COMMANDS_H
#define HOST_CLI_COMMANDS_H

#include "panelhost.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace panelhost::cli {

constexpr int EXIT_FAULT = 1;         // a finding, or a module that cannot be loaded or drawn
constexpr int EXIT_USAGE = 2;

// How long one call into a module may take before the watchdog ends the
// program; PANELHOST_CALL_SECONDS overrides it (the tests' hanging modules).
double call_limit_seconds();

// A command line the program cannot take, found after parsing (an unknown
// token, a malformed --set); reported with the command's usage.
struct Usage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Every option of every command; each command reads the ones its table row adds.
struct Options {
    std::string gauge;                // the one GAUGE.gau of a command that takes one
    std::vector<std::string> modules; // the GAUGE.gau arguments of one that takes several
    std::vector<std::string> sets;    // --set NAME=VALUE or TOKEN=VALUE
    std::string out;
    int instances = 1;
    int frames = 1000;
    std::string button = "left";
    bool double_click = false;
    bool hotspots = false;
    int x = 0, y = 0;
    bool list = false;
    bool in_process = false;          // check: this process checks the files itself
    std::string name_as;              // trial --as: the module's name in messages
    uint32_t after = 0;               // cleanup --after: the process handle to wait for
    std::string copies;               // batch: where modules are copied to be loaded
    std::string token;                // sweep --token: a variable's name or token
    double from = 0.0, to = 0.0;
    int steps = 0, columns = 0;
    bool gif = false;
    std::string trace;
    double seconds = 0.0;
    std::string marks;                // calibrate --marks
    double tolerance = 1.0;           // calibrate --tolerance, degrees
    bool fit = false;                 // calibrate --fit
    std::string layout;               // --layout FILE.toml
    double scale = 1.0;               // --scale F, of the whole picture
    bool watch = false;
    int min_target = 0;               // audit --min-target; 0: the default
    std::string severity = "note";    // audit and report --severity: the least that fails
    std::string background;           // audit --background "#RRGGBB"
    std::string save;                 // compare --save DIR
    std::string golden;               // compare and report --golden DIR
    std::vector<double> scales;       // compare --scale, repeatable
    int levels = 0;                   // compare and report --tolerance, levels of one channel
    bool fail_on_records = false;
};

int render(const Options &o);
int click(const Options &o);
int panel(const Options &o);
int bench(const Options &o);
int check(const Options &o);
int records(const Options &o);
int sweep(const Options &o);
int view(const Options &o);
int trial(const Options &o);
int cleanup(const Options &o);
int calibrate(const Options &o);
int audit(const Options &o);
int compare(const Options &o);
int report(const Options &o);

} // namespace panelhost::cli

#endif
