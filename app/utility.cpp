#include "app/utility.h"

#include "app/celltext.h"
#include "app/devicelistmodel.h"
#include "app/endpoints.h"
#include "app/errorreport.h"
#include "protocol/dottedquad.h"
#include "protocol/frame.h"
#include "protocol/jsonreply.h"
#include "protocol/payload.h"
#include "protocol/textreply.h"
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

// Device texts travel through the edit boxes as QString. A box remembers the bytes it was filled
// with, so that a text which is not valid in the code page still goes out exactly as it came.
const char* const kCellBytes = "netfindraCellBytes";

void SetCellText(QLineEdit& edit, const std::string& cell)
{
    edit.setText(CellToQString(cell));
    edit.setProperty(kCellBytes, QByteArray(cell.data(), static_cast<qsizetype>(cell.size())));
}

std::string CellText(const QLineEdit& edit)
{
    const QByteArray filled = edit.property(kCellBytes).toByteArray();
    if (CellToQString({filled.constData(), static_cast<std::size_t>(filled.size())}) ==
        edit.text()) {
        return {filled.constData(), static_cast<std::size_t>(filled.size())};
    }
    return QStringToCell(edit.text());
}

bool HoldsDottedQuad(const QLineEdit& edit)
{
    return IsDottedQuad(CellText(edit));
}

// The row picked in `view`, or -1.
int PickedRow(const QTreeView& view)
{
    const QModelIndexList picked = view.selectionModel()->selectedRows();
    return picked.isEmpty() ? -1 : picked.front().row();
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

    IdUDPServer1 = new ReplyListener(kReplyPort, this);
    IdUDPServer1->setObjectName(QStringLiteral("IdUDPServer1"));
    IdUDPServer1->SetHandler([this](std::string_view datagram) { IdUDPServer1UDPRead(datagram); });
    IdUDPServer1->Activate();
    IdUDPClient1 = new RequestBroadcaster(this);
    IdUDPClient1->setObjectName(QStringLiteral("IdUDPClient1"));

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

void TForm1::RefreshClick()
{
    Search(*m_productionRows, 1);
}

void TForm1::SPRefreshClick()
{
    Search(*m_spRows, 2);
}

void TForm1::Search(DeviceListModel& rows, std::int32_t mode)
{
    const int adapter = m_ui->AdapterList->currentIndex();
    if (adapter < 0 || adapter >= AdapterCount) {
        throw EndpointError(QStringLiteral("No network adapter is chosen, so there is nowhere "
                                           "to search."));
    }
    IdUDPServer1->Deactivate();
    IdUDPServer1->ClearBindings();
    IdUDPServer1->AddBinding(CellToQString(Adapters[static_cast<std::size_t>(adapter)].IPAddress),
                             kReplyPort);
    IdUDPServer1->Activate();
    // Requests leave through the chosen adapter, where the listener now waits for the answers.
    IdUDPClient1->SetSourceAddress(IdUDPServer1->LocalAddress());
    rows.Clear();
    SendRequest(cmdDiscover, {});
    SearchMode = mode;
}

void TForm1::SendRequest(std::uint8_t command, std::string_view payload)
{
    const std::string frame = BuildFrame(command, static_cast<std::uint32_t>(InstanceID), payload);
    IdUDPClient1->Send(QString::fromLatin1(kBroadcastAddress.data(),
                                           static_cast<qsizetype>(kBroadcastAddress.size())),
                       kDevicePort, frame);
}

void TForm1::IdUDPServer1UDPRead(std::string_view datagram)
{
    const std::optional<std::string_view> payload =
        ReadReply(datagram, static_cast<std::uint32_t>(InstanceID));
    if (!payload) {
        return;
    }
    if (SearchMode == 1) {
        if (const std::optional<JsonRow> row = ReadJsonReply(*payload)) {
            m_productionRows->Upsert(*row);
        }
    } else if (SearchMode == 2) {
        if (const std::optional<TextRow> row = ReadTextReply(*payload)) {
            m_spRows->Upsert(*row);
        }
    }
}

void TForm1::Production_ListClick()
{
    const int row = PickedRow(*m_ui->Production_List);
    if (row < 0) {
        return;
    }
    const auto cell = [this, row](int column) -> const std::string& {
        return m_productionRows->Cell(row, column);
    };
    m_ui->DHCPEdit->setChecked(cell(2) == "True");
    SetCellText(*m_ui->IPEdit, cell(3));
    SetCellText(*m_ui->NetMaskEdit, cell(4));
    SetCellText(*m_ui->GWEdit, cell(5));
    SetCellText(*m_ui->MACEdit, cell(6));
    m_ui->Configure->setEnabled(true);
}

void TForm1::ConfigureClick()
{
    for (QLineEdit* address : {m_ui->IPEdit, m_ui->NetMaskEdit, m_ui->GWEdit}) {
        if (!HoldsDottedQuad(*address)) {
            address->setFocus();
            return;
        }
    }
    SendRequest(cmdConfigure,
                JsonConfigurePayload(m_ui->DHCPEdit->isChecked(), CellText(*m_ui->IPEdit),
                                     CellText(*m_ui->NetMaskEdit), CellText(*m_ui->GWEdit),
                                     CellText(*m_ui->MACEdit)));
    SearchMode = 1;
}

void TForm1::SPListViewClick()
{
    const int row = PickedRow(*m_ui->SPListView);
    if (row < 0) {
        return;
    }
    SetCellText(*m_ui->SPIPEdit, m_spRows->Cell(row, 2));
    SetCellText(*m_ui->SPNetMaskEdit, m_spRows->Cell(row, 3));
    SetCellText(*m_ui->SPGWEdit, m_spRows->Cell(row, 4));
    SetCellText(*m_ui->SPMACEdit, m_spRows->Cell(row, 5));
    m_ui->SPConfigure->setEnabled(true);
}

void TForm1::SPConfigureClick()
{
    const std::string mac = CellText(*m_ui->SPMACEdit);
    if (mac.find(',') != std::string::npos) {
        return;
    }
    SendRequest(cmdConfigure,
                TextConfigurePayload(mac, CellText(*m_ui->SPIPEdit), CellText(*m_ui->SPNetMaskEdit),
                                     CellText(*m_ui->SPGWEdit)));
    SPRefreshClick();
}
