/*
 * Tests the file filter editor: what it stores for typed values and units, how the date and age
 * options lock each other, how option ticks enable their inputs, the error shown on a refused OK,
 * and the choices in the age and size lists. A message-box hook collects the boxes so refused OKs
 * can be checked without a blocking window. Dialogs are filled through their named controls and
 * shown before OK is clicked.
 */
#include "ui/filters/edit_filter_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "ui/find_widget.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

using test::Find;

// The hook captures this and is cleared with an empty function in TearDown.
class EditFilterDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxHook([this](const MessageBoxRequest& request) {
            boxes_.push_back(request);
            return QMessageBox::Ok;
        });
    }
    void TearDown() override { SetMessageBoxHook({}); }

    std::vector<MessageBoxRequest> boxes_;
};

// Size unit index 2 is MiB and age unit index 1 is minutes, so 2 MiB is stored as 2 × 1024 × 1024
// = 2097152 bytes and 90 minutes as 90 × 60 = 5400 seconds.
TEST_F(EditFilterDlgTest, TwoMebibytesAndNinetyMinutesRoundTrip) {
    CFileFilter original;
    original.guid = "{G1}";
    CEditFilterDlg typed(original);
    Find<QLineEdit>(typed, "filterNameEdit")->setText(QStringLiteral("Recent big"));
    Find<QCheckBox>(typed, "minSizeCheck")->click();
    Find<QLineEdit>(typed, "minSizeEdit")->setText(QStringLiteral("2"));
    Find<QComboBox>(typed, "minSizeUnit")->setCurrentIndex(2);
    Find<QCheckBox>(typed, "maxAgeCheck")->click();
    Find<QComboBox>(typed, "maxAgeCombo")->setEditText(QStringLiteral("90"));
    Find<QComboBox>(typed, "maxAgeUnit")->setCurrentIndex(1);
    typed.show();
    Find<QPushButton>(typed, "okButton")->click();
    ASSERT_EQ(typed.result(), QDialog::Accepted);
    EXPECT_TRUE(boxes_.empty());

    const CFileFilter& stored = typed.Filter();
    EXPECT_EQ(stored.guid, "{G1}");
    EXPECT_EQ(stored.name, "Recent big");
    // Only the two ticked options are stored, nothing else.
    EXPECT_EQ(stored.options, CFileFilter::kMinSize | CFileFilter::kMaxAge);
    EXPECT_EQ(stored.minSize, 2097152);
    EXPECT_EQ(stored.maxAge.Seconds(), 5400);

    // Reopening the stored filter must find the same number and unit back, 2 MiB rather than
    // 2097152 bytes and 90 minutes rather than 5400 seconds.
    CEditFilterDlg shown(stored);
    EXPECT_EQ(Find<QLineEdit>(shown, "minSizeEdit")->text(), QStringLiteral("2"));
    EXPECT_EQ(Find<QComboBox>(shown, "minSizeUnit")->currentText(), QStringLiteral("MiB"));
    EXPECT_EQ(Find<QComboBox>(shown, "maxAgeCombo")->currentText(), QStringLiteral("90"));
    EXPECT_EQ(Find<QComboBox>(shown, "maxAgeUnit")->currentText(), QStringLiteral("minutes"));
    EXPECT_TRUE(Find<QLineEdit>(shown, "minSizeEdit")->isEnabled());
    // The max size tick is off, so its edit stays disabled.
    EXPECT_FALSE(Find<QLineEdit>(shown, "maxSizeEdit")->isEnabled());
}

// A date bound and an age bound exclude each other: ticking one side disables both ticks of the
// other side.
TEST_F(EditFilterDlgTest, DateAndAgeOptionsLockEachOther) {
    CFileFilter filter;
    filter.name = "old";
    // A hand-edited filter with both: the date wins when it opens.
    filter.options = CFileFilter::kMinTime | CFileFilter::kMinAge;
    CEditFilterDlg dlg(filter);
    auto* minTime = Find<QCheckBox>(dlg, "minTimeCheck");
    auto* maxTime = Find<QCheckBox>(dlg, "maxTimeCheck");
    auto* minAge = Find<QCheckBox>(dlg, "minAgeCheck");
    auto* maxAge = Find<QCheckBox>(dlg, "maxAgeCheck");
    EXPECT_TRUE(minTime->isChecked());
    EXPECT_FALSE(minAge->isChecked());
    EXPECT_FALSE(minAge->isEnabled());
    EXPECT_FALSE(maxAge->isEnabled());
    // Only minTime is ticked, so only its picker is enabled.
    EXPECT_TRUE(Find<QWidget>(dlg, "minDatePicker")->isEnabled());
    EXPECT_FALSE(Find<QWidget>(dlg, "maxDatePicker")->isEnabled());

    minTime->click();  // off: the ages are free again
    EXPECT_TRUE(minAge->isEnabled());
    minAge->click();
    EXPECT_TRUE(minAge->isChecked());
    EXPECT_FALSE(minTime->isEnabled());
    EXPECT_FALSE(maxTime->isEnabled());
    EXPECT_TRUE(Find<QWidget>(dlg, "minAgeCombo")->isEnabled());
    EXPECT_FALSE(Find<QWidget>(dlg, "maxAgeCombo")->isEnabled());
}

// The filter has the attributes option on and file names stored with their option off, so the
// names are shown but disabled.
TEST_F(EditFilterDlgTest, AttributesAndPatternsFollowTheirTicks) {
    CFileFilter filter;
    filter.name = "attrs";
    filter.options = CFileFilter::kAttributes;
    filter.attributes = kFileAttributeHidden | kFileAttributeReadOnly;
    filter.SetFileNames("*.jpg|index*.htm?");
    CEditFilterDlg dlg(filter);
    EXPECT_EQ(Find<QLineEdit>(dlg, "fileNamesEdit")->text(), QStringLiteral("*.jpg|index*.htm?"));
    EXPECT_FALSE(Find<QLineEdit>(dlg, "fileNamesEdit")->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>(dlg, "hiddenCheck")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(dlg, "readOnlyCheck")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(dlg, "archiveCheck")->isChecked());
    // The archive box is enabled because the attributes option is on; clearing that option
    // disables it.
    EXPECT_TRUE(Find<QCheckBox>(dlg, "archiveCheck")->isEnabled());
    Find<QCheckBox>(dlg, "archiveCheck")->click();
    Find<QCheckBox>(dlg, "attributesCheck")->click();
    EXPECT_FALSE(Find<QCheckBox>(dlg, "archiveCheck")->isEnabled());
    Find<QCheckBox>(dlg, "fileNamesCheck")->click();
    dlg.show();
    Find<QPushButton>(dlg, "okButton")->click();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    // After the clicks only the file-name option is on.
    EXPECT_EQ(dlg.Filter().options, CFileFilter::kFileNames);
    // The patterns and attribute boxes are read also while their option is off.
    EXPECT_EQ(dlg.Filter().GetFileNames(), "*.jpg|index*.htm?");
    EXPECT_EQ(dlg.Filter().attributes,
              kFileAttributeHidden | kFileAttributeReadOnly | kFileAttributeArchive);
}

// Each case breaks one rule: an empty name, no option ticked, and a minimum size of 5 above a
// maximum of 4.
TEST_F(EditFilterDlgTest, OkComplainsAndStaysOpen) {
    struct Case {
        const char* name;
        std::vector<const char*> ticks;
        const char* minSize;
        const char* maxSize;
        TextId text;
    };
    const Case cases[] = {
        {"", {"fileNamesCheck"}, "0", "0", TextId::kFilterNoName},
        {"x", {}, "0", "0", TextId::kFilterNoOption},
        {"x", {"minSizeCheck", "maxSizeCheck"}, "5", "4", TextId::kFilterSizesReversed},
    };
    for (const Case& c : cases) {
        boxes_.clear();
        // Braces avoid the parse of CEditFilterDlg dlg(CFileFilter()) as a function declaration.
        CEditFilterDlg dlg{CFileFilter()};
        Find<QLineEdit>(dlg, "filterNameEdit")->setText(QString::fromLatin1(c.name));
        for (const char* tick : c.ticks)
            Find<QCheckBox>(dlg, tick)->click();
        // Both size edits are filled in every case, even when their options are unticked.
        Find<QLineEdit>(dlg, "minSizeEdit")->setText(QString::fromLatin1(c.minSize));
        Find<QLineEdit>(dlg, "maxSizeEdit")->setText(QString::fromLatin1(c.maxSize));
        dlg.show();
        Find<QPushButton>(dlg, "okButton")->click();
        ASSERT_EQ(boxes_.size(), 1u) << static_cast<int>(c.text);
        EXPECT_EQ(boxes_[0].text, UiText(c.text));
        EXPECT_EQ(boxes_[0].caption, UiText(TextId::kCaptionError));
        EXPECT_EQ(boxes_[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(dlg.isVisible()) << static_cast<int>(c.text);
        // A refused OK neither closes the dialog nor accepts it.
        EXPECT_NE(dlg.result(), QDialog::Accepted);
    }
}

// The age list offers 13 preset values and stays editable, so other numbers such as 90 can be
// typed.
TEST_F(EditFilterDlgTest, AgeListsOfferTheirValuesAndUnits) {
    CEditFilterDlg dlg{CFileFilter()};
    auto* combo = Find<QComboBox>(dlg, "minAgeCombo");
    QStringList values;
    for (int i = 0; i < combo->count(); ++i)
        values << combo->itemText(i);
    EXPECT_EQ(values,
              QStringList({"1", "2", "3", "4", "5", "6", "7", "10", "12", "14", "15", "30", "45"}));
    EXPECT_TRUE(combo->isEditable());
    // The age unit list has 5 entries, and the size unit list has 4, ending in GiB.
    EXPECT_EQ(Find<QComboBox>(dlg, "maxAgeUnit")->count(), 5);
    EXPECT_EQ(Find<QComboBox>(dlg, "maxSizeUnit")->count(), 4);
    EXPECT_EQ(Find<QComboBox>(dlg, "maxSizeUnit")->itemText(3), QStringLiteral("GiB"));
}

}  // namespace
}  // namespace vm
