/*
 * Shows a run's copy or delete list as a table of check boxes and ends with the user's answer, or
 * with one chosen by a countdown. CConfirmationListModel (rows_) holds the rows, check states,
 * sort order, countdown and texts. CConfirmationTableModel presents those rows to the QTableView
 * without copying them. The constructor must call Impl's Build, ConnectSignals, Place and
 * StartCountdown in that order, each using what the one before made. Every ending passes through
 * done, which saves the window rectangle for LastRect. Continue also passes the list and the
 * removed-files array to rows_.Confirm.
 */
#include "ui/run/confirm_action_dlg.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "engine/run_state.h"
#include "presentation/run/confirmation_list_model.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

// Column header texts.
constexpr TextId kColumnTitle[CConfirmationListModel::kColumnCount] = {
    TextId::kColumnPath, TextId::kColumnSize, TextId::kColumnDate};
// Widths of the size and date columns, unless the locale's numbers or dates
// need more; the path column takes the rest.
constexpr int kSizeColumnWidth = 125;
constexpr int kDateColumnWidth = 125;
// Padding added to a measured text width. A size text 115 px wide gives 131, which beats the 125
// default.
constexpr int kCellMargin = 16;
// The window never gets smaller than this, so that the list keeps a few
// rows and the path column some room.
constexpr int kSmallestWidth = 560;
constexpr int kSmallestHeight = 400;
// Used only when no stored rectangle applies; grown to the minimum size if the controls need more.
constexpr int kFirstPlacementWidth = 700;
constexpr int kFirstPlacementHeight = 450;
// One Tick of rows_ per timeout, through CountdownTick.
constexpr int kCountdownIntervalMs = 1000;

// Passes the byte count explicitly, so the conversion uses the string's size rather than a
// terminator.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Builds the date and time from the entry's fields with no zone given, so Qt treats them as local
// time.
QDateTime ToQDateTime(const CDateTime& time) {
    return QDateTime(QDate(time.Year(), time.Month(), time.Day()),
                     QTime(time.Hour(), time.Minute(), time.Second()));
}

// The rows of the confirmation list as a table: no object per row, the
// cells are read from the run's own list when they show.
class CConfirmationTableModel : public QAbstractTableModel {
public:
    // Holds only a reference to the rows, so rows_ must outlive this model; the dialog's
    // destructor deletes the view (the model's parent) first.
    CConfirmationTableModel(CConfirmationListModel& rows, QObject* parent)
        : QAbstractTableModel(parent), rows_(rows) {}

    // Called after a check box changed by the user.
    std::function<void()> onCheckChanged;

    int rowCount(const QModelIndex& parent) const override {
        // A flat table: an index with a valid parent has no children, as Qt expects of table
        // models.
        return parent.isValid() ? 0 : rows_.RowCount();
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : CConfirmationListModel::kColumnCount;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const int row = index.row();
        const int column = index.column();
        switch (role) {
            case Qt::DisplayRole: {
                // Every display cell reads the entry again; nothing is cached per row.
                const ENTRY& entry = rows_.EntryAt(row);
                if (column == CConfirmationListModel::kPathColumn)
                    return QString::fromUtf8(entry.Path.data(),
                                             static_cast<qsizetype>(entry.Path.size()));
                if (column == CConfirmationListModel::kSizeColumn)
                    return QLocale::system().toString(static_cast<qlonglong>(entry.Size));
                // Any column that is neither path nor size shows the date, in the system locale's
                // short format.
                return QLocale::system().toString(ToQDateTime(entry.Time), QLocale::ShortFormat);
            }
            case Qt::CheckStateRole:
                // Only the path column reports a check state, so the view draws check boxes there
                // alone.
                if (column == CConfirmationListModel::kPathColumn)
                    return rows_.IsChecked(row) ? Qt::Checked : Qt::Unchecked;
                return {};
            case Qt::TextAlignmentRole:
                if (column == CConfirmationListModel::kSizeColumn)
                    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
                return {};
            default:
                return {};
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        // Only check changes in the path column are accepted; other edits return false.
        if (!index.isValid() || role != Qt::CheckStateRole ||
            index.column() != CConfirmationListModel::kPathColumn) {
            return false;
        }
        const bool checked = value.value<Qt::CheckState>() == Qt::Checked;
        // The change notice and onCheckChanged happen only when SetChecked reports a real change.
        // Setting a row to the state it already has still returns true.
        if (rows_.SetChecked(index.row(), checked)) {
            emit dataChanged(index, index, {Qt::CheckStateRole});
            if (onCheckChanged)
                onCheckChanged();
        }
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        // Checkable but not editable: the path text itself cannot be changed.
        if (index.isValid() && index.column() == CConfirmationListModel::kPathColumn)
            flags |= Qt::ItemIsUserCheckable;
        return flags;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Vertical headers and out-of-range sections fall back to Qt's default numbering.
        if (orientation != Qt::Horizontal || section < 0 ||
            section >= CConfirmationListModel::kColumnCount) {
            return QAbstractTableModel::headerData(section, orientation, role);
        }
        if (role == Qt::DisplayRole)
            return UiText(kColumnTitle[section]);
        if (role == Qt::TextAlignmentRole && section == CConfirmationListModel::kSizeColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    // Checks or unchecks many rows with one change notice.
    void SetCheckedRows(const std::vector<int>& rows, bool checked) {
        bool changed = false;
        for (const int row : rows)
            changed = rows_.SetChecked(row, checked) || changed;
        if (!changed)
            return;
        // One notice over the whole check column, row 0 to the last, instead of one per row.
        emit dataChanged(index(0, 0), index(rows_.RowCount() - 1, 0), {Qt::CheckStateRole});
        if (onCheckChanged)
            onCheckChanged();
    }

    // Sorts by a header click; selected rows stay selected.
    void SortByColumn(int column) {
        // The persistent indexes must be remapped between layoutAboutToBeChanged and
        // layoutChanged, or the selection and current row would point at whatever lands on their
        // old rows.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        std::vector<std::ptrdiff_t> entries;
        entries.reserve(static_cast<size_t>(before.size()));
        for (const QModelIndex& index : before)
            entries.push_back(rows_.IndexAt(index.row()));
        rows_.SortByColumn(column);
        if (!before.isEmpty()) {
            // An inverse map from entry to its new row. It needs every IndexAt value to lie in 0
            // to RowCount() - 1.
            std::vector<int> rowOfEntry(static_cast<size_t>(rows_.RowCount()));
            for (int row = 0; row < rows_.RowCount(); ++row)
                rowOfEntry[static_cast<size_t>(rows_.IndexAt(row))] = row;
            QModelIndexList after;
            after.reserve(before.size());
            for (qsizetype i = 0; i < before.size(); ++i) {
                // Example: row 2 showed entry 7; after the sort entry 7 sits at row 0, so that
                // index moves to row 0 with the same column.
                after.push_back(
                    index(rowOfEntry[static_cast<size_t>(entries[static_cast<size_t>(i)])],
                          before[i].column()));
            }
            changePersistentIndexList(before, after);
        }
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

private:
    CConfirmationListModel& rows_;
};

// Rows as a selection of contiguous row ranges.
QItemSelection SelectionOfRows(const QAbstractItemModel& model, std::vector<int> rows) {
    // The rows are taken by value so that sorting them leaves the caller's vector alone. Example:
    // {5, 1, 2, 3} sorts to {1, 2, 3, 5} and gives the ranges 1–3 and 5–5, each spanning every
    // column.
    QItemSelection selection;
    std::sort(rows.begin(), rows.end());
    const int lastColumn = model.columnCount({}) - 1;
    size_t i = 0;
    while (i < rows.size()) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        selection.select(model.index(rows[i], 0), model.index(rows[j], lastColumn));
        i = j + 1;
    }
    return selection;
}

}  // namespace

class CConfirmActionDlg::Impl {
public:
    // rows_ is built last, from the same list that list_ refers to, with the mode, countdown
    // seconds and countdown action.
    Impl(CConfirmActionDlg& dialog, CFileArray& list, Mode mode, int seconds, int action,
         WindowRect rect, CFileArray* removed)
        : dialog_(dialog),
          list_(list),
          removed_(removed),
          rect_(rect),
          rows_(list, mode, seconds, action) {}

    void Build();
    void ConnectSignals();
    void Place();
    void StartCountdown();

    void RefreshTitle() { dialog_.setWindowTitle(FromUtf8(rows_.Title())); }
    void RefreshCounters() {
        filesCount_->setText(FromUtf8(rows_.FilesText()));
        checkedCount_->setText(FromUtf8(rows_.CheckedText()));
    }
    void StopCountdown();
    void LayoutColumns();
    void ShowSortIndicator();
    void OnContextMenu(const QPoint& pos);
    void SelectRows(const std::vector<int>& rows, bool select);
    std::vector<int> SelectedRows() const;
    void Continue();

    CConfirmActionDlg& dialog_;
    CFileArray& list_;
    // May be null: the backup list passes none. It goes to rows_.Confirm unchanged.
    CFileArray* removed_;
    // Starts as the stored placement. Place and done update it; LastRect returns it while the
    // window is hidden.
    WindowRect rect_;
    CConfirmationListModel rows_;
    CConfirmationTableModel* model_ = nullptr;
    // The minimum window size worked out in Place.
    QSize initialSize_;
    // Measured in Build for the system locale; LayoutColumns gives the path column what is left.
    int sizeColumnWidth_ = kSizeColumnWidth;
    int dateColumnWidth_ = kDateColumnWidth;
    QTimer* timer_ = nullptr;

    QLabel* explanation_ = nullptr;
    QTableView* fileList_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* checkSelected_ = nullptr;
    QPushButton* uncheckSelected_ = nullptr;
    QPushButton* invertSelection_ = nullptr;
    QLabel* filesCount_ = nullptr;
    QLabel* checkedCount_ = nullptr;
    QPushButton* continue_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* cancelAll_ = nullptr;
    QPushButton* stopCountdown_ = nullptr;
    // One menu reused: each right click clears it and adds the actions again.
    QMenu* menu_ = nullptr;
};

namespace {

// Keeps the path column as wide as the list's client area minus the two
// fixed columns whenever the list changes its size.
class CColumnLayouter : public QObject {
public:
    CColumnLayouter(std::function<void()> layout, QObject* parent)
        : QObject(parent), layout_(std::move(layout)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Runs on the viewport's resize. Returning the base result lets the resize still reach the
        // viewport.
        if (event->type() == QEvent::Resize)
            layout_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> layout_;
};

}  // namespace

void CConfirmActionDlg::Impl::Build() {
    dialog_.setObjectName(QStringLiteral("confirmActionDlg"));
    dialog_.setSizeGripEnabled(true);

    explanation_ = new QLabel(FromUtf8(rows_.ExplanationText()), &dialog_);
    explanation_->setObjectName(QStringLiteral("explanation"));
    explanation_->setWordWrap(true);

    fileList_ = new QTableView(&dialog_);
    fileList_->setObjectName(QStringLiteral("fileList"));
    // The view is the model's parent, so deleting the view in the destructor deletes the model
    // too.
    model_ = new CConfirmationTableModel(rows_, fileList_);
    fileList_->setModel(model_);
    fileList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    fileList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fileList_->setShowGrid(false);
    fileList_->setWordWrap(false);
    fileList_->setTextElideMode(Qt::ElideMiddle);
    fileList_->setContextMenuPolicy(Qt::CustomContextMenu);
    // No text editing; the check boxes still toggle, since they come from the checkable flag and
    // not from an editor.
    fileList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fileList_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows of one height need no per-row measuring: 100 000 open at once.
    fileList_->verticalHeader()->hide();
    // Fixed row heights spare the view from measuring each row, however long the list.
    fileList_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fileList_->verticalHeader()->setDefaultSectionSize(fileList_->fontMetrics().height() + 6);
    QHeaderView* header = fileList_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QFontMetrics metrics = fileList_->fontMetrics();
    const QLocale locale = QLocale::system();
    // The locale's rendering of a twelve-digit number sets the size column's width, and 125 px is
    // the least it gets.
    sizeColumnWidth_ =
        std::max(kSizeColumnWidth,
                 metrics.horizontalAdvance(locale.toString(qlonglong{999999999999})) + kCellMargin);
    // A sample date and time with two-digit fields, so the date column fits long short-format
    // dates.
    const QDateTime longDate(QDate(2024, 12, 28), QTime(23, 59, 58));
    dateColumnWidth_ = std::max(
        kDateColumnWidth,
        metrics.horizontalAdvance(locale.toString(longDate, QLocale::ShortFormat)) + kCellMargin);
    fileList_->setColumnWidth(CConfirmationListModel::kSizeColumn, sizeColumnWidth_);
    fileList_->setColumnWidth(CConfirmationListModel::kTimeColumn, dateColumnWidth_);
    // The filter watches the viewport rather than the view, so the widths follow the area left
    // beside a vertical scroll bar.
    fileList_->viewport()->installEventFilter(
        new CColumnLayouter([this] { LayoutColumns(); }, fileList_));

    auto* selection = new QGroupBox(UiText(TextId::kSelection), &dialog_);
    selection->setObjectName(QStringLiteral("selectionGroup"));
    const auto button = [](QWidget* parent, const QString& text, const char* name) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(QLatin1String(name));
        // No button but Continue takes the Enter key.
        b->setAutoDefault(false);
        return b;
    };
    selectAll_ = button(selection, UiText(TextId::kSelectAll), "selectAllButton");
    checkSelected_ = button(selection, UiText(TextId::kCheckSelected), "checkSelectedButton");
    uncheckSelected_ = button(selection, UiText(TextId::kUncheckSelected), "uncheckSelectedButton");
    invertSelection_ = button(selection, UiText(TextId::kInvertSelection), "invertSelectionButton");
    auto* filesLabel = new QLabel(UiText(TextId::kConfirmFiles), selection);
    filesLabel->setObjectName(QStringLiteral("filesLabel"));
    filesCount_ = new QLabel(selection);
    filesCount_->setObjectName(QStringLiteral("filesCount"));
    auto* checkedLabel = new QLabel(UiText(TextId::kConfirmChecked), selection);
    checkedLabel->setObjectName(QStringLiteral("checkedLabel"));
    checkedCount_ = new QLabel(selection);
    checkedCount_->setObjectName(QStringLiteral("checkedCount"));
    for (QLabel* value : {filesCount_, checkedCount_})
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* selectionButtons = new QGridLayout;
    selectionButtons->addWidget(selectAll_, 0, 0);
    selectionButtons->addWidget(invertSelection_, 0, 1);
    selectionButtons->addWidget(checkSelected_, 1, 0);
    selectionButtons->addWidget(uncheckSelected_, 1, 1);
    auto* counters = new QGridLayout;
    counters->addWidget(filesLabel, 0, 0);
    counters->addWidget(filesCount_, 0, 1);
    counters->addWidget(checkedLabel, 1, 0);
    counters->addWidget(checkedCount_, 1, 1);
    // Room for large counter texts, so that changing numbers never move the layout.
    counters->setColumnMinimumWidth(
        1, filesCount_->fontMetrics().horizontalAdvance(QStringLiteral("000000 (000000.0 MiB)")));
    auto* selectionLayout = new QHBoxLayout(selection);
    selectionLayout->addLayout(selectionButtons);
    selectionLayout->addStretch(1);
    selectionLayout->addLayout(counters);

    stopCountdown_ = button(&dialog_, UiText(TextId::kStopCountdown), "stopCountdownButton");
    // Enabled only by StartCountdown, while a countdown actually runs.
    stopCountdown_->setEnabled(false);
    continue_ = button(&dialog_, FromUtf8(rows_.ContinueText()), "continueButton");
    // Enter answers Continue.
    continue_->setDefault(true);
    continue_->setAutoDefault(true);
    skip_ = button(&dialog_, FromUtf8(rows_.SkipText()), "skipButton");
    cancelAll_ = button(&dialog_, UiText(TextId::kCancelAll), "cancelAllButton");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(stopCountdown_);
    buttons->addStretch(1);
    buttons->addWidget(continue_);
    buttons->addWidget(skip_);
    buttons->addWidget(cancelAll_);

    auto* layout = new QVBoxLayout(&dialog_);
    layout->addWidget(explanation_);
    layout->addWidget(fileList_, 1);
    layout->addWidget(selection);
    layout->addLayout(buttons);

    timer_ = new QTimer(&dialog_);
    timer_->setObjectName(QStringLiteral("countdownTimer"));
    // Started only by StartCountdown.
    timer_->setInterval(kCountdownIntervalMs);

    menu_ = new QMenu(&dialog_);
    menu_->setObjectName(QStringLiteral("fileListMenu"));

    RefreshCounters();
    ShowSortIndicator();
    RefreshTitle();
}

void CConfirmActionDlg::Impl::ConnectSignals() {
    // Any check change by the user stops the countdown, so the automatic answer cannot override a
    // choice the user is making.
    model_->onCheckChanged = [this] {
        StopCountdown();
        RefreshCounters();
    };
    // Selection changes stop it as well, including those made by the selection buttons and the
    // context menu.
    QObject::connect(fileList_->selectionModel(), &QItemSelectionModel::selectionChanged, &dialog_,
                     [this] { StopCountdown(); });
    // The current cell stays in the check box column, so that the space
    // key checks or unchecks the current row wherever it was clicked.
    QObject::connect(
        fileList_->selectionModel(), &QItemSelectionModel::currentChanged, &dialog_,
        [this](const QModelIndex& current) {
            // NoUpdate moves only the current index and leaves the selection as it is. The second
            // currentChanged this sets off lands on the path column and does nothing.
            if (current.isValid() && current.column() != CConfirmationListModel::kPathColumn) {
                fileList_->selectionModel()->setCurrentIndex(
                    current.siblingAtColumn(CConfirmationListModel::kPathColumn),
                    QItemSelectionModel::NoUpdate);
            }
        });
    // Sorting counts as user activity and stops the countdown. The sort indicator then shows the
    // order rows_ actually uses.
    QObject::connect(fileList_->horizontalHeader(), &QHeaderView::sectionClicked, &dialog_,
                     [this](int column) {
                         StopCountdown();
                         model_->SortByColumn(column);
                         ShowSortIndicator();
                     });
    QObject::connect(fileList_, &QWidget::customContextMenuRequested, &dialog_,
                     [this](const QPoint& pos) { OnContextMenu(pos); });
    QObject::connect(selectAll_, &QPushButton::clicked, &dialog_,
                     [this] { fileList_->selectAll(); });
    QObject::connect(invertSelection_, &QPushButton::clicked, &dialog_, [this] {
        // An empty list has no valid corner index for the range, so nothing is toggled.
        if (rows_.RowCount() == 0)
            return;
        const QItemSelection all(model_->index(0, 0),
                                 model_->index(rows_.RowCount() - 1, model_->columnCount({}) - 1));
        // Toggle flips every cell's selection in one step: selected rows become unselected and the
        // rest become selected.
        fileList_->selectionModel()->select(all, QItemSelectionModel::Toggle);
    });
    QObject::connect(checkSelected_, &QPushButton::clicked, &dialog_,
                     [this] { model_->SetCheckedRows(SelectedRows(), true); });
    QObject::connect(uncheckSelected_, &QPushButton::clicked, &dialog_,
                     [this] { model_->SetCheckedRows(SelectedRows(), false); });
    QObject::connect(continue_, &QPushButton::clicked, &dialog_, [this] { Continue(); });
    // Skip ends at once. Cancel all goes through reject, so the cancel question is asked first.
    QObject::connect(skip_, &QPushButton::clicked, &dialog_, [this] { dialog_.done(kAnswerSkip); });
    QObject::connect(cancelAll_, &QPushButton::clicked, &dialog_, [this] { dialog_.reject(); });
    QObject::connect(stopCountdown_, &QPushButton::clicked, &dialog_, [this] { StopCountdown(); });
    // The tick goes through the dialog's public CountdownTick, which also guards against a timeout
    // left over after the countdown stopped.
    QObject::connect(timer_, &QTimer::timeout, &dialog_, [this] { dialog_.CountdownTick(); });
}

void CConfirmActionDlg::Impl::Place() {
    // The smallest size at which every control shows is also the size the
    // window cannot be made smaller than.
    initialSize_ = dialog_.minimumSizeHint().expandedTo(QSize(kSmallestWidth, kSmallestHeight));
    dialog_.setMinimumSize(initialSize_);
    QRect geometry(rect_.left, rect_.top, rect_.width, rect_.height);
    // A rectangle on a screen that is no longer attached counts as none.
    const bool onScreen = QGuiApplication::screenAt(geometry.center()) != nullptr;
    // A zero or negative width or height means no rectangle was stored.
    if (rect_.width <= 0 || rect_.height <= 0 || !onScreen) {
        // The first time: a comfortable size, centred on the progress
        // window (or the screen).
        const QSize size =
            QSize(kFirstPlacementWidth, kFirstPlacementHeight).expandedTo(initialSize_);
        QRect around;
        if (const QWidget* parent = dialog_.parentWidget(); parent != nullptr) {
            // The frame of the parent's top-level window, so the list opens centred over the
            // progress window.
            around = parent->window()->frameGeometry();
        } else if (const QScreen* screen = dialog_.screen(); screen != nullptr) {
            around = screen->availableGeometry();
        }
        geometry = QRect(QPoint(0, 0), size);
        // With neither a parent nor a screen, the window stays at 0,0.
        if (around.isValid())
            geometry.moveCenter(around.center());
    }
    // A stored rectangle smaller than the minimum is grown. For example, 500 × 300 becomes at
    // least 560 × 400.
    geometry.setSize(geometry.size().expandedTo(initialSize_));
    dialog_.setGeometry(geometry);
    // Kept so that LastRect gives the placed rectangle even before the window is shown.
    rect_ = WindowRect{geometry.x(), geometry.y(), geometry.width(), geometry.height()};
}

void CConfirmActionDlg::Impl::StartCountdown() {
    if (!rows_.CountingDown())
        return;
    stopCountdown_->setEnabled(true);
    timer_->start();
}

void CConfirmActionDlg::Impl::StopCountdown() {
    // Returns early once stopped, so frequent selection changes do not rename the title each time.
    if (!rows_.CountingDown() && !timer_->isActive())
        return;
    timer_->stop();
    rows_.StopCountdown();
    stopCountdown_->setEnabled(false);
    RefreshTitle();
}

void CConfirmActionDlg::Impl::LayoutColumns() {
    const int fixed = sizeColumnWidth_ + dateColumnWidth_;
    const int width = fileList_->viewport()->width() - fixed;
    // Example: a viewport 600 px wide with 250 px of fixed columns gives the path 350 px. At 300
    // px it would get 50, so it takes 125 (half the fixed width) and the list scrolls sideways.
    fileList_->setColumnWidth(CConfirmationListModel::kPathColumn, std::max(width, fixed / 2));
}

void CConfirmActionDlg::Impl::ShowSortIndicator() {
    fileList_->horizontalHeader()->setSortIndicator(
        rows_.SortColumn(), rows_.SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CConfirmActionDlg::Impl::OnContextMenu(const QPoint& pos) {
    // A right click below the last row offers no menu.
    const QModelIndex index = fileList_->indexAt(pos);
    if (!index.isValid())
        return;
    // The menu's choices are about the entry clicked on.
    const std::string directory = rows_.DirectoryOf(index.row());
    const std::string type = rows_.FileTypeOf(index.row());
    // Removes the previous actions together with their connections.
    menu_->clear();
    QAction* selectDirectory = menu_->addAction(UiText(TextId::kSelectDirectory));
    selectDirectory->setObjectName(QStringLiteral("selectDirectoryAction"));
    QObject::connect(selectDirectory, &QAction::triggered, &dialog_,
                     [this, directory] { SelectRows(rows_.RowsInDirectory(directory), true); });
    QAction* deselectDirectory = menu_->addAction(UiText(TextId::kDeselectDirectory));
    deselectDirectory->setObjectName(QStringLiteral("deselectDirectoryAction"));
    QObject::connect(deselectDirectory, &QAction::triggered, &dialog_,
                     [this, directory] { SelectRows(rows_.RowsInDirectory(directory), false); });
    // Entries without a file type get no type choices.
    if (!type.empty()) {
        menu_->addSeparator();
        QAction* selectType = menu_->addAction(UiFormat(TextId::kSelectFileType, type.c_str()));
        selectType->setObjectName(QStringLiteral("selectTypeAction"));
        QObject::connect(selectType, &QAction::triggered, &dialog_,
                         [this, type] { SelectRows(rows_.RowsOfType(type), true); });
        QAction* deselectType = menu_->addAction(UiFormat(TextId::kDeselectFileType, type.c_str()));
        deselectType->setObjectName(QStringLiteral("deselectTypeAction"));
        QObject::connect(deselectType, &QAction::triggered, &dialog_,
                         [this, type] { SelectRows(rows_.RowsOfType(type), false); });
    }
    // The request's position is in viewport coordinates, the same as indexAt uses, so it is mapped
    // from the viewport.
    menu_->popup(fileList_->viewport()->mapToGlobal(pos));
}

void CConfirmActionDlg::Impl::SelectRows(const std::vector<int>& rows, bool select) {
    if (rows.empty())
        return;
    // Adds to or removes from the current selection; rows outside the given ones keep their state.
    fileList_->selectionModel()->select(
        SelectionOfRows(*model_, rows),
        select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

std::vector<int> CConfirmActionDlg::Impl::SelectedRows() const {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : fileList_->selectionModel()->selection()) {
        // Selection ranges may overlap or arrive out of order. Sorting and removing duplicates
        // gives each row once, in ascending order. For example, ranges 4–6 and 5–7 give 4, 5, 6,
        // 7.
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void CConfirmActionDlg::Impl::Continue() {
    // Stopped first, so that no tick can end the dialog with another answer meanwhile.
    StopCountdown();
    rows_.Confirm(list_, removed_);
    dialog_.done(kAnswerContinue);
}

// --- CConfirmActionDlg -------------------------------------------------------

CConfirmActionDlg::CConfirmActionDlg(CFileArray& list, Mode mode, int seconds, int action,
                                     WindowRect rect, CFileArray* removed, QWidget* parent)
    : QDialog(parent),
      impl_(std::make_unique<Impl>(*this, list, mode, seconds, action, rect, removed)) {
    impl_->Build();
    impl_->ConnectSignals();
    impl_->Place();
    impl_->StartCountdown();
}

// impl_ is destroyed after this body but before QDialog deletes its children, so without this
// delete the view would outlive rows_.
CConfirmActionDlg::~CConfirmActionDlg() {
    // The list view and its model read the rows that Impl owns: they go
    // first.
    delete impl_->fileList_;
}

WindowRect CConfirmActionDlg::LastRect() const {
    // While shown, the live geometry; once hidden, the rectangle done saved (or Place set).
    if (isVisible()) {
        const QRect r = geometry();
        return WindowRect{r.x(), r.y(), r.width(), r.height()};
    }
    return impl_->rect_;
}

void CConfirmActionDlg::CountdownTick() {
    if (!impl_->rows_.CountingDown())
        return;
    // Tick returns 0 while the countdown runs and a non-zero answer when it ends; that answer ends
    // the dialog.
    const int answer = impl_->rows_.Tick();
    impl_->RefreshTitle();
    if (answer != 0) {
        impl_->StopCountdown();
        done(answer);
    }
}

void CConfirmActionDlg::done(int result) {
    // Every ending passes here: buttons, the countdown, reject, and an outside caller ending the
    // list early. The rectangle is saved before QDialog::done hides the window.
    impl_->timer_->stop();
    const QRect r = geometry();
    impl_->rect_ = WindowRect{r.x(), r.y(), r.width(), r.height()};
    QDialog::done(result);
}

void CConfirmActionDlg::reject() {
    // The countdown stops before the question, so it cannot end the dialog behind the open box.
    // Answering No leaves the list open, with the countdown stopped.
    impl_->StopCountdown();
    const QMessageBox::StandardButton answer =
        ShowMessageBox(this, UiText(TextId::kCancelRunQuestion), TextId::kCaptionQuestion,
                       QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        done(kAnswerCancelAll);
}

}  // namespace vm

// The meta-object code of the dialog is compiled here, with the dialog, so
// that linking the dialog needs nothing else from the window layer.
#include "moc_confirm_action_dlg.cpp"  // NOLINT(bugprone-suspicious-include)
