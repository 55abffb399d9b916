#include "app/utility.h"

#include "app/celltext.h"
#include "app/devicelistmodel.h"
#include "app/errorreport.h"
#include "ui_utility.h"

#include <algorithm>
#include <limits>
#include <QHeaderView>
#include <QLabel>
#include <QRandomGenerator>
#include <QScreen>
#include <QStyle>
#include <span>

namespace {

struct Column
{
    const char* caption;
    int width;
};

constexpr Column kProductionColumns[] = {
    {"Production", 70}, {"Firmware", 100}, {"DHCP", 50},      {"IP Address", 100},
    {"Netmask", 100},   {"Gateway", 120},  {"MAC", 120},      {"HttpOpen", 70},
    {"HttpPort", 70},   {"HttpsOpen", 70}, {"HttpsPort", 70},
};
constexpr int kProductionKeyColumn = 6;

constexpr Column kSPColumns[] = {
    {"Production", 70}, {"Firmware", 100}, {"IP Address", 100},
    {"NetMask", 100},   {"GateWay", 120},  {"MAC", 120},
};
constexpr int kSPKeyColumn = 5;

// Gives `view` an empty list with these columns, its rows keyed by the hardware address.
DeviceListModel* AttachRows(QTreeView* view, std::span<const Column> columns, int keyColumn)
{
    // Rows of a report list's height; the row under the pointer lights up in a pale tint of
    // the selection colour.
    const QColor tint = view->palette().color(QPalette::Highlight);
    view->setStyleSheet(QStringLiteral("QTreeView::item { padding: 2px 0px; }"
                                       "QTreeView::item:hover:!selected { background: "
                                       "rgba(%1, %2, %3, 32); }")
                            .arg(tint.red())
                            .arg(tint.green())
                            .arg(tint.blue()));

    QStringList captions;
    for (const Column& column : columns) {
        captions << QString::fromLatin1(column.caption);
    }
    auto* rows = new DeviceListModel(captions, keyColumn, view);
    view->setModel(rows);
    QHeaderView* header = view->header();
    header->setSectionsMovable(false);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        header->resizeSection(static_cast<int>(i), columns[i].width);
    }
    return rows;
}

// Room a label has up to the next control to its right on its line.
int RoomOf(const QLabel& label)
{
    const QRect place = label.geometry();
    int end = label.parentWidget()->width();
    for (const QWidget* other :
         label.parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect line = other->geometry();
        if (line.left() > place.left() && line.top() <= place.bottom() &&
            line.bottom() >= place.top()) {
            end = std::min(end, line.left());
        }
    }
    return end - place.left();
}

// The layout is in pixels, drawn for text 11 pixels high. Text of that pixel size keeps in
// proportion whatever the system's dpi; a family too wide for a caption's room gets a pixel
// less. Labels then grow from their place to fit their caption.
void FitTextToLayout(QWidget& form)
{
    const QList<QLabel*> labels = form.findChildren<QLabel*>();
    QFont font = form.font();
    for (int pixels = 11; pixels >= 9; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        if (std::all_of(labels.begin(), labels.end(), [&metrics](const QLabel* label) {
                return metrics.horizontalAdvance(label->text()) < RoomOf(*label);
            })) {
            break;
        }
    }
    form.setFont(font);
    for (QLabel* label : labels) {
        label->resize(label->size().expandedTo(label->sizeHint()));
    }
}

} // namespace

TForm1::TForm1(AdapterInventory inventory, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TForm1>())
{
    m_ui->setupUi(this);
    FitTextToLayout(*this);
    m_productionRows = AttachRows(m_ui->Production_List, kProductionColumns, kProductionKeyColumn);
    m_spRows = AttachRows(m_ui->SPListView, kSPColumns, kSPKeyColumn);
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    screen()->availableGeometry()));
    // The window opens on the tab strip, the first stop of the keyboard order.
    m_ui->PageControl1->setFocus();
    ConnectHandlers();
    FormCreate(inventory);
}

TForm1::~TForm1() = default;

void TForm1::ConnectHandlers()
{
    // Every user action runs through ReportingErrors: an error raised in a handler becomes an
    // error box and the window carries on.
    const auto bind = [this](const auto* control, auto signal, void (TForm1::*handler)()) {
        connect(control, signal, this,
                [this, handler] { ReportingErrors([this, handler] { (this->*handler)(); }); });
    };
    bind(m_ui->Refresh, &QPushButton::clicked, &TForm1::RefreshClick);
    bind(m_ui->SPRefresh, &QPushButton::clicked, &TForm1::SPRefreshClick);
    bind(m_ui->Configure, &QPushButton::clicked, &TForm1::ConfigureClick);
    bind(m_ui->SPConfigure, &QPushButton::clicked, &TForm1::SPConfigureClick);
    // A click picks a row; moving the selection by keyboard does not, as in the original tool.
    bind(m_ui->Production_List, &QAbstractItemView::clicked, &TForm1::Production_ListClick);
    bind(m_ui->SPListView, &QAbstractItemView::clicked, &TForm1::SPListViewClick);
}

void TForm1::FormCreate(const AdapterInventory& inventory)
{
    // QRandomGenerator::global() is seeded by the system; every value below the bound is as
    // likely.
    InstanceID = QRandomGenerator::global()->bounded(std::numeric_limits<std::int32_t>::max());
    LoadAdapters(inventory);
}

void TForm1::LoadAdapters(const AdapterInventory& inventory)
{
    AdapterCount = 0;
    Adapters.clear();
    m_ui->AdapterList->clear();
    const std::optional<std::vector<TAdapterInfo>> found = inventory();
    if (!found) {
        return;
    }
    for (const TAdapterInfo& adapter : *found) {
        Adapters.push_back(adapter);
        ++AdapterCount;
        m_ui->AdapterList->addItem(CellToQString(adapter.Description));
    }
    m_ui->AdapterList->setCurrentIndex(0);
}

void TForm1::RefreshClick() {}

void TForm1::SPRefreshClick() {}

void TForm1::Production_ListClick() {}

void TForm1::SPListViewClick() {}

void TForm1::ConfigureClick() {}

void TForm1::SPConfigureClick() {}
