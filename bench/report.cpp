// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/report.h"

#include <cstdarg>
#include <cstdio>

void Report::Add(std::string name, double value, std::string detail)
{
    std::printf("  %s: %.3f  [%s]\n", name.c_str(), value, detail.c_str());
    std::fflush(stdout);
    m_figures.push_back({std::move(name), value, std::move(detail)});
}

void Report::Print() const
{
    std::printf("\nsummary\n");
    for (const Figure& figure : m_figures) {
        std::printf("%s: %.3f  [%s]\n", figure.name.c_str(), figure.value, figure.detail.c_str());
    }
    std::fflush(stdout);
}

std::string Format(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}
