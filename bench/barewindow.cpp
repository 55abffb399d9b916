// SPDX-License-Identifier: GPL-3.0-or-later
// netfindra-bench-barewindow [--list]: the baselines of the start-up figures, a plain Qt window
// of the program's size; prints "shown" when first painted, then "empty MIB". With --list it
// pays what every real window pays before its first paint: one label and one empty list view
// under a header of the JSON family's eleven captions, so its text is looked up and shaped.
#include "bench/shownsignal.h"
#include "protocol/columns.h"

#include <cstring>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <string>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(977, 430);
    if (argc > 1 && std::strcmp(argv[1], "--list") == 0) {
        auto* label = new QLabel(QStringLiteral("Adapter:"), &window);
        label->setGeometry(10, 16, 40, 13);
        auto* captions = new QStandardItemModel(0, static_cast<int>(kJsonColumnCount), &window);
        for (std::size_t column = 0; column < kJsonColumnCount; ++column) {
            captions->setHeaderData(
                static_cast<int>(column), Qt::Horizontal,
                QString::fromStdString(std::string{kJsonColumns[column].caption}));
        }
        auto* list = new QTableView(&window);
        list->setModel(captions);
        list->verticalHeader()->hide();
        list->setGeometry(10, 71, 951, 219);
    }
    ShownSignal shown(window, [] { QApplication::quit(); });
    window.show();
    return QApplication::exec();
}
