// Numbers as every tool prints them, so that no report says "-0.0" for a
// value that rounds to nothing; and counts and sizes as they print them.
#include "designer.h"

#include <stdio.h>

namespace panelhost {

namespace {

// A printed number without the minus of a value that rounded to zero.
std::string without_negative_zero(std::string text)
{
    if (text.size() > 1 && text[0] == '-' && text.find_first_of("123456789") == std::string::npos)
        text[0] = '+';
    return text;
}

} // namespace

std::string number(double v)
{
    if (v != v)
        return "NaN";
    char buf[32];
    snprintf(buf, sizeof buf, "%.6g", v);
    std::string text = without_negative_zero(buf);
    return text[0] == '+' ? text.substr(1) : text;
}

std::string fixed(double v, int places, bool sign)
{
    if (v != v)
        return "NaN";
    char buf[64];
    snprintf(buf, sizeof buf, sign ? "%+.*f" : "%.*f", places, v);
    std::string text = without_negative_zero(buf);
    return !sign && text[0] == '+' ? text.substr(1) : text;
}

std::string counted(size_t n, const char *what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

std::string size_text(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

} // namespace panelhost
