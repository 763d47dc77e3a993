// What panelhost's subcommands share in reading their command lines: the
// usage error, numbers in option values, and the exit codes.
#ifndef HOST_COMMAND_LINE_H
#define HOST_COMMAND_LINE_H

#include <stdexcept>
#include <stdlib.h>
#include <string>

namespace panelhost {

constexpr int EXIT_FAULT = 1;         // a finding, or a module that cannot be loaded or drawn
constexpr int EXIT_USAGE = 2;

// A command line the program cannot take; reported with the usage text.
struct Usage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline double real_number(const std::string &text, const char *what)
{
    char *end = nullptr;
    const double v = strtod(text.c_str(), &end);
    if (text.empty() || *end)
        throw Usage(std::string(what) + " must be a number, not '" + text + "'");
    return v;
}

inline long whole_number(const std::string &text, const char *what)
{
    char *end = nullptr;
    const long v = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end)
        throw Usage(std::string(what) + " must be a whole number, not '" + text + "'");
    return v;
}

} // namespace panelhost

#endif
