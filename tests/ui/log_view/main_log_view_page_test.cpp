/*
 * Tests the log view page, which lists a job's run logs as a table of one date column and nine
 * figure columns. The fixture writes real logs with WriteRunLog into a temporary directory, points
 * a job at that directory and calls Rebuild to fill the table. Message boxes and desktop opening
 * are replaced by hooks that record each request and return an answer the test chooses, so
 * questions and failures are checked without dialogs. The tests cover the figures read from both
 * log formats, which files belong to a job, newest-first order, deleting and opening selected
 * rows, the context menu, and the main window rebuilding the list when its tab is activated.
 */
#include "ui/log_view/main_log_view_page.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/run_options.h"
#include "engine/run_state.h"
#include "job/backup_job.h"
#include "log/log_writer.h"
#include "presentation/program/app_context.h"
#include "support/temp_dir.h"
#include "ui/main_window/vaultmoor_dlg.h"
#include "ui/widgets/desktop_open.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

using Figures = std::vector<QString>;  // the nine figure columns of a row

const Figures kNoFigures{"-", "-", "-", "-", "-", "-", "-", "-", "-"};

// One run whose log the real log writer writes.
struct RunLog {
    std::string jobPath;  // empty: a job without a file
    std::int32_t format = CBackupJob::kLogHumanReadable;
    RunOperation operation = RunOperation::kBackupAndCleanup;
    int hour = 10;  // the run started on 2024-05-17 at this hour
    bool phasesComplete = true;
    // Shown in the Result column, the first figure of a row.
    std::int32_t resultCode = 1;
};

class LogViewPageTest : public ::testing::Test {
protected:
    // The hooks read answer and openResult when they are called, not when they are set, so a test
    // can change either between actions.
    void SetUp() override {
        page.resize(900, 300);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        SetMessageBoxHook([this](const MessageBoxRequest& request) {
            boxes.push_back(request);
            return answer;
        });
        SetDesktopOpenHook([this](const std::string& path) {
            opened.push_back(path);
            return openResult;
        });
    }
    // Clears both hooks so that their lambdas, which capture this fixture, are not left installed
    // after the fixture is destroyed.
    void TearDown() override {
        SetMessageBoxHook({});
        SetDesktopOpenHook({});
    }

    // Writes the log of a run into the log directory; returns its path.
    std::string Write(const RunLog& log) const {
        // Every log gets the same statistics: 120 files in total, 9 to copy, 7 copied, 5 to delete
        // and 5 deleted. With these numbers a full row reads 1,120,9,7,2,0,5,5,0, and the page
        // shows 2 backup errors although only the copy counts were written.
        RunState run;
        run.job.jobPath = log.jobPath;
        run.job.logTarget = CBackupJob::kLogFixedPath;
        run.job.logFixedPath = logs;
        run.job.logContent = CBackupJob::kLogSummary | CBackupJob::kLogErrors;
        run.job.logFormat = log.format;
        run.job.limitNumLogfiles = false;
        run.runOperation = log.operation;
        run.resultCode = log.resultCode;
        RunStatistics& s = run.statistics;
        s.startTime.SetDate(2024, 5, 17);
        s.startTime.SetTime(log.hour, 0, 0);
        s.endTime = s.startTime;
        // False marks all three phases incomplete; the "ended before its check" cases then keep
        // only result, copied and access errors, with dashes elsewhere.
        s.sourceScanComplete = s.checkComplete = s.cleanupScanComplete = log.phasesComplete;
        s.totalFiles = 120;
        s.filesToCopy = 9;
        s.copiedFiles = 7;
        s.filesToDelete = 5;
        s.deletedFiles = 5;
        const RunLogResult result = WriteRunLog(run, LogEnvironment());
        EXPECT_TRUE(result.Written()) << result.error;
        return result.path;
    }
    // Uses the same fixed log directory as Write, so Rebuild finds the written files.
    CBackupJob Job(const std::string& path) const {
        CBackupJob job;
        job.jobPath = path;
        job.logTarget = CBackupJob::kLogFixedPath;
        job.logFixedPath = logs;
        return job;
    }

    QTableView* View() { return page.findChild<QTableView*>("logList"); }
    QString Cell(int row, int column) {
        return View()->model()->index(row, column).data().toString();
    }
    // Column 0 is the date, so the nine figures are read from column 1 up to kColumnCount.
    Figures RowFigures(int row) {
        Figures figures;
        for (int column = 1; column < CMainLogViewPage::kColumnCount; ++column)
            figures.push_back(Cell(row, column));
        return figures;
    }
    std::vector<std::string> Paths() {
        std::vector<std::string> paths;
        for (int row = 0; row < page.RowCount(); ++row)
            paths.push_back(page.RowPath(row));
        return paths;
    }
    // Selects whole rows through the selection model after clearing it, so each call replaces the
    // earlier selection.
    void Select(const std::vector<int>& rows) {
        QItemSelectionModel* selection = View()->selectionModel();
        selection->clearSelection();
        for (const int row : rows) {
            selection->select(View()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // Declared before logs and jobPath, since members are initialised in declaration order and
    // both of those are built from temp.
    TempDir temp{"vm_logview_page_"};
    const std::string logs = temp.MakeDir("logs");
    const std::string jobPath = temp.PathOf("Daily.vmj");
    CMainLogViewPage page;
    std::vector<MessageBoxRequest> boxes;
    // Yes by default, so a delete question is accepted unless a test sets No.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    std::vector<std::string> opened;
    int openResult = 0;
};

TEST_F(LogViewPageTest, ShowsTheFiguresOfEachLog) {
    const std::string job = temp.PathOf("Daily.vmj");
    struct Case {
        const char* what;
        std::vector<RunLog> logs;   // written in this order
        std::vector<Figures> rows;  // newest first
    };
    const Figures full{"1", "120", "9", "7", "2", "0", "5", "5", "0"};
    const Case cases[] = {
        {"both forms side by side",
         {{job, CBackupJob::kLogHumanReadable, RunOperation::kBackupAndCleanup, 9},
          {job, CBackupJob::kLogMachineReadable, RunOperation::kBackupAndCleanup, 10}},
         {full, full}},
        {"job summary only, human-readable",
         {{job, CBackupJob::kLogHumanReadable, RunOperation::kNone, 9, true, 100}},
         {{"100", "-", "-", "-", "-", "-", "-", "-", "-"}}},
        {"job summary only, machine-readable",
         {{job, CBackupJob::kLogMachineReadable, RunOperation::kNone, 9, true, 100}},
         {{"100", "-", "-", "-", "-", "-", "-", "-", "-"}}},
        {"backup that ended before its check",
         {{job, CBackupJob::kLogMachineReadable, RunOperation::kBackup, 9, false, 4}},
         {{"4", "-", "-", "7", "-", "0", "-", "-", "-"}}},
        {"backup that ended before its check, human-readable",
         {{job, CBackupJob::kLogHumanReadable, RunOperation::kBackup, 9, false, 4}},
         {{"4", "-", "-", "7", "-", "0", "-", "-", "-"}}},
    };
    // Each case empties the log directory first, so rows from an earlier case cannot leak into the
    // count.
    for (const Case& c : cases) {
        fs::remove_all(logs);
        fs::create_directories(logs);
        for (const RunLog& log : c.logs)
            Write(log);
        page.Rebuild(Job(job), "");
        ASSERT_EQ(page.RowCount(), static_cast<int>(c.rows.size())) << c.what;
        for (int row = 0; row < page.RowCount(); ++row) {
            EXPECT_EQ(RowFigures(row), c.rows[static_cast<size_t>(row)]) << c.what << " " << row;
            // A log whose name holds a valid time always gets a real date, never an empty cell or
            // a dash.
            EXPECT_FALSE(Cell(row, 0).isEmpty()) << c.what;
            EXPECT_NE(Cell(row, 0), "-") << c.what;
        }
    }
}

// Only logs named after Daily.vmj are listed; the Other.vmj log and the log of a job without a
// file are left out.
TEST_F(LogViewPageTest, ListsTheJobsLogsNewestFirst) {
    const std::string older =
        Write({jobPath, CBackupJob::kLogHumanReadable, RunOperation::kBackup, 8});
    const std::string newer =
        Write({jobPath, CBackupJob::kLogMachineReadable, RunOperation::kBackup, 11});
    Write({temp.PathOf("Other.vmj"), CBackupJob::kLogHumanReadable, RunOperation::kBackup, 12});
    Write({"", CBackupJob::kLogHumanReadable, RunOperation::kBackup, 13});
    // A name whose digits are no time is listed at the top, without a date.
    const std::string odd = logs + "Daily_2024_99_99_99_99_99.log";
    // A copy of the older log under a name whose time fields are out of range.
    fs::copy_file(older, odd);

    page.Rebuild(Job(jobPath), "");
    // The odd name comes first, then hour 11, then hour 8; the machine-readable and human-readable
    // logs are listed together.
    EXPECT_EQ(Paths(), (std::vector<std::string>{odd, newer, older}));
    EXPECT_EQ(Cell(0, 0), "-");
    EXPECT_NE(Cell(1, 0), Cell(2, 0));
    const TextId titles[] = {TextId::kColumnDate,         TextId::kColumnResult,
                             TextId::kColumnTotalFiles,   TextId::kColumnToCopy,
                             TextId::kColumnCopied,       TextId::kColumnBackupErrors,
                             TextId::kColumnAccessErrors, TextId::kColumnToDelete,
                             TextId::kColumnDeleted,      TextId::kColumnCleanupErrors};
    // The title table must match the column count, or the loop below would read past it.
    ASSERT_EQ(std::size(titles), static_cast<size_t>(CMainLogViewPage::kColumnCount));
    for (int column = 0; column < CMainLogViewPage::kColumnCount; ++column)
        EXPECT_EQ(View()->model()->headerData(column, Qt::Horizontal).toString(),
                  UiText(titles[column]));
    EXPECT_GE(View()->columnWidth(0), 125);
    EXPECT_GE(View()->columnWidth(5), 84);
    // The date column must be wider than the date text it shows, so the text is not cut off.
    EXPECT_GT(View()->columnWidth(0), View()->fontMetrics().horizontalAdvance(Cell(1, 0)));

    // A job without a file lists the "Untitled" logs.
    page.Rebuild(Job(""), "");
    ASSERT_EQ(page.RowCount(), 1);
    // A job without a path lists only logs named "Untitled", here the one written for hour 13.
    EXPECT_TRUE(
        fs::path(page.RowPath(0)).filename().string().starts_with("Untitled_2024_05_17_13"));

    // A job that writes no logs lists nothing.
    CBackupJob silent = Job(jobPath);
    silent.logTarget = CBackupJob::kLogNone;
    page.Rebuild(silent, "");
    EXPECT_EQ(page.RowCount(), 0);
    // Neither an empty list nor a silent job raises a message box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LogViewPageTest, DeletesTheSelectedLogsAfterOneQuestion) {
    std::vector<std::string> written;
    for (const int hour : {8, 9, 10, 11})
        written.push_back(
            Write({jobPath, CBackupJob::kLogHumanReadable, RunOperation::kBackup, hour}));
    page.Rebuild(Job(jobPath), "");
    ASSERT_EQ(page.RowCount(), 4);

    // "No" keeps everything.
    Select({0, 2});
    answer = QMessageBox::No;
    // Answering No asks one Yes/No question and keeps every row.
    QTest::keyClick(View(), Qt::Key_Delete);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, UiText(TextId::kDeleteLogsQuestion));
    EXPECT_EQ(boxes[0].caption, UiText(TextId::kCaptionQuestion));
    EXPECT_EQ(boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(page.RowCount(), 4);

    // A file already gone loses its row all the same.
    fs::remove(written[1]);  // hour 9: row 2
    // Rows run from hour 11 down to hour 8, so rows 0, 2 and 3 are hours 11, 9 and 8. Only the
    // hour 10 log, written[2], remains afterwards.
    Select({0, 2, 3});
    answer = QMessageBox::Yes;
    QTest::keyClick(View(), Qt::Key_Delete);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(Paths(), std::vector<std::string>{written[2]});
    for (const std::string& path : {written[0], written[1], written[3]})
        EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::exists(written[2]));

    // Nothing selected: no question.
    View()->selectionModel()->clearSelection();
    // Without a selection the Delete key asks nothing, so the box count stays at 2.
    QTest::keyClick(View(), Qt::Key_Delete);
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(LogViewPageTest, OpensTheSelectedOrClickedLogs) {
    const std::string older =
        Write({jobPath, CBackupJob::kLogHumanReadable, RunOperation::kBackup, 8});
    const std::string newer =
        Write({jobPath, CBackupJob::kLogHumanReadable, RunOperation::kBackup, 9});
    page.Rebuild(Job(jobPath), "");

    Select({0, 1});
    QTest::keyClick(View(), Qt::Key_Return);
    // Return opens every selected row in table order, newest first.
    EXPECT_EQ(opened, (std::vector<std::string>{newer, older}));

    opened.clear();
    // A cell in row 1 holds the older log; its centre is the click target.
    const QRect cell = View()->visualRect(View()->model()->index(1, 3));
    // A double click follows a press on the same row.
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(opened, std::vector<std::string>{older});
    EXPECT_TRUE(boxes.empty());

    // The opener fails, or the file went meanwhile.
    struct Case {
        bool removeFile;
        int openResult;
        TextId text;
        size_t opened;
    };
    // An opener result of ENOEXEC still calls the opener once and then reports kCantOpenLog. A
    // removed file reports kLogNotFound without calling the opener.
    const Case cases[] = {{false, ENOEXEC, TextId::kCantOpenLog, 1},
                          {true, 0, TextId::kLogNotFound, 0}};
    for (const Case& c : cases) {
        boxes.clear();
        opened.clear();
        openResult = c.openResult;
        if (c.removeFile)
            fs::remove(older);
        Select({1});
        // Keypad Enter opens like Return.
        QTest::keyClick(View(), Qt::Key_Enter, Qt::KeypadModifier);
        ASSERT_EQ(boxes.size(), 1u) << static_cast<int>(c.text);
        EXPECT_EQ(boxes[0].text, UiText(c.text));
        EXPECT_EQ(boxes[0].caption, UiText(TextId::kCaptionError));
        EXPECT_EQ(opened.size(), c.opened) << static_cast<int>(c.text);
    }
}

TEST_F(LogViewPageTest, ContextMenuWithOpenAndDelete) {
    Write({jobPath, CBackupJob::kLogHumanReadable, RunOperation::kBackup, 8});
    page.Rebuild(Job(jobPath), "");
    View()->selectionModel()->clearSelection();
    // Without a selected row the page builds no menu.
    EXPECT_EQ(page.CreateContextMenu(), nullptr);

    Select({0});
    const std::unique_ptr<QMenu> menu = page.CreateContextMenu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), UiMenuText(TextId::kLogMenuOpen));
    EXPECT_EQ(actions[1]->text(), UiMenuText(TextId::kLogMenuDelete));
    actions[0]->trigger();
    EXPECT_EQ(opened.size(), 1u);
    actions[1]->trigger();
    EXPECT_EQ(boxes.size(), 1u);
    // Delete uses the default Yes answer, so the only row goes after one question.
    EXPECT_EQ(page.RowCount(), 0);
}

// The main window lists the job's logs on its "Log View" tab.
TEST(MainWindowLogView, ListsTheOpenJobsLogsAndRebuildsOnActivation) {
    // HOME and XDG_CONFIG_HOME point into the temporary directory before the window is built.
    TempDir temp("vm_main_logview_");
    ::setenv("HOME", temp.Path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", temp.PathOf("config").c_str(), 1);
    CAppContext app;
    app.startup.programDirectory = temp.MakeDir("program");
    app.startup.userSettingsDirectory = temp.MakeDir("config/Vaultmoor");
    app.startup.settingsInUserDirectory = true;
    app.startup.settingsPath = app.startup.userSettingsDirectory + "Vaultmoor.ini";
    app.settings = CSettings(ScreenSize{1920, 1080});
    // Every message box is answered Ok, so no dialog waits for input during construction.
    SetMessageBoxHook([](const MessageBoxRequest&) { return QMessageBox::Ok; });

    CBackupJob job;
    job.logTarget = CBackupJob::kLogFixedPath;
    // With the job saved as Weekly.vmj, the placeholder turns into the Weekly-logs directory that
    // is created below.
    job.logFixedPath = temp.PathOf("$JOB_NAME$-logs");
    const std::string jobPath = temp.PathOf("Weekly.vmj");
    ASSERT_TRUE(job.Save(jobPath, false));
    const std::string directory = temp.MakeDir("Weekly-logs");
    // A minimal log holding only a backup result, enough for one listed row.
    temp.Write("Weekly-logs/Weekly_2024_05_17_10_00_00.log",
               "\xEF\xBB\xBF"
               "BackupResult=0");

    {
        // Opening the window with the job lists its one existing log at once.
        CVaultmoorDlg window(app, {jobPath});
        auto* page = window.findChild<CMainLogViewPage*>(QStringLiteral("logViewPage"));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->RowCount(), 1);

        // This second log appears only after the page is rebuilt; switching to the page's tab does
        // so, and the newer log comes first.
        temp.Write("Weekly-logs/Weekly_2024_05_18_10_00_00.log",
                   "\xEF\xBB\xBF"
                   "BackupResult=1");
        auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("mainTabs"));
        tabs->setCurrentWidget(page);
        ASSERT_EQ(page->RowCount(), 2);
        EXPECT_EQ(page->RowPath(0), directory + "Weekly_2024_05_18_10_00_00.log");
    }
    // Clears the hook only after the window is destroyed at the end of the inner block.
    SetMessageBoxHook({});
}

}  // namespace
}  // namespace vm
