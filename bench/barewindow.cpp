// SPDX-License-Identifier: GPL-3.0-or-later
// netfindra-bench-barewindow: the baseline of the start-up figures, a plain Qt window of the
// program's size and nothing else; prints "shown" when first painted, then "empty MIB".
#include "bench/shownsignal.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(977, 430);
    ShownSignal shown(window, [] { QApplication::quit(); });
    window.show();
    return QApplication::exec();
}
