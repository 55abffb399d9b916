// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Which way a figure is good.
enum class Better
{
    Higher,
    Lower,
};

// The figures of one run, printed at the end one a line as "name: value (higher is better)",
// the value a ratio against a baseline of the same run, the absolute values beside it in
// brackets.
class Report final
{
public:
    void Add(std::string name, Better better, double value, std::string detail);
    void Print() const;

private:
    struct Figure
    {
        std::string name;
        Better better;
        double value;
        std::string detail;
    };
    std::vector<Figure> m_figures;
};

// measured / baseline; not a number, printed "n/a", when the baseline is below `floor`: a ratio
// over a baseline near the timer's resolution, or zero, says nothing.
double Ratio(double measured, double baseline, double floor);

// Durations shorter than this are too near the grain of the clock and the scheduler to divide by.
inline constexpr double kShortestBaselineMs = 1.0;

// printf into a std::string.
std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
