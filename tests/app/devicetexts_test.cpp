// SPDX-License-Identifier: GPL-3.0-or-later
// Markup in a device's or a file's text, fed through every place the window shows such text: it
// must read as the text it is, never be rendered.
#include "app/devicelistview.h"
#include "app/errorreport.h"
#include "app/savedialog.h"
#include "app/sendquestion.h"
#include "app/viewrows.h"
#include "lists/devicelistmodel.h"
#include "search/records/csv.h"
#include "tests/app/formfixture.h"
#include "tests/lists/takenrows.h"

#include <functional>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <string>
#include <vector>

namespace {

const char* const kMarkup[] = {"<b>bold</b>", "<img src=x.png>",
                               "<a href=\"http://x.test/\">go</a>",
                               "<font color=red size=7>big</font>"};

// The text a reader sees of `text` shown in `format`.
QString Rendered(const QString& text, Qt::TextFormat format = Qt::AutoText)
{
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text))) {
        return text;
    }
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

std::vector<std::string> JsonDevice(const std::string& mac, const std::string& ip,
                                    const std::string& product = "QM7093E")
{
    return {product, "2.1.4", "False", ip,   "255.255.255.0", "192.168.1.1", mac,
            "True",  "80",    "False", "443"};
}

class DeviceTextsTest : public FormTest
{
protected:
    void TearDown() override
    {
        SetOpenPathQuestion({});
        QToolTip::hideText();
        FormTest::TearDown();
    }

    DeviceListView& List() { return Find<DeviceListView>("Production_List"); }

    void Fill(const std::vector<std::vector<std::string>>& devices)
    {
        DeviceListModel& rows = RowsOf(List());
        EmptyRows(rows);
        for (const auto& device : devices) {
            TakeRow(rows, device);
        }
        rows.Flush();
        // The shown rows follow at the next turn of the event loop.
        QCoreApplication::processEvents();
    }

    // What the tip over `at` in `widget` shows, as a reader sees it; empty when none shows.
    static QString TipOver(QWidget& widget, QPoint at)
    {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, at, widget.mapToGlobal(at));
        QApplication::sendEvent(&widget, &help);
        return QToolTip::isVisible() ? Rendered(QToolTip::text()) : QString();
    }

    QString RowTip(int row)
    {
        return TipOver(*List().viewport(),
                       List().visualRect(List().model()->index(row, 1)).center());
    }

    // The row menu of the first row, open.
    QMenu& MenuOfFirstRow()
    {
        const QPoint at = List().visualRect(List().model()->index(0, 0)).center();
        List().selectRow(0);
        List().setCurrentIndex(List().model()->index(0, 0));
        QContextMenuEvent key(QContextMenuEvent::Keyboard, at, List().viewport()->mapToGlobal(at));
        QApplication::sendEvent(List().viewport(), &key);
        return *List().findChild<QMenu*>("RowMenu");
    }

    // As a double click on it: the entry is disabled, and the status line says why.
    void OpenPageOfFirstRow()
    {
        List().selectRow(0);
        List().setCurrentIndex(List().model()->index(0, 0));
        emit List().doubleClicked(List().model()->index(0, 0));
    }

    // What the modal box `open` brings up shows, as a reader sees it; the box is closed at once.
    static QString BoxText(const std::function<void()>& open)
    {
        QString shown;
        QTimer::singleShot(0, [&shown] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            shown = Rendered(label->text(), label->textFormat());
            box->reject();
        });
        open();
        return shown;
    }
};

TEST_F(DeviceTextsTest, MarkupInADevicesOrAFilesTextIsShownAsTextEverywhere)
{
    QTemporaryDir folder;
    const struct Surface
    {
        const char* name;
        std::function<QString(const QString& markup)> show; // what a reader sees of it
    } surfaces[] = {
        // Before any row is flagged: the rows filled here are no search, which would clear the
        // flags.
        {"a compared row's tip",
         [this, &folder](const QString& markup) {
             // A tab never searched has nothing to compare.
             Find<QPushButton>("Refresh").click();
             Fill({JsonDevice("02-00-00-00-00-01", "10.0.0.9")});
             const QString path = folder.filePath(QStringLiteral("inventory.csv"));
             QFile file(path);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray::fromStdString("family,product,mac\njson," +
                                                  CsvField(markup.toStdString()) +
                                                  ",02-00-00-00-00-01\n"));
             file.close();
             SetOpenPathQuestion([path](QWidget*, const QString&) { return path; });
             m_errors.Clear();
             List().findChild<QAction*>("CompareInventory")->trigger();
             QCoreApplication::processEvents();
             EXPECT_EQ(m_errors.Texts(), QStringList());
             return RowTip(0);
         }},
        {"a flagged row's tip",
         [this](const QString& markup) {
             Fill({JsonDevice(markup.toStdString(), "10.0.0.5"), JsonDevice("02-00", "10.0.0.5")});
             return RowTip(1);
         }},
        {"the disabled web page entry's tip",
         [this](const QString& markup) {
             Fill({JsonDevice("02-00", markup.toStdString())});
             QMenu& menu = MenuOfFirstRow();
             const QString shown = TipOver(
                 menu, menu.actionGeometry(List().findChild<QAction*>("OpenWebPage")).center());
             menu.close();
             return shown;
         }},
        {"the status line",
         [this](const QString& markup) {
             Fill({JsonDevice("02-00", markup.toStdString())});
             OpenPageOfFirstRow();
             const auto& status = Find<QLabel>("StatusLabel");
             // Its two lines are one text.
             return Rendered(status.text(), status.textFormat())
                 .replace(QLatin1Char('\n'), QLatin1Char(' '));
         }},
        {"the status line's tip",
         [this](const QString& markup) {
             Fill({JsonDevice("02-00", markup.toStdString())});
             OpenPageOfFirstRow();
             auto& status = Find<QLabel>("StatusLabel");
             return TipOver(status, status.rect().center());
         }},
        {"an error box",
         [](const QString& markup) {
             const ErrorSink capture = SetErrorSink({});
             const QString shown = BoxText([&markup] { ReportError(markup); });
             SetErrorSink(capture);
             return shown;
         }},
        {"a question box",
         [this](const QString& markup) {
             return BoxText([this, &markup] { AskToConfirm(&Form(), markup); });
         }},
    };
    for (const Surface& surface : surfaces) {
        for (const char* markup : kMarkup) {
            SCOPED_TRACE(std::string(surface.name) + ": " + markup);
            const QString shown = surface.show(QString::fromUtf8(markup));
            EXPECT_TRUE(shown.contains(QString::fromUtf8(markup))) << shown.toStdString();
        }
    }
}

} // namespace
