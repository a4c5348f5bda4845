/*
 * Shows one row per readable log file of a job in a read-only table, and lets the user open or
 * delete the selected files. Impl::Build creates the model, the view and the two actions once.
 * Show then fills the model from ListLogViewFiles: a date column from each file's run time, and
 * figure columns parsed from the head of each file. CLogTableModel holds the rows in display
 * order, and SelectedRows, Open and Delete use the view's row numbers as direct indexes into it,
 * since no proxy sits between view and model. Keys reach the page through its event filter on the
 * view; the mouse works through the double-click and context-menu signals.
 */
#include "ui/log_view/main_log_view_page.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "actions/placeholders.h"
#include "job/backup_job.h"
#include "log/log_path.h"
#include "platform/file_system.h"
#include "presentation/job_settings/log_page_rules.h"
#include "presentation/log_view/log_figures.h"
#include "presentation/log_view/log_view_directory.h"
#include "presentation/log_view/log_view_listing.h"
#include "ui/widgets/desktop_open.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_text.h"

namespace vm {

namespace {

// Padding in pixels around the table, on all four sides.
constexpr int kMargin = 8;

// The date, then the run's figures.
constexpr std::array<TextId, CMainLogViewPage::kColumnCount> kColumnTitles{
    TextId::kColumnDate,         TextId::kColumnResult,   TextId::kColumnTotalFiles,
    TextId::kColumnToCopy,       TextId::kColumnCopied,   TextId::kColumnBackupErrors,
    TextId::kColumnAccessErrors, TextId::kColumnToDelete, TextId::kColumnDeleted,
    TextId::kColumnCleanupErrors};
// Starting widths in pixels, in the order of kColumnTitles. Build widens any column too narrow for
// its header, and Show may widen the date column.
constexpr std::array<int, CMainLogViewPage::kColumnCount> kColumnWidths{125, 58, 68, 68, 68,
                                                                        84,  84, 68, 68, 84};

// A time of day in the locale's short form, with seconds: two runs in one
// minute must stay apart.
QString TimeFormatWithSeconds(const QLocale& locale) {
    // Example: "HH:mm" has no 's' and becomes "HH:mm:ss", and "h:mm AP" becomes "h:mm:ss AP". A
    // format that already contains an 's', or has no "mm", is returned unchanged.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1Char('s'))) {
        const qsizetype minutes = format.indexOf(QLatin1String("mm"));
        if (minutes >= 0)
            format.insert(minutes + 2, QLatin1String(":ss"));
    }
    return format;
}

// The run time in the locale's date and time; "-" for a name whose digits
// form no valid time.
QString DateText(const std::optional<CDateTime>& time) {
    if (!time)
        return QString::fromUtf8(CLogFigures::kMissing.data(),
                                 static_cast<qsizetype>(CLogFigures::kMissing.size()));
    // The default QLocale follows the application's default locale, so the text follows it; date
    // and time are joined by a single space.
    const QLocale locale;
    const QDate date(time->Year(), time->Month(), time->Day());
    const QTime clock(time->Hour(), time->Minute(), time->Second());
    return locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(clock, TimeFormatWithSeconds(locale));
}

// One table row: the file's path, which is used to open and delete and is never shown, then the
// date text and one text per figure column.
struct LogRow {
    std::string path;
    QString date;
    std::array<QString, CLogFigures::kCount> figures;
};

// A flat, read-only list model over LogRow values; only the display role carries data.
class CLogTableModel : public QAbstractTableModel {
public:
    explicit CLogTableModel(QObject* parent) : QAbstractTableModel(parent) {}

    // A full reset: the view drops its selection and current index together with the old rows.
    void SetRows(std::vector<LogRow> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    void RemoveRow(int row) {
        // The begin/end pair lets the view remove the row and shift its selection; row must be a
        // valid index.
        beginRemoveRows({}, row, row);
        rows_.erase(rows_.begin() + row);
        endRemoveRows();
    }
    // The vector is indexed directly, so row must lie within 0 to rowCount() - 1.
    const LogRow& Row(int row) const { return rows_[static_cast<size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table: only the invisible root has rows, so any valid parent reports none.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : CMainLogViewPage::kColumnCount;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Other roles, and indexes past the last row, return an empty QVariant, so the view uses
        // its defaults.
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
            return {};
        const LogRow& row = Row(index.row());
        // Column 0 is the date and column c > 0 shows figures[c - 1], so column 1 holds the first
        // figure.
        return index.column() == 0 ? row.date
                                   : row.figures[static_cast<size_t>(index.column() - 1)];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Horizontal titles come from kColumnTitles. Vertical headers are hidden in Build but
        // still get the base class answer.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return UiText(kColumnTitles[static_cast<size_t>(section)]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    std::vector<LogRow> rows_;
};

}  // namespace

// Holds the widgets and actions the page creates. q_ is the page itself, which owns all of them as
// Qt children.
class CMainLogViewPage::Impl {
public:
    explicit Impl(CMainLogViewPage& q) : q_(q) {}

    void Build();
    void Show(const std::string& directory, const std::string& jobName);
    std::vector<int> SelectedRows() const;
    void Open(const std::vector<int>& rows);
    void Delete();

    CMainLogViewPage& q_;
    QTableView* view_ = nullptr;
    CLogTableModel* model_ = nullptr;
    QAction* openAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
};

void CMainLogViewPage::Impl::Build() {
    auto* layout = new QVBoxLayout(&q_);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    model_ = new CLogTableModel(&q_);
    view_ = new QTableView(&q_);
    view_->setObjectName(QStringLiteral("logList"));
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setShowGrid(false);
    view_->setWordWrap(false);
    // Tab moves focus out of the table instead of from cell to cell.
    view_->setTabKeyNavigation(false);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of one font line plus 6 pixels, e.g. 22 pixels for a 16-pixel line.
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view_->horizontalHeader()->setHighlightSections(false);
    // The given widths, or wider where the font needs it for the header.
    for (int column = 0; column < kColumnCount; ++column) {
        // Example: a header that needs 90 pixels widens a 68-pixel column to 90; a header that
        // needs 50 keeps it at 68.
        view_->setColumnWidth(column, std::max(kColumnWidths[static_cast<size_t>(column)],
                                               view_->horizontalHeader()->sectionSizeHint(column)));
    }
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The page filters the view's key presses; that is where Enter and Delete are handled (see
    // eventFilter).
    view_->installEventFilter(&q_);
    layout->addWidget(view_);

    openAction_ = new QAction(UiMenuText(TextId::kLogMenuOpen), &q_);
    openAction_->setObjectName(QStringLiteral("openLogAction"));
    // The keys are set so the menu shows them; WidgetShortcut limits them to the widget that holds
    // the action.
    openAction_->setShortcut(QKeySequence(Qt::Key_Return));
    openAction_->setShortcutContext(Qt::WidgetShortcut);
    deleteAction_ = new QAction(UiMenuText(TextId::kLogMenuDelete), &q_);
    deleteAction_->setObjectName(QStringLiteral("deleteLogAction"));
    deleteAction_->setShortcut(QKeySequence::Delete);
    deleteAction_->setShortcutContext(Qt::WidgetShortcut);
    // Both actions act on the selection at the moment they trigger.
    QObject::connect(openAction_, &QAction::triggered, &q_, [this] { Open(SelectedRows()); });
    QObject::connect(deleteAction_, &QAction::triggered, &q_, [this] { Delete(); });
    QObject::connect(view_, &QAbstractItemView::doubleClicked, &q_,
                     [this](const QModelIndex& index) {
                         // A double click opens only the clicked row, whatever else is selected.
                         if (index.isValid())
                             Open({index.row()});
                     });
    QObject::connect(view_, &QWidget::customContextMenuRequested, &q_, [this](const QPoint& at) {
        // With no selection no menu appears. The point is in viewport coordinates, hence the
        // viewport's mapping. exec blocks until the menu closes, and the unique_ptr then deletes
        // it.
        if (std::unique_ptr<QMenu> menu = q_.CreateContextMenu())
            menu->exec(view_->viewport()->mapToGlobal(at));
    });
}

void CMainLogViewPage::Impl::Show(const std::string& directory, const std::string& jobName) {
    std::vector<LogRow> rows;
    // The whole row list is built first and handed to the model in one reset.
    for (const LogViewFile& file : ListLogViewFiles(directory, jobName)) {
        std::string head;
        // Only the head of each file is read. The figures come from that head; the date comes from
        // the listed run time.
        if (!CLogFigures::ReadHead(file.path, head))
            continue;  // a file that cannot be read gets no row
        LogRow row;
        row.path = file.path;
        row.date = DateText(file.runTime);
        const CLogFigures::Cells cells = CLogFigures::FromText(head);
        for (size_t i = 0; i < cells.size(); ++i)
            row.figures[i] = QString::fromStdString(cells[i]);
        rows.push_back(std::move(row));
    }
    // Oldest first by name: the newest run goes to the top.
    std::reverse(rows.begin(), rows.end());
    model_->SetRows(std::move(rows));
    // The locale's date and time must show in full.
    const int given = view_->columnWidth(0);
    view_->resizeColumnToContents(0);
    // Keeps the larger of the set width and the content width: with 125 set, content needing 140
    // gives 140, and content needing 100 keeps 125.
    view_->setColumnWidth(0, std::max(given, view_->columnWidth(0)));
}

std::vector<int> CMainLogViewPage::Impl::SelectedRows() const {
    std::vector<int> rows;
    // selectedRows() lists the rows whose every column is selected; with row selection that is
    // each selected row, once.
    for (const QModelIndex& index : view_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Ascending order, so Open works top to bottom and Delete can walk the list from the end.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CMainLogViewPage::Impl::Open(const std::vector<int>& rows) {
    for (const int row : rows) {
        const std::string path = model_->Row(row).path;
        TextId text{};
        // A file missing on disk is reported as not found without an attempt to open it. Any
        // non-zero result from OpenOnDesktop counts as a failure.
        if (!QFileInfo::exists(QString::fromStdString(path)))
            text = TextId::kLogNotFound;
        else if (OpenOnDesktop(path) != 0)
            text = TextId::kCantOpenLog;
        // A default TextId means the row opened. Each failing row gets its own message box, and
        // the loop then goes on.
        if (text != TextId{})
            ShowMessageBox(&q_, UiText(text), TextId::kCaptionError, QMessageBox::Critical);
    }
}

void CMainLogViewPage::Impl::Delete() {
    // An empty selection returns before any question is asked.
    std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // Any answer but Yes, including closing the box, leaves files and rows as they are.
    if (ShowMessageBox(&q_, UiText(TextId::kDeleteLogsQuestion), TextId::kCaptionQuestion,
                       QMessageBox::Question,
                       QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // From the bottom up, so the rows above keep their numbers. A file that
    // cannot be deleted loses its row all the same.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        // The path is read before RemoveRow destroys the LogRow that holds it.
        RemoveFile(model_->Row(*row).path);
        model_->RemoveRow(*row);
    }
}

CMainLogViewPage::CMainLogViewPage(QWidget* parent)
    : QWidget(parent), impl_(std::make_unique<Impl>(*this)) {
    // Build runs in the constructor, so every pointer in Impl is set before any other method uses
    // it.
    impl_->Build();
}

CMainLogViewPage::~CMainLogViewPage() {
    // The view reads the model's rows to its end.
    delete impl_->view_;
}

void CMainLogViewPage::Rebuild(const CBackupJob& job, std::string_view drivesToIgnore) {
    // The directory is derived from the job, the program's placeholder values and the system's
    // drives; the job name comes from the job file's path.
    const std::string directory =
        LogViewDirectory(job, ProgramPlaceholderValues(), DriveLookup::ForSystem(), drivesToIgnore);
    ShowLogs(directory, LogJobName(job.jobPath));
}

void CMainLogViewPage::ShowLogs(const std::string& directory, const std::string& jobName) {
    impl_->Show(directory, jobName);
}

int CMainLogViewPage::RowCount() const {
    return impl_->model_->rowCount();
}

std::string CMainLogViewPage::RowPath(int row) const {
    return impl_->model_->Row(row).path;
}

void CMainLogViewPage::OpenSelected() {
    impl_->Open(impl_->SelectedRows());
}

void CMainLogViewPage::DeleteSelected() {
    impl_->Delete();
}

std::unique_ptr<QMenu> CMainLogViewPage::CreateContextMenu() {
    // No selection gives null, and the context-menu handler in Build then shows nothing.
    if (impl_->SelectedRows().empty())
        return nullptr;
    // The menu has the page as its parent but is owned by the returned unique_ptr; deleting it
    // also removes it from the page's children.
    auto menu = std::make_unique<QMenu>(UiText(TextId::kLogMenuTitle), this);
    menu->setObjectName(QStringLiteral("logViewMenu"));
    // Both actions are owned by the page and reused by every menu.
    menu->addAction(impl_->openAction_);
    menu->addAction(impl_->deleteAction_);
    return menu;
}

bool CMainLogViewPage::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the view are handled here; everything else goes to the base class.
    if (watched == impl_->view_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only keys without modifiers, or with the keypad modifier, count, so the keypad Enter
        // works while Shift+Delete or Ctrl+Return pass through.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                OpenSelected();
                // Returning true consumes the key, so the view does not handle it as well.
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                DeleteSelected();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vm

#include "moc_main_log_view_page.cpp"  // NOLINT(bugprone-suspicious-include)
