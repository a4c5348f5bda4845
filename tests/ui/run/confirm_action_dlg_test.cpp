/*
 * Tests the file-confirmation dialog by opening it over a CFileArray, driving its table, buttons,
 * context menu, header and countdown, and then checking the button it reports and what is left in
 * the list and the removed list. The fixture keeps one dialog and its "fileList" table view,
 * looking controls up by object name. Open replaces any earlier dialog, so every control must be
 * looked up again after each call. Message-box questions go through a hook that the tests set and
 * TearDown clears. The countdown is advanced by calling CountdownTick directly instead of waiting
 * on its timer.
 */
#include "ui/run/confirm_action_dlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/run_state.h"
#include "support/file_array_paths.h"
#include "ui/find_widget.h"
#include "ui/widgets/message_box.h"

namespace vm {
namespace {

// One file to put in a test list; the size defaults to zero bytes.
struct Sample {
    std::string path;
    std::int64_t size = 0;
};

// Builds a list with POSIX path rules from the samples, giving each entry a timestamp whose day of
// month steps through 1 to 28 so every entry gets a valid date.
CFileArray ArrayOf(const std::vector<Sample>& samples) {
    CFileArray array(PathStyle::Posix());
    int day = 1;
    for (const Sample& sample : samples) {
        ENTRY entry;
        entry.Path = sample.path;
        entry.Size = sample.size;
        entry.Time.SetDate(2024, 3, day);
        entry.Time.SetTime(9, 30, 0);
        // Wraps the day back to 1 after 28: day 1 becomes 2, and day 28 becomes 1.
        day = day % 28 + 1;
        array.InsertOrReplace(std::move(entry));
    }
    return array;
}

// The dialog on screen, with its controls.
class ConfirmActionDlgTest : public ::testing::Test {
protected:
    // Clears the hook so that a lambda capturing a test's locals by reference cannot be called
    // after that test has ended.
    void TearDown() override { SetMessageBoxHook({}); }

    // Shows a fresh dialog and waits until it is exposed on screen, so that geometry, visualRect
    // and mouse clicks act on laid-out widgets.
    void Open(CFileArray& list, CConfirmActionDlg::Mode mode, int seconds = 0, int action = 0,
              CFileArray* removed = nullptr, WindowRect rect = {}) {
        // Assigning to dlg_ destroys the dialog from any earlier Open, which is why view_ is
        // looked up again below.
        dlg_ = std::make_unique<CConfirmActionDlg>(list, mode, seconds, action, rect, removed);
        dlg_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg_.get()));
        view_ = dlg_->findChild<QTableView*>("fileList");
        ASSERT_NE(view_, nullptr);
    }

    QPushButton* Button(const char* name) const { return test::Find<QPushButton>(*dlg_, name); }
    QString Label(const char* name) const {
        const auto* label = test::Find<QLabel>(*dlg_, name);
        return label != nullptr ? label->text() : QString();
    }
    // Finds the row whose path column shows the path, so tests stay correct under any sort order;
    // it returns -1 when no row matches.
    int RowOf(const QString& path) const {
        const QAbstractItemModel* model = view_->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == path)
                return row;
        }
        return -1;
    }
    void SetChecked(const QString& path, bool checked) {
        // An unknown path gives row -1, and so an invalid index that the assertion below reports
        // together with the path.
        const QModelIndex index = view_->model()->index(RowOf(path), 0);
        ASSERT_TRUE(index.isValid()) << path.toStdString();
        view_->model()->setData(index, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    std::set<QString> SelectedPaths() const {
        std::set<QString> paths;
        // selectedRows(0) gives one index per fully selected row; the set makes the result
        // independent of the display order.
        for (const QModelIndex& index : view_->selectionModel()->selectedRows(0))
            paths.insert(index.data().toString());
        return paths;
    }
    std::vector<QString> DisplayedColumn(int column) const {
        std::vector<QString> texts;
        for (int row = 0; row < view_->model()->rowCount(); ++row)
            texts.push_back(view_->model()->index(row, column).data().toString());
        return texts;
    }
    // Opens the context menu on a row and triggers one of its actions.
    void TriggerMenuAction(const QString& path, const char* action) {
        // Computes the first cell of the row in viewport coordinates, which is the position the
        // context-menu signal expects.
        const QRect cell = view_->visualRect(view_->model()->index(RowOf(path), 0));
        // Emits the signal directly in place of a right click, and the assertion below expects the
        // dialog to have built the menu as its child by the time this returns.
        emit view_->customContextMenuRequested(cell.center());
        auto* menu = dlg_->findChild<QMenu*>("fileListMenu");
        ASSERT_NE(menu, nullptr);
        auto* item = menu->findChild<QAction*>(action);
        ASSERT_NE(item, nullptr) << action;
        item->trigger();
        // Closes the menu so that it does not stay open into the next call.
        menu->close();
    }
    void ClickHeader(int column) {
        QHeaderView* header = view_->horizontalHeader();
        // Clicks 10 pixels inside the section's left edge, away from the border with the previous
        // section.
        const QPoint at(header->sectionViewportPosition(column) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // A running countdown adds " in " and the remaining time to the title, as in "... backup will
    // be skipped in 00:00:10".
    bool TitleHasTimer() const { return dlg_->windowTitle().contains(QLatin1String(" in ")); }

    std::unique_ptr<CConfirmActionDlg> dlg_;
    QTableView* view_ = nullptr;
};

// exec runs a modal loop, so the checks run in a zero-delay timer that fires once that loop is
// running.
TEST_F(ConfirmActionDlgTest, ExecReturnsContinueAndKeepsOnlyCheckedFiles) {
    CFileArray list = ArrayOf({{"/src/a.txt", 10}, {"/src/b.txt", 20}, {"/src/c.txt", 30}});
    CConfirmActionDlg dlg(list, CConfirmActionDlg::kBackup, 0, 0, WindowRect{}, nullptr);
    auto* view = dlg.findChild<QTableView*>("fileList");
    ASSERT_NE(view, nullptr);
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(QApplication::activeModalWidget(), &dlg);
        const QModelIndex b = view->model()->index(1, 0);
        EXPECT_EQ(b.data().toString(), QStringLiteral("/src/b.txt"));
        view->model()->setData(b, Qt::Unchecked, Qt::CheckStateRole);
        auto* checked = dlg.findChild<QLabel*>("checkedCount");
        // Files a and c stay checked, together 10 + 30 = 40 bytes, which rounds to 0.0 MiB.
        EXPECT_EQ(checked->text(), QStringLiteral("2 (0.0 MiB)"));
        dlg.findChild<QPushButton*>("continueButton")->click();
    });
    EXPECT_EQ(dlg.exec(), kAnswerContinue);
    // Continue in backup mode drops the unchecked b from the caller's list.
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/src/a.txt", "/src/c.txt"}));
}

TEST_F(ConfirmActionDlgTest, CleanupContinueHandsUncheckedFilesToTheRemovedList) {
    CFileArray list = ArrayOf({{"/t/old/a"}, {"/t/old/b"}, {"/t/x"}});
    CFileArray removed(PathStyle::Posix());
    // Cleanup mode with a removed list: on Continue, unchecked files move there instead of being
    // dropped.
    Open(list, CConfirmActionDlg::kCleanup, 0, 0, &removed);
    EXPECT_EQ(Button("continueButton")->text(), QStringLiteral("Continue Cleanup"));
    EXPECT_EQ(Button("skipButton")->text(), QStringLiteral("Skip Cleanup"));
    SetChecked(QStringLiteral("/t/old/b"), false);
    Button("continueButton")->click();
    EXPECT_EQ(dlg_->result(), kAnswerContinue);
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/old/a", "/t/x"}));
    EXPECT_EQ(Paths(removed), (std::vector<std::string>{"/t/old/b"}));
}

TEST_F(ConfirmActionDlgTest, SkipLeavesTheListAsItWas) {
    CFileArray list = ArrayOf({{"/s/a"}, {"/s/b"}});
    Open(list, CConfirmActionDlg::kBackup);
    EXPECT_EQ(Button("skipButton")->text(), QStringLiteral("Skip Backup"));
    // The file is unchecked, but Skip must still leave both entries in the list.
    SetChecked(QStringLiteral("/s/a"), false);
    Button("skipButton")->click();
    EXPECT_EQ(dlg_->result(), kAnswerSkip);
    EXPECT_FALSE(dlg_->isVisible());
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/s/a", "/s/b"}));
}

// The preset action passed to the dialog and the result expected when its countdown runs out.
struct CountdownCase {
    int action;
    int answer;
};

class ConfirmCountdownTest : public ConfirmActionDlgTest,
                             public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(ConfirmCountdownTest, CountdownEndsWithThePresetAnswerAndLeavesTheList) {
    CFileArray list = ArrayOf({{"/t/a"}, {"/t/b"}});
    CFileArray removed(PathStyle::Posix());
    // A 2-second countdown: the first tick leaves 00:00:01 and the second ends the dialog.
    Open(list, CConfirmActionDlg::kCleanup, 2, GetParam().action, &removed);
    EXPECT_TRUE(Button("stopCountdownButton")->isEnabled());
    EXPECT_TRUE(dlg_->windowTitle().endsWith(QLatin1String("00:00:02")));
    dlg_->CountdownTick();
    EXPECT_TRUE(dlg_->isVisible());
    EXPECT_TRUE(dlg_->windowTitle().endsWith(QLatin1String("00:00:01")));
    dlg_->CountdownTick();
    EXPECT_FALSE(dlg_->isVisible());
    EXPECT_EQ(dlg_->result(), GetParam().answer);
    // All files are still checked, so even the Continue case leaves the list as it was and moves
    // nothing to the removed list.
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/a", "/t/b"}));
    EXPECT_TRUE(removed.Empty());
}

// Maps preset action 2 to Continue, 1 to Skip and 0 to Cancel All.
INSTANTIATE_TEST_SUITE_P(Actions, ConfirmCountdownTest,
                         ::testing::Values(CountdownCase{2, kAnswerContinue},
                                           CountdownCase{1, kAnswerSkip},
                                           CountdownCase{0, kAnswerCancelAll}));

TEST_F(ConfirmActionDlgTest, ClickOnAnItemStopsTheCountdown) {
    CFileArray list = ArrayOf({{"/s/a"}, {"/s/b"}});
    Open(list, CConfirmActionDlg::kBackup, 10, 1);
    EXPECT_EQ(dlg_->windowTitle(),
              QStringLiteral("Backup Confirmation - backup will be skipped in 00:00:10"));
    // Clicks the size cell of the second row, so a click on any column of a row counts.
    const QRect cell = view_->visualRect(view_->model()->index(1, 1));
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(dlg_->windowTitle(), QStringLiteral("Backup Confirmation"));
    EXPECT_FALSE(Button("stopCountdownButton")->isEnabled());
    // 12 ticks are more than the 10 seconds set, so the dialog staying visible shows that the
    // countdown stopped.
    for (int i = 0; i < 12; ++i)
        dlg_->CountdownTick();
    EXPECT_TRUE(dlg_->isVisible());
}

TEST_F(ConfirmActionDlgTest, CountdownTimerTicksEverySecondUntilStopped) {
    CFileArray list = ArrayOf({{"/s/a"}});
    Open(list, CConfirmActionDlg::kBackup, 5, 2);
    auto* timer = dlg_->findChild<QTimer*>("countdownTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    Button("stopCountdownButton")->click();
    EXPECT_FALSE(timer->isActive());

    // Without a countdown the timer never runs.
    Open(list, CConfirmActionDlg::kBackup, 0, 2);
    EXPECT_FALSE(dlg_->findChild<QTimer*>("countdownTimer")->isActive());
    EXPECT_FALSE(Button("stopCountdownButton")->isEnabled());
}

TEST_F(ConfirmActionDlgTest, SpaceKeyChecksTheRowClickedAnywhere) {
    // Each file is 1048576 bytes, exactly 1.0 MiB, which makes the totals below easy to read.
    CFileArray list = ArrayOf({{"/s/a", 1048576}, {"/s/b", 1048576}});
    Open(list, CConfirmActionDlg::kBackup);
    const QRect sizeCell = view_->visualRect(view_->model()->index(RowOf("/s/b"), 1));
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, sizeCell.center());
    // Space toggles the check box of the current row even though the click was on the size column.
    QTest::keyClick(view_, Qt::Key_Space);
    EXPECT_EQ(view_->model()->index(RowOf("/s/b"), 0).data(Qt::CheckStateRole).toInt(),
              Qt::Unchecked);
    EXPECT_EQ(Label("checkedCount"), QStringLiteral("1 (1.0 MiB)"));
    QTest::keyClick(view_, Qt::Key_Space);
    EXPECT_EQ(Label("checkedCount"), QStringLiteral("2 (2.0 MiB)"));
}

TEST_F(ConfirmActionDlgTest, StopCountdownButtonAndHeaderClickStopIt) {
    CFileArray list = ArrayOf({{"/s/a"}});
    Open(list, CConfirmActionDlg::kBackup, 5, 2);
    Button("stopCountdownButton")->click();
    EXPECT_FALSE(TitleHasTimer());
    EXPECT_FALSE(Button("stopCountdownButton")->isEnabled());

    Open(list, CConfirmActionDlg::kBackup, 5, 2);
    EXPECT_TRUE(TitleHasTimer());
    // Clicking the date column header also stops the countdown.
    ClickHeader(2);
    EXPECT_FALSE(TitleHasTimer());
}

TEST_F(ConfirmActionDlgTest, CancelAllAnsweredNoStaysOpenWithTheCountdownStopped) {
    CFileArray list = ArrayOf({{"/s/a"}});
    Open(list, CConfirmActionDlg::kBackup, 30, 2);
    MessageBoxRequest asked;
    QMessageBox::StandardButton answer = QMessageBox::No;
    // The lambda reads answer by reference, so changing it later changes the reply to the next
    // question.
    SetMessageBoxHook([&](const MessageBoxRequest& request) {
        asked = request;
        return answer;
    });
    Button("cancelAllButton")->click();
    EXPECT_EQ(asked.caption, QStringLiteral("Question"));
    EXPECT_TRUE(asked.text.startsWith(QLatin1String("You are about to cancel")));
    EXPECT_EQ(asked.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(dlg_->isVisible());
    // Answering No keeps the dialog open, but the countdown stays stopped.
    EXPECT_FALSE(TitleHasTimer());
    EXPECT_FALSE(Button("stopCountdownButton")->isEnabled());

    // The Escape key asks the same question.
    answer = QMessageBox::Yes;
    QTest::keyClick(dlg_.get(), Qt::Key_Escape);
    EXPECT_FALSE(dlg_->isVisible());
    EXPECT_EQ(dlg_->result(), kAnswerCancelAll);
    // Cancel All leaves the list untouched.
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/s/a"}));
}

TEST_F(ConfirmActionDlgTest, CloseBoxAsksBeforeCancelling) {
    CFileArray list = ArrayOf({{"/s/a"}});
    Open(list, CConfirmActionDlg::kCleanup);
    int questions = 0;
    SetMessageBoxHook([&](const MessageBoxRequest&) {
        ++questions;
        // Answers No to the first question and Yes to every later one.
        return questions == 1 ? QMessageBox::No : QMessageBox::Yes;
    });
    dlg_->close();
    EXPECT_TRUE(dlg_->isVisible());
    dlg_->close();
    EXPECT_FALSE(dlg_->isVisible());
    EXPECT_EQ(dlg_->result(), kAnswerCancelAll);
    EXPECT_EQ(questions, 2);
}

TEST_F(ConfirmActionDlgTest, ContextMenuSelectsFilesOfTypeAndDirectory) {
    // The paths cover a differing extension case, a name ending in "txt" with no dot, a
    // subdirectory and a second directory.
    CFileArray list = ArrayOf(
        {{"/d/report.txt"}, {"/d/a.TXT"}, {"/d/historytxt"}, {"/d/sub/x.txt"}, {"/e/y.doc"}});
    Open(list, CConfirmActionDlg::kBackup, 10, 2);
    TriggerMenuAction(QStringLiteral("/d/report.txt"), "selectTypeAction");
    // Type matching ignores case and spans directories, but "historytxt" has no extension and is
    // not picked up.
    EXPECT_EQ(SelectedPaths(), (std::set<QString>{"/d/report.txt", "/d/a.TXT", "/d/sub/x.txt"}));
    EXPECT_FALSE(TitleHasTimer());
    // Only /d/sub/x.txt is deselected; /d/report.txt sits in a different directory and stays
    // selected.
    TriggerMenuAction(QStringLiteral("/d/sub/x.txt"), "deselectDirectoryAction");
    EXPECT_EQ(SelectedPaths(), (std::set<QString>{"/d/report.txt", "/d/a.TXT"}));
    TriggerMenuAction(QStringLiteral("/e/y.doc"), "selectDirectoryAction");
    EXPECT_EQ(SelectedPaths(), (std::set<QString>{"/d/report.txt", "/d/a.TXT", "/e/y.doc"}));
    TriggerMenuAction(QStringLiteral("/d/a.TXT"), "deselectTypeAction");
    // Deselecting by the type of a.TXT also drops report.txt, again ignoring case.
    EXPECT_EQ(SelectedPaths(), (std::set<QString>{"/e/y.doc"}));
    // The selection does not touch the check boxes.
    EXPECT_EQ(Label("checkedCount"), Label("filesCount"));
}

TEST_F(ConfirmActionDlgTest, FileWithoutExtensionOffersNoTypeChoice) {
    // One file without an extension and one with, both in the same directory.
    CFileArray list = ArrayOf({{"/d/historytxt"}, {"/d/a.txt"}});
    Open(list, CConfirmActionDlg::kBackup);
    TriggerMenuAction(QStringLiteral("/d/historytxt"), "selectDirectoryAction");
    auto* menu = dlg_->findChild<QMenu*>("fileListMenu");
    EXPECT_EQ(menu->findChild<QAction*>("selectTypeAction"), nullptr);
    // The directory choice picks up both files in /d.
    EXPECT_EQ(SelectedPaths().size(), 2U);
}

TEST_F(ConfirmActionDlgTest, SelectionButtonsSelectAndCheckSelected) {
    CFileArray list = ArrayOf({{"/s/a", 1048576}, {"/s/b", 1048576}, {"/s/c", 1048576}});
    Open(list, CConfirmActionDlg::kBackup);
    view_->selectionModel()->select(view_->model()->index(RowOf("/s/b"), 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Button("invertSelectionButton")->click();
    // Inverting a selection of b leaves a and c selected.
    EXPECT_EQ(SelectedPaths(), (std::set<QString>{"/s/a", "/s/c"}));
    Button("uncheckSelectedButton")->click();
    // Unchecking a and c leaves b checked: 1 file of 1 MiB out of 3 files of 3 MiB.
    EXPECT_EQ(Label("checkedCount"), QStringLiteral("1 (1.0 MiB)"));
    EXPECT_EQ(Label("filesCount"), QStringLiteral("3 (3.0 MiB)"));
    Button("selectAllButton")->click();
    EXPECT_EQ(SelectedPaths().size(), 3U);
    Button("checkSelectedButton")->click();
    EXPECT_EQ(Label("checkedCount"), QStringLiteral("3 (3.0 MiB)"));
}

TEST_F(ConfirmActionDlgTest, HeaderClicksSortBySizeAndReverse) {
    // Sizes are chosen so that ordering by size differs from ordering by path.
    CFileArray list = ArrayOf({{"/s/a", 3000}, {"/s/b", 10}, {"/s/c", 200}});
    Open(list, CConfirmActionDlg::kBackup);
    QHeaderView* header = view_->horizontalHeader();
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(DisplayedColumn(0), (std::vector<QString>{"/s/a", "/s/b", "/s/c"}));
    // A selected row stays selected when the order changes.
    view_->selectionModel()->select(view_->model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ClickHeader(1);
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // Ascending by size: 10 (b), 200 (c), 3000 (a).
    EXPECT_EQ(DisplayedColumn(0), (std::vector<QString>{"/s/b", "/s/c", "/s/a"}));
    // The selection follows /s/a to its new row.
    EXPECT_EQ(SelectedPaths(), (std::set<QString>{"/s/a"}));
    ClickHeader(1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(DisplayedColumn(0), (std::vector<QString>{"/s/a", "/s/c", "/s/b"}));
    // Sizes are shown in the system locale's number format, so the expected text is built the same
    // way.
    EXPECT_EQ(DisplayedColumn(1)[0], QLocale::system().toString(qlonglong{3000}));
    ClickHeader(0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(DisplayedColumn(0), (std::vector<QString>{"/s/a", "/s/b", "/s/c"}));
}

TEST_F(ConfirmActionDlgTest, EmptyListShowsZeroAndDoesNothing) {
    // A list with no entries, used to check zero counts and that no control fails on an empty
    // table.
    CFileArray list(PathStyle::Posix());
    Open(list, CConfirmActionDlg::kCleanup);
    EXPECT_EQ(Label("filesCount"), QStringLiteral("0 (0.0 MiB)"));
    EXPECT_EQ(Label("checkedCount"), QStringLiteral("0 (0.0 MiB)"));
    EXPECT_EQ(dlg_->windowTitle(), QStringLiteral("Cleanup Confirmation"));
    for (const char* name : {"selectAllButton", "invertSelectionButton", "checkSelectedButton",
                             "uncheckSelectedButton"})
        Button(name)->click();
    ClickHeader(1);
    Button("continueButton")->click();
    EXPECT_EQ(dlg_->result(), kAnswerContinue);
    EXPECT_TRUE(list.Empty());
}

TEST_F(ConfirmActionDlgTest, ShowsAtTheGivenRectangleAndReportsTheLastOne) {
    CFileArray list = ArrayOf({{"/s/a"}});
    // The values are compared field by field with the setGeometry arguments below, in the same
    // order.
    const WindowRect rect{40, 50, 820, 560};
    Open(list, CConfirmActionDlg::kBackup, 0, 0, nullptr, rect);
    EXPECT_EQ(dlg_->LastRect(), rect);
    dlg_->setGeometry(60, 70, 900, 600);
    Button("skipButton")->click();
    // The rectangle is read after the dialog closes, so it reflects the geometry set just before.
    EXPECT_EQ(dlg_->LastRect(), (WindowRect{60, 70, 900, 600}));
}

TEST_F(ConfirmActionDlgTest, FirstPlacementIsAComfortableSizeAndCannotShrinkBelowItsStart) {
    CFileArray list = ArrayOf({{"/s/a"}});
    Open(list, CConfirmActionDlg::kBackup);
    EXPECT_GE(dlg_->width(), 700);
    EXPECT_GE(dlg_->height(), 450);
    // A stored rectangle smaller than the window's smallest size grows.
    Open(list, CConfirmActionDlg::kBackup, 0, 0, nullptr, WindowRect{0, 0, 50, 40});
    EXPECT_GE(dlg_->width(), dlg_->minimumWidth());
    EXPECT_GT(dlg_->minimumWidth(), 50);
    // A rectangle on a screen no longer attached: back on a screen.
    Open(list, CConfirmActionDlg::kBackup, 0, 0, nullptr, WindowRect{-9000, 9000, 700, 450});
    EXPECT_NE(QGuiApplication::screenAt(dlg_->geometry().center()), nullptr);
    // The path column takes what the size and date columns leave.
    const QHeaderView* header = view_->horizontalHeader();
    // The three column widths together fill the viewport exactly.
    EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2),
              view_->viewport()->width());
    EXPECT_GE(header->sectionSize(1), 125);
    EXPECT_GE(header->sectionSize(2), 125);
}

TEST_F(ConfirmActionDlgTest, HundredThousandRowsOpenAndSort) {
    CFileArray list(PathStyle::Posix());
    // 100000 files spread over 97 directories, with sizes computed from the index.
    for (int i = 0; i < 100000; ++i) {
        ENTRY entry;
        entry.Path = "/data/dir" + std::to_string(i % 97) + "/file" + std::to_string(i) + ".dat";
        entry.Size = (i * 7919) % 100003;
        list.Append(std::move(entry));
    }
    // Entries are added with Append, and the list is sorted before the dialog is opened.
    list.Sort();
    Open(list, CConfirmActionDlg::kBackup);
    EXPECT_EQ(view_->model()->rowCount(), 100000);
    ClickHeader(1);
    // Two clicks sort by size in descending order, so the largest size, 100002, is expected in the
    // first row.
    ClickHeader(1);
    EXPECT_EQ(view_->model()->index(0, 1).data().toString(),
              QLocale::system().toString(qlonglong{100002}));
    Button("selectAllButton")->click();
    Button("uncheckSelectedButton")->click();
    ClickHeader(0);
    // Sorting by path after unchecking everything must keep every row unchecked.
    EXPECT_EQ(Label("checkedCount"), QStringLiteral("0 (0.0 MiB)"));
}

// Renders the dialog for a look at its layout when VM_UI_SNAPSHOTS names a
// directory.
TEST_F(ConfirmActionDlgTest, Snapshot) {
    // Without the variable the test is skipped, so ordinary runs write no files.
    const char* dir = std::getenv("VM_UI_SNAPSHOTS");
    if (dir == nullptr)
        GTEST_SKIP() << "VM_UI_SNAPSHOTS not set";
    std::vector<Sample> samples;
    for (int i = 0; i < 20; ++i) {
        samples.push_back({"/home/user/Documents/Projects/vaultmoor/reports/2024/quarter" +
                               std::to_string(i % 4 + 1) + "/report-" + std::to_string(i) + ".odt",
                           std::int64_t{123457} * (i + 1) * (i + 3)});
    }
    CFileArray list = ArrayOf(samples);
    CFileArray removed(PathStyle::Posix());
    // 754 seconds less the one tick below leaves 753, which the title shows as 00:12:33.
    Open(list, CConfirmActionDlg::kCleanup, 754, 2, &removed);
    dlg_->CountdownTick();
    SetChecked(QString::fromStdString(samples[3].path), false);
    view_->selectionModel()->select(view_->model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Saves one picture at the opening size, and after the resize below a second one at the
    // minimum size.
    dlg_->grab().save(QString::fromUtf8(dir) + QStringLiteral("/gui-confirm.png"));
    dlg_->resize(dlg_->minimumSize());
    dlg_->grab().save(QString::fromUtf8(dir) + QStringLiteral("/gui-confirm-min.png"));
}

}  // namespace
}  // namespace vm
