/*
 * Tests the filter selection dialog through its widgets and its Filters() and List() results. The
 * fixture holds three filters, and only the guid "{V}" is in the selected list. Each test builds
 * the dialog from these and checks row order, tick marks and the info labels. It then drives the
 * new, edit, delete and OK buttons. Answers for the filter editor are queued with
 * test::AnswerEditFilter before the click that opens it, so the click returns with the edit
 * already made.
 */
#include "ui/filters/select_filters_dlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "ui/filter_dialog_driver.h"
#include "ui/find_widget.h"
#include "ui/widgets/message_box.h"

namespace vm {
namespace {

using test::Find;

// Builds a filter that matches by file names only, with the given pattern string such as
// "*.jpg|*.png".
CFileFilter Filter(const std::string& name, const std::string& guid, const char* patterns) {
    CFileFilter filter;
    filter.guid = guid;
    filter.name = name;
    filter.options = CFileFilter::kFileNames;
    filter.SetFileNames(patterns);
    return filter;
}

// Appends "*" to each ticked row, so one list compares both order and ticks; "Videos*" means
// Videos is ticked.
QStringList Rows(const QListWidget& rows) {
    QStringList names;
    for (int i = 0; i < rows.count(); ++i)
        names << rows.item(i)->text() + (rows.item(i)->checkState() == Qt::Checked ? "*" : "");
    return names;
}

class SelectFiltersDlgTest : public ::testing::Test {
protected:
    // Filters are added out of alphabetical order, so the tests can show the dialog sorts them.
    // Only Videos is in the list.
    SelectFiltersDlgTest() {
        filters_.AddOrReplace(Filter("Videos", "{V}", "*.mp4"));
        filters_.AddOrReplace(Filter("Images", "{I}", "*.jpg|*.png"));
        filters_.AddOrReplace(Filter("Texts", "{T}", "*.txt"));
        list_.Insert("{V}", false);
    }

    CFileFilterMap filters_;
    CSortedStringArray list_;
};

TEST_F(SelectFiltersDlgTest, RowsAreSortedTickedAndTheFirstIsShown) {
    CSelectFiltersDlg dlg(filters_, list_);
    auto* rows = Find<QListWidget>(dlg, "filterList");
    // Rows come out sorted by name, and only the row whose guid is in the list is ticked.
    EXPECT_EQ(Rows(*rows), QStringList({"Images", "Texts", "Videos*"}));
    EXPECT_EQ(rows->currentRow(), 0);
    EXPECT_EQ(Find<QLabel>(dlg, "infoName")->text(), QStringLiteral("Images"));
    EXPECT_EQ(Find<QLabel>(dlg, "infoFileNames")->text(), QStringLiteral("*.jpg|*.png"));
    // A filter with no minimum size shows "-" in that field.
    EXPECT_EQ(Find<QLabel>(dlg, "infoMinSize")->text(), QStringLiteral("-"));
    // After sorting, row 2 is Videos, so the info panel follows the current row.
    rows->setCurrentRow(2);
    EXPECT_EQ(Find<QLabel>(dlg, "infoFileNames")->text(), QStringLiteral("*.mp4"));
}

TEST_F(SelectFiltersDlgTest, WithoutFiltersEveryInfoFieldShowsADash) {
    CSelectFiltersDlg dlg{CFileFilterMap(), CSortedStringArray()};
    const QList<QLabel*> fields = Find<QWidget>(dlg, "filterInfoGroup")->findChildren<QLabel*>();
    int values = 0;
    for (const QLabel* field : fields) {
        if (field->objectName().startsWith(QStringLiteral("info"))) {
            EXPECT_EQ(field->text(), QStringLiteral("-")) << field->objectName().toStdString();
            ++values;
        }
    }
    // Counting the labels makes sure the loop really checked the group's nine "info" labels and
    // did not pass on an empty set.
    EXPECT_EQ(values, 9);
}

TEST_F(SelectFiltersDlgTest, NewFilterWithAnExistingNameReplacesItUnderItsGuid) {
    CSelectFiltersDlg dlg(filters_, list_);
    dlg.show();
    // The name "Videos" already exists, so no fourth row appears. The filter under "{V}" takes the
    // new pattern (checked below), and its row stays ticked.
    test::AnswerEditFilter(QStringLiteral("Videos"), QStringLiteral("*.mkv"));
    Find<QPushButton>(dlg, "newButton")->click();
    auto* rows = Find<QListWidget>(dlg, "filterList");
    EXPECT_EQ(Rows(*rows), QStringList({"Images", "Texts", "Videos*"}));
    EXPECT_EQ(rows->currentItem()->text(), QStringLiteral("Videos"));

    test::AnswerEditFilter(QStringLiteral("Audio"), QStringLiteral("*.ogg"));
    Find<QPushButton>(dlg, "newButton")->click();
    EXPECT_EQ(Rows(*rows), QStringList({"Audio", "Images", "Texts", "Videos*"}));
    EXPECT_EQ(rows->currentItem()->text(), QStringLiteral("Audio"));
    EXPECT_EQ(Find<QLabel>(dlg, "infoFileNames")->text(), QStringLiteral("*.ogg"));
    // Ticking the row is what puts the new filter's guid into List().
    rows->currentItem()->setCheckState(Qt::Checked);

    Find<QPushButton>(dlg, "okButton")->click();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    // Three original filters plus Audio give 4.
    EXPECT_EQ(dlg.Filters().size(), 4u);
    ASSERT_NE(dlg.Filters().GetByGuid("{V}"), nullptr);
    EXPECT_EQ(dlg.Filters().GetByGuid("{V}")->GetFileNames(), "*.mkv");
    // The dialog assigns Audio's guid, so the test looks it up by name.
    const std::string* audio = dlg.Filters().GuidOfName("Audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(dlg.List().size(), 2u);
    EXPECT_GE(dlg.List().Find(*audio), 0);
    EXPECT_GE(dlg.List().Find("{V}"), 0);
}

TEST_F(SelectFiltersDlgTest, EditRenamesTheRowAndDeleteSelectsTheNextRow) {
    CSelectFiltersDlg dlg(filters_, list_);
    dlg.show();
    auto* rows = Find<QListWidget>(dlg, "filterList");
    // Rows are sorted, so row 1 is Texts.
    rows->setCurrentRow(1);  // Texts
    test::AnswerEditFilter(QStringLiteral("Notes"), QStringLiteral("*.md"));
    Find<QPushButton>(dlg, "editButton")->click();
    EXPECT_EQ(Rows(*rows), QStringList({"Images", "Notes", "Videos*"}));
    // Editing renames the filter in place; the guid "{T}" stays.
    EXPECT_EQ(dlg.Filters().GetByGuid("{T}")->name, "Notes");

    rows->setCurrentRow(1);
    Find<QPushButton>(dlg, "deleteButton")->click();
    EXPECT_EQ(Rows(*rows), QStringList({"Images", "Videos*"}));
    // Deleting Notes at row 1 selects the row that moved into its place, Videos.
    EXPECT_EQ(rows->currentRow(), 1);
    Find<QPushButton>(dlg, "deleteButton")->click();  // the last row: the new last is selected
    EXPECT_EQ(Rows(*rows), QStringList({"Images"}));
    EXPECT_EQ(rows->currentRow(), 0);
    Find<QPushButton>(dlg, "okButton")->click();
    EXPECT_EQ(dlg.Filters().size(), 1u);
    // Deleting the ticked Videos filter also removes its guid from the list, which leaves it
    // empty.
    EXPECT_TRUE(dlg.List().empty());
}

}  // namespace
}  // namespace vm
