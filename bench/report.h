// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The figures of one run, printed at the end one a line as "name: value", the value a ratio
// against a baseline of the same run, the absolute values beside it in brackets.
class Report final
{
public:
    void Add(std::string name, double value, std::string detail);
    void Print() const;

private:
    struct Figure
    {
        std::string name;
        double value;
        std::string detail;
    };
    std::vector<Figure> m_figures;
};

// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
