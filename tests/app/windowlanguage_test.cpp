// SPDX-License-Identifier: GPL-3.0-or-later
// The window in German keeps its layout, and in English is exactly as it always was.
#include "tests/app/formfixture.h"
#include "translations/languages.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <vector>

namespace {

// Every text of the window a person sees, in a fixed order: labels, buttons, boxes' place
// holders and tips, tabs, list captions, accessible names.
std::vector<std::string> TextsOf(const QWidget& form)
{
    // Each widget adds one entry per text kind it has, then one tooltip-and-accessible-name entry,
    // so comparing two results checks the count and order of texts as well as their wording.
    std::vector<std::string> texts;
    // findChildren searches recursively through the whole tree under the form, and the order of
    // the list follows the object tree, so two forms built the same way give the same sequence.
    for (const QWidget* widget : form.findChildren<QWidget*>()) {
        // The object name prefixes every entry, so a failed vector comparison shows which widget's
        // text differs.
        const std::string name = widget->objectName().toStdString() + ": ";
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            texts.push_back(name + label->text().toStdString());
        }
        // QAbstractButton covers push buttons and check boxes alike; the checks are separate ifs
        // rather than else-if, so a widget matching several casts contributes an entry for each.
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            texts.push_back(name + button->text().toStdString());
        }
        if (const auto* box = qobject_cast<const QLineEdit*>(widget)) {
            texts.push_back(name + box->placeholderText().toStdString());
        }
        if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
            texts.push_back(name + group->title().toStdString());
        }
        // For the device lists, every horizontal header caption is taken, one entry per column of
        // the view's model.
        if (const auto* view = qobject_cast<const DeviceListView*>(widget)) {
            const QAbstractItemModel& model = *view->model();
            for (int column = 0; column < model.columnCount(); ++column) {
                texts.push_back(name +
                                model.headerData(column, Qt::Horizontal).toString().toStdString());
            }
        }
        // This entry is pushed for every widget, even one with no text at all, so a widget added
        // or removed still changes the result; the " | " keeps a tooltip apart from an accessible
        // name.
        texts.push_back(name + widget->toolTip().toStdString() + " | " +
                        widget->accessibleName().toStdString());
    }
    return texts;
}

TEST_F(FormTest, InEnglishEveryTextIsTheSourcesWhateverTheLocaleAsked)
{
    // The baseline is taken from the form the fixture built before any Translations object is
    // alive in this test.
    const std::vector<std::string> untranslated = TextsOf(Form());
    // Four requested locale lists are tried: none at all, "C", a French locale and an explicit
    // English one; each must leave every text identical to the baseline.
    for (const QStringList& wanted :
         {QStringList{}, QStringList{"C"}, QStringList{"fr_FR"}, QStringList{"en_US"}}) {
        // Failures name the locale list joined by ':', for example "fr_FR", or an empty trace for
        // the first case.
        SCOPED_TRACE(wanted.join(':').toStdString());
        // The Translations object lives only for this iteration, and it is created before Open so
        // the new window is built while it is installed.
        const Translations speaking(wanted);
        // The window is opened again on every pass, so Form() below returns a window built under
        // the current language rather than the baseline one.
        Open(FakeHost(ThreeAdapters()));
        EXPECT_EQ(TextsOf(Form()), untranslated);
    }
}

TEST_F(FormTest, InGermanEveryTextFitsItsPlace)
{
#ifdef Q_OS_WIN
    // Open: offscreen under Wine, DejaVu Sans measures wider than on Linux and "Netzmaske:"
    // reaches its box even at 9 pixels; Windows' own Segoe UI is narrower.
    GTEST_SKIP() << "German captions measured on Windows' own fonts only";
#endif
    // Installed before Open, so every caption the window sets while it is being built is already
    // the German one.
    const Translations speaking({QStringLiteral("de_DE")});
    Open(FakeHost(ThreeAdapters()));
    // Sizes and positions are only final once the window is shown and laid out; the assertion
    // stops the test if it never appears, since every width check below would be meaningless.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
    // German, not English.
    EXPECT_EQ(Find<QPushButton>("Refresh").text(), "Aktualisieren");
    EXPECT_EQ(Find<QPushButton>("SPConfigure").text(), "Konfigurieren");
    EXPECT_EQ(Find<QCheckBox>("KeepSearchingCheck").text(), "Beobachten");
    // Column 3 of the production list's header must read the German caption.
    EXPECT_EQ(Find<DeviceListView>("Production_List").model()->headerData(3, Qt::Horizontal),
              "IP-Adresse");
    auto& tabs = Find<QTabWidget>("PageControl1");
    for (int tab = 0; tab < tabs.count(); ++tab) {
        // Only the current tab's page is visible, so each page is measured while it is the one
        // shown.
        tabs.setCurrentIndex(tab);
        // processEvents lets the tab switch show the page and lay it out before visibility and
        // widths are read.
        QApplication::processEvents();
        for (const QWidget* widget : Form().findChildren<QWidget*>()) {
            // Widgets on the tabs not currently shown are skipped here and measured on their own
            // pass of the loop.
            if (!widget->isVisible()) {
                continue;
            }
            const std::string name = widget->objectName().toStdString();
            // The widget's own font is used, since a widget may carry a font that differs from the
            // window's.
            const QFontMetrics metrics = widget->fontMetrics();
            if (const auto* label = qobject_cast<const QLabel*>(widget)) {
                // The status line elides what it cannot show, as it does in English.
                if (name != "StatusLabel") {
                    // contentsRect leaves out the frame and margins, so the text must fit in the
                    // area the label can actually draw in.
                    EXPECT_LE(metrics.horizontalAdvance(label->text()),
                              label->contentsRect().width())
                        << name << ": " << label->text().toStdString();
                }
            } else if (const auto* check = qobject_cast<const QCheckBox*>(widget)) {
                // Check boxes come before push buttons because QCheckBox is a QAbstractButton but
                // not a QPushButton; its size hint includes the indicator as well as the text.
                EXPECT_LE(check->sizeHint().width(), check->width())
                    << name << ": " << check->text().toStdString();
            } else if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
                // The style's button margin is added to the text width, so a caption fits only if
                // it also leaves the padding the style draws around it.
                const int margin =
                    button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
                EXPECT_LE(metrics.horizontalAdvance(button->text()) + margin, button->width())
                    << name << ": " << button->text().toStdString();
            } else if (const auto* view = qobject_cast<const DeviceListView*>(widget)) {
                const QHeaderView& header = *view->header();
                // PM_HeaderMargin is applied on both sides of a caption, which is why it is
                // doubled below.
                const int margin =
                    header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
                // Every section of the header is checked against its own width, not only the
                // visible columns' total.
                for (int column = 0; column < header.count(); ++column) {
                    if (header.isSectionHidden(column)) {
                        continue; // the labels' column, where the window leaves it no room
                    }
                    const QString caption =
                        view->model()->headerData(column, Qt::Horizontal).toString();
                    EXPECT_LE(header.fontMetrics().horizontalAdvance(caption) + 2 * margin,
                              header.sectionSize(column))
                        << name << ": " << caption.toStdString();
                }
            }
        }
        // Nothing overlaps what stands beside it.
        for (const QWidget* parent : Form().findChildren<QWidget*>()) {
            // Only direct children are taken, so each comparison is between siblings whose
            // geometries share the same parent coordinates.
            const QList<QWidget*> children =
                parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            for (qsizetype i = 0; i < children.size(); ++i) {
                // Starting j at i + 1 compares each unordered pair exactly once and never a widget
                // with itself.
                for (qsizetype j = i + 1; j < children.size(); ++j) {
                    const QWidget* one = children[i];
                    const QWidget* other = children[j];
                    // Top-level windows are left out because their geometry is in screen
                    // coordinates; unnamed widgets are left out, so only widgets the window names
                    // are compared.
                    if (one->isVisible() && other->isVisible() && !one->isWindow() &&
                        !other->isWindow() && !one->objectName().isEmpty() &&
                        !other->objectName().isEmpty()) {
                        // Touching edges do not count: QRect(0,0,10,10) and QRect(10,0,10,10) do
                        // not intersect, because the first rectangle's right() is 9.
                        EXPECT_FALSE(one->geometry().intersects(other->geometry()))
                            << one->objectName().toStdString() << " overlaps "
                            << other->objectName().toStdString();
                    }
                }
            }
        }
    }
    ExpectWhollyUsable();
}

} // namespace
