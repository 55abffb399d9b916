#include "app/errorreport.h"
#include "app/utility.h"

#include <memory>
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::unique_ptr<TForm1> form;
    // A window that cannot be made (its listener port taken, say) is reported, never shown.
    ReportingErrors([&form] { form = std::make_unique<TForm1>(); });
    if (!form) {
        return 1;
    }
    form->show();
    return QApplication::exec();
}
