/*
 * Lets the user manage a private copy of the filter map and tick which filters a list holds. Impl
 * builds the widgets and fills one checkable row per filter. The New, Edit and Delete handlers
 * change the copied map first and then the matching row. A row carries only the filter's name, so
 * every handler and accept find the filter again with GetByName or GuidOfName. The GUID copy stays
 * as given until accept rebuilds it from the ticked rows.
 */
#include "ui/filters/select_filters_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "presentation/filters/filter_list_rules.h"
#include "ui/filters/edit_filter_dlg.h"
#include "ui/widgets/ok_cancel_buttons.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

// Labels and object names of the info fields, in the order of FilterInfoTexts.
constexpr std::array<TextId, 9> kInfoLabels = {
    TextId::kFilterNameLabel,   TextId::kFilterFileNames,   TextId::kFilterInfoMinDate,
    TextId::kFilterInfoMaxDate, TextId::kFilterInfoMinAge,  TextId::kFilterInfoMaxAge,
    TextId::kFilterInfoMinSize, TextId::kFilterInfoMaxSize, TextId::kFilterAttributes};
// Object names of the info labels, index for index with kInfoLabels and with the texts that
// FilterListRules::InfoTexts returns.
constexpr std::array<const char*, 9> kInfoNames = {
    "infoName",   "infoFileNames", "infoMinDate", "infoMaxDate",   "infoMinAge",
    "infoMaxAge", "infoMinSize",   "infoMaxSize", "infoAttributes"};

// autoDefault is off so that Enter in the dialog reaches its default button and does not press
// New, Edit or Delete.
QPushButton* MakeButton(TextId text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(UiText(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// Holds the dialog's working state: copies of the map and the GUID list, the row widget, and the
// nine info labels that ShowInfo fills.
class CSelectFiltersDlg::Impl {
public:
    Impl(CSelectFiltersDlg& dlg, const CFileFilterMap& filterMap, const CSortedStringArray& guids)
        : q(dlg), filters(filterMap), list(guids) {}

    void Build();
    void Fill();
    // Inserts a row in name order and returns it.
    QListWidgetItem* AddRow(const CFileFilter& filter, bool checked);
    void ShowInfo();
    void New();
    void Edit();
    void Delete();

    CSelectFiltersDlg& q;
    CFileFilterMap filters;
    CSortedStringArray list;
    // Sorting is enabled in Build, so rows stay in name order whatever order they are added or
    // renamed in; row indexes say nothing about map order.
    QListWidget* rows = nullptr;
    std::array<QLabel*, 9> info{};
};

void CSelectFiltersDlg::Impl::Build() {
    q.setWindowTitle(UiText(TextId::kSelectFiltersCaption));
    rows = new QListWidget(&q);
    rows->setObjectName(QStringLiteral("filterList"));
    rows->setSelectionMode(QAbstractItemView::SingleSelection);
    rows->setSortingEnabled(true);

    QPushButton* newButton = MakeButton(TextId::kFilterNew, "newButton", &q);
    QPushButton* editButton = MakeButton(TextId::kFilterEdit, "editButton", &q);
    QPushButton* deleteButton = MakeButton(TextId::kFilterDelete, "deleteButton", &q);
    auto* manageRow = new QHBoxLayout();
    manageRow->addWidget(newButton);
    manageRow->addWidget(editButton);
    manageRow->addWidget(deleteButton);

    auto* infoGroup = new QGroupBox(UiText(TextId::kFilterInfoGroup), &q);
    infoGroup->setObjectName(QStringLiteral("filterInfoGroup"));
    auto* form = new QFormLayout(infoGroup);
    // Label i shows text i of FilterInfoTexts, so the label, name and text arrays must keep the
    // same order and the same size of nine.
    for (size_t i = 0; i < info.size(); ++i) {
        info[i] = new QLabel(infoGroup);
        info[i]->setObjectName(QString::fromLatin1(kInfoNames[i]));
        info[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        info[i]->setWordWrap(true);
        info[i]->setMinimumWidth(200);
        form->addRow(UiText(kInfoLabels[i]), info[i]);
    }

    auto* left = new QVBoxLayout();
    left->addWidget(rows, 1);
    left->addLayout(manageRow);
    auto* top = new QHBoxLayout();
    top->addLayout(left, 1);
    top->addWidget(infoGroup, 1);

    auto* buttons = CreateOkCancelButtons(&q, TextId::kFilterOk, TextId::kFilterCancel);

    auto* layout = new QVBoxLayout(&q);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);

    QObject::connect(newButton, &QPushButton::clicked, &q, [this] { New(); });
    QObject::connect(editButton, &QPushButton::clicked, &q, [this] { Edit(); });
    QObject::connect(deleteButton, &QPushButton::clicked, &q, [this] { Delete(); });
    QObject::connect(rows, &QListWidget::itemDoubleClicked, &q, [this] { Edit(); });
    QObject::connect(rows, &QListWidget::currentRowChanged, &q, [this] { ShowInfo(); });
}

QListWidgetItem* CSelectFiltersDlg::Impl::AddRow(const CFileFilter& filter, bool checked) {
    auto* item = new QListWidgetItem(QString::fromStdString(filter.name));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    rows->addItem(item);
    return item;
}

// A row is ticked when its filter's GUID is found in the list copy. After sorting, row 0 holds the
// first name and is selected; with no filters nothing is selected, and ShowInfo still fills the
// panel for a null filter.
void CSelectFiltersDlg::Impl::Fill() {
    for (const auto& [guid, filter] : filters)
        AddRow(filter, list.Find(guid) >= 0);
    if (rows->count() > 0)
        rows->setCurrentRow(0);
    ShowInfo();
}

// The current row's text is the only key back to the filter; with no current row, or a name not in
// the map, InfoTexts receives null.
void CSelectFiltersDlg::Impl::ShowInfo() {
    const QListWidgetItem* item = rows->currentItem();
    const CFileFilter* filter =
        item != nullptr ? filters.GetByName(item->text().toStdString()) : nullptr;
    const FilterInfoTexts texts = FilterListRules::InfoTexts(filter);
    for (size_t i = 0; i < info.size(); ++i)
        info[i]->setText(QString::fromStdString(texts[i]));
}

// Starts the editor on a default filter. When the name already exists, StoreNewFilter decides what
// happens in the map and the existing row is reused rather than adding a second row with the same
// text; otherwise a new, unticked row is added.
void CSelectFiltersDlg::Impl::New() {
    CEditFilterDlg dlg(CFileFilter(), &q);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const CFileFilter& filter = dlg.Filter();
    const bool replaces = filters.GetByName(filter.name) != nullptr;
    FilterListRules::StoreNewFilter(filters, filter);
    const QString name = QString::fromStdString(filter.name);
    QListWidgetItem* item = nullptr;
    if (replaces) {
        const QList<QListWidgetItem*> found = rows->findItems(name, Qt::MatchExactly);
        if (!found.isEmpty())
            item = found.first();
    }
    if (item == nullptr)
        item = AddRow(filter, false);
    rows->setCurrentItem(item);
    ShowInfo();
}

// With no current row or an unknown name nothing opens. On OK the map entry is replaced and the
// row renamed; its tick stays as it was.
void CSelectFiltersDlg::Impl::Edit() {
    QListWidgetItem* item = rows->currentItem();
    if (item == nullptr)
        return;
    const CFileFilter* filter = filters.GetByName(item->text().toStdString());
    if (filter == nullptr)
        return;
    CEditFilterDlg dlg(*filter, &q);
    if (dlg.exec() != QDialog::Accepted)
        return;
    filters.AddOrReplace(dlg.Filter());
    item->setText(QString::fromStdString(dlg.Filter().name));
    rows->setCurrentItem(item);
    ShowInfo();
}

// Removes the current row's filter from the map, and drops the row even when its name has no GUID.
// The same index stays current, clamped to the new last row: with rows 0 to 3, deleting row 3
// makes row 2 current.
void CSelectFiltersDlg::Impl::Delete() {
    const int row = rows->currentRow();
    if (row < 0)
        return;
    QListWidgetItem* item = rows->item(row);
    if (const std::string* guid = filters.GuidOfName(item->text().toStdString())) {
        // Copied into a local string so that the argument to RemoveByGuid does not refer into the
        // map it changes.
        const std::string removed = *guid;
        filters.RemoveByGuid(removed);
    }
    delete rows->takeItem(row);
    if (rows->count() > 0)
        rows->setCurrentRow(std::min(row, rows->count() - 1));
    ShowInfo();
}

CSelectFiltersDlg::CSelectFiltersDlg(const CFileFilterMap& filters, const CSortedStringArray& list,
                                     QWidget* parent)
    : QDialog(parent), impl_(std::make_unique<Impl>(*this, filters, list)) {
    setObjectName(QStringLiteral("selectFiltersDlg"));
    // Build must run before Fill, because Fill adds rows to the widget that Build creates.
    impl_->Build();
    impl_->Fill();
}

CSelectFiltersDlg::~CSelectFiltersDlg() = default;

const CFileFilterMap& CSelectFiltersDlg::Filters() const {
    return impl_->filters;
}

const CSortedStringArray& CSelectFiltersDlg::List() const {
    return impl_->list;
}

// Rebuilds the GUID list from scratch out of the ticked rows, mapping each name back to its GUID;
// a ticked row whose name is not in the map adds nothing. The base accept then closes the dialog,
// so List() differs from the given list only after OK.
void CSelectFiltersDlg::accept() {
    Impl& d = *impl_;
    d.list.Clear();
    for (int i = 0; i < d.rows->count(); ++i) {
        const QListWidgetItem* item = d.rows->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        if (const std::string* guid = d.filters.GuidOfName(item->text().toStdString()))
            d.list.Insert(*guid, false);
    }
    QDialog::accept();
}

}  // namespace vm

#include "moc_select_filters_dlg.cpp"
