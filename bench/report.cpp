// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/report.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace {

// Prints one figure as "name: value (way)  [detail]". A NaN value, which Ratio returns for a
// baseline under its floor, is printed as "n/a" in place of the number.
void PrintFigure(const char* indent, const std::string& name, Better better, double value,
                 const std::string& detail)
{
    const char* way = better == Better::Higher ? "higher is better" : "lower is better";
    if (std::isnan(value)) {
        std::printf("%s%s: n/a (%s)  [%s]\n", indent, name.c_str(), way, detail.c_str());
    } else {
        std::printf("%s%s: %.3f (%s)  [%s]\n", indent, name.c_str(), value, way, detail.c_str());
    }
}

} // namespace

// Prints the figure as soon as it is added and flushes, so figures show while a long run is still
// going. Each one is also kept so that Print can list them all again in the summary.
void Report::Add(std::string name, Better better, double value, std::string detail)
{
    PrintFigure("  ", name, better, value, detail);
    std::fflush(stdout);
    m_figures.push_back({std::move(name), better, value, std::move(detail)});
}

void Report::Print() const
{
    std::printf("\nsummary\n");
    for (const Figure& figure : m_figures) {
        PrintFigure("", figure.name, figure.better, figure.value, figure.detail);
    }
    std::fflush(stdout);
}

// For example, measured 30 and baseline 10 with floor 1 give 3. A baseline of 0.5 or 0 gives NaN
// instead of a misleading or infinite quotient.
double Ratio(double measured, double baseline, double floor)
{
    return baseline >= floor ? measured / baseline : std::numeric_limits<double>::quiet_NaN();
}

// vsnprintf stops at the buffer's size, so any text longer than 511 characters is cut short rather
// than overflowing.
std::string Formatted(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}
