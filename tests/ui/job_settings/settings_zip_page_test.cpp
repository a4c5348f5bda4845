/*
 * Exercises the compression settings page as a shown widget, finding each control by its object
 * name. Each test fills a CBackupJob, calls ShowJob to load it into the controls, and changes
 * controls the way a user would, through mouse clicks, key presses or setCurrentIndex. It then
 * calls StoreJob to read the controls back into a job. The tests pin the visible texts and combo
 * items, the round trip through a saved and loaded job file, which controls are enabled for each
 * mix of compression, format and encryption, and that the rebuild checkbox is kept outside the
 * job.
 */
#include "ui/job_settings/settings_zip_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "job/backup_job.h"
#include "support/temp_dir.h"
#include "ui/find_widget.h"

namespace vm {
namespace {

class ZipPageTest : public ::testing::Test {
protected:
    // The page is shown and must be exposed before a test starts, because QTest mouse clicks land
    // on on-screen widgets; the assertion stops the test if the window never appears.
    void SetUp() override {
        page.resize(560, 480);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }

    // Looks the child up by object name through test::Find; the typed helpers below only fix T.
    template <typename T>
    T* Control(const char* name) {
        return test::Find<T>(page, name);
    }
    QCheckBox* Check(const char* name) { return Control<QCheckBox>(name); }
    QComboBox* Combo(const char* name) { return Control<QComboBox>(name); }
    QLineEdit* Edit(const char* name) { return Control<QLineEdit>(name); }

    // Presses the mouse 8 pixels from the left edge, halfway down the check, so the toggle runs
    // through the same signals as a user's click rather than through setChecked.
    void Click(QCheckBox* check) {
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    }
    // Collects the item texts in index order, so a test can compare a whole list as one
    // comma-joined string.
    QStringList Items(QComboBox* combo) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    // One page per test; ShowJob may be called on it several times within a test, and each call
    // must reset every control from the given job.
    CSettingsZipPage page;
};

// The level combo holds only the six levels 0, 1, 3, 5, 7 and 9, so a combo index is not the
// compression level itself.
TEST_F(ZipPageTest, ShowsItsControlsAndChoices) {
    EXPECT_EQ(Check("compressionEnableCheck")->text(), "Enable compression");
    EXPECT_EQ(Control<QLabel>("archiveFilenameLabel")->text(), "Default filename:");
    EXPECT_EQ(Check("granularityCheck")->text(), "Directory level:");
    EXPECT_EQ(Control<QLabel>("formatLabel")->text(), "Archive format:");
    EXPECT_EQ(Control<QLabel>("levelLabel")->text(), "Compression level:");
    EXPECT_EQ(Check("solidArchiveCheck")->text(), "Create solid archives");
    EXPECT_EQ(Check("encryptArchiveCheck")->text(), "Encrypt archive with");
    EXPECT_EQ(Control<QLabel>("passwordLabel")->text(), "Password:");
    EXPECT_EQ(Check("encryptHeadersCheck")->text(),
              "Encrypt file names (Password may not be changed, then)");
    EXPECT_EQ(Check("rebuildArchivesCheck")->text(), "Rebuild all archives");
    EXPECT_EQ(Items(Combo("granularityCombo")).join(','), "1,2,3,4,5,6,7,8,9,10");
    EXPECT_EQ(Items(Combo("formatCombo")).join(','), "Zip,7z");
    EXPECT_EQ(Items(Combo("levelCombo")).join(','),
              "0 - No compression,1 - Very fast compression,3 - Fast compression,"
              "5 - Normal compression,7 - High compression,9 - Ultra compression");
}

TEST_F(ZipPageTest, EditedValuesSurviveTheJobFile) {
    CBackupJob job;
    job.compressionEnable = true;
    job.compressionLevel = 7;
    job.granularity = 3;
    page.ShowJob(job);
    // Level 7 is the fifth of 0, 1, 3, 5, 7, 9, hence index 4; a fresh job shows "-Files-" in the
    // filename edit.
    EXPECT_EQ(Combo("levelCombo")->currentIndex(), 4);
    EXPECT_EQ(Combo("granularityCombo")->currentText(), "3");
    EXPECT_EQ(Edit("archiveFilenameEdit")->text(), "-Files-");

    Edit("archiveFilenameEdit")->setText("Loose files");
    // Index 5 holds the text "6", which StoreJob writes as granularity 6.
    Combo("granularityCombo")->setCurrentIndex(5);
    // Index 1 is 7z, which leaves AES-256 as the only encryption method, hence kAes256 below.
    Combo("formatCombo")->setCurrentIndex(1);
    // Index 5 is "9 - Ultra compression", stored as level 9.
    Combo("levelCombo")->setCurrentIndex(5);
    Click(Check("solidArchiveCheck"));
    Click(Check("encryptArchiveCheck"));
    QTest::keyClicks(Edit("passwordEdit"), "s3cret \"pass\" ");
    Edit("passwordEdit")->insert(QString::fromUtf8("ü"));  // typed keys are ASCII only
    Click(Check("encryptHeadersCheck"));
    page.StoreJob(job);
    EXPECT_TRUE(job.compressionEnable);
    EXPECT_EQ(job.archiveFilename, "Loose files");
    EXPECT_EQ(job.granularity, 6);
    EXPECT_EQ(job.compressionFormat, CBackupJob::kFormat7z);
    EXPECT_EQ(job.compressionLevel, 9);
    EXPECT_TRUE(job.solidArchive);
    EXPECT_TRUE(job.encryptArchive);
    EXPECT_EQ(job.encryptionMethod, CBackupJob::kAes256);
    EXPECT_EQ(job.archivePassword, "s3cret \"pass\" ü");
    EXPECT_TRUE(job.encryptHeaders);

    TempDir dir;
    ASSERT_TRUE(job.Save(dir.PathOf("job.vmj"), false));
    // The file never holds the password as typed.
    EXPECT_EQ(TempDir::Read(dir.PathOf("job.vmj")).find("s3cret"), std::string::npos);
    CBackupJob loaded;
    ASSERT_TRUE(loaded.Load(dir.PathOf("job.vmj")));
    // A second page, never shown, reads the loaded job; storing it into a copy must give back
    // exactly the saved job, so no field is lost through the file or the page.
    CSettingsZipPage second;
    second.ShowJob(loaded);
    CBackupJob stored = loaded;
    second.StoreJob(stored);
    EXPECT_TRUE(stored == job);
    EXPECT_EQ(second.findChild<QLineEdit*>("passwordEdit")->text(),
              QString::fromUtf8("s3cret \"pass\" ü"));
    // Level 9 maps back to the sixth entry, index 5.
    EXPECT_EQ(second.findChild<QComboBox*>("levelCombo")->currentIndex(), 5);
}

TEST_F(ZipPageTest, ThePasswordShowsBullets) {
    CBackupJob job;
    job.compressionEnable = true;
    job.encryptArchive = true;
    job.archivePassword = "abc";
    page.ShowJob(job);
    QLineEdit* password = Edit("passwordEdit");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->text(), "abc");
    // The stored text keeps the real characters while displayText shows one bullet per character,
    // three for "abc".
    EXPECT_EQ(password->displayText(), QString(3, QChar(0x2022)));
}

// The method list depends on the format: Zip offers ZipCrypto and AES-256, 7z offers only AES-256.
TEST_F(ZipPageTest, TheMethodsFollowTheFormat) {
    CBackupJob job;
    job.compressionEnable = true;
    job.encryptArchive = true;
    job.encryptionMethod = CBackupJob::kAes256;
    page.ShowJob(job);
    QComboBox* method = Combo("encryptionMethodCombo");
    EXPECT_EQ(Items(method).join(','), "ZipCrypto,AES-256");
    EXPECT_EQ(method->currentText(), "AES-256");

    // Changing the format fills the list again and selects its first item.
    Combo("formatCombo")->setCurrentIndex(1);
    EXPECT_EQ(Items(method).join(','), "AES-256");
    Combo("formatCombo")->setCurrentIndex(0);
    EXPECT_EQ(method->currentText(), "ZipCrypto");
    page.StoreJob(job);
    EXPECT_EQ(job.encryptionMethod, CBackupJob::kZipCrypto);

    // A 7z job shows its only method, whatever the file held, and stores AES-256.
    job.compressionFormat = CBackupJob::kFormat7z;
    job.encryptionMethod = CBackupJob::kZipCrypto;
    page.ShowJob(job);
    EXPECT_EQ(Items(method).join(','), "AES-256");
    // The single item sits at index 0; the kZipCrypto value held by the job is not shown.
    EXPECT_EQ(method->currentIndex(), 0);
    page.StoreJob(job);
    EXPECT_EQ(job.encryptionMethod, CBackupJob::kAes256);
}

// Clearing the filename and storing writes the default name into the job and also puts it back
// into the edit.
TEST_F(ZipPageTest, AnEmptyFilenameBecomesTheDefaultName) {
    CBackupJob job;
    page.ShowJob(job);
    Edit("archiveFilenameEdit")->clear();
    page.StoreJob(job);
    EXPECT_EQ(job.archiveFilename, "-Files-");
    EXPECT_EQ(Edit("archiveFilenameEdit")->text(), "-Files-");
}

// The first four fields set up the job and the last four are the expected enabled states. Example:
// compression on, granularity off, 7z and encrypt on give a disabled granularity combo, while
// solid, method, password and header encryption are enabled. The same settings with Zip leave
// solid and header encryption disabled.
TEST_F(ZipPageTest, EnablingFollowsCompressionFormatAndEncryption) {
    struct Case {
        bool compression;
        bool granularity;
        int format;
        bool encrypt;
        bool granularityCombo;
        bool solid;
        bool encryption;
        bool headers;
    };
    const Case cases[] = {
        {false, true, 1, true, false, false, false, false},
        {true, false, 0, false, false, false, false, false},
        {true, true, 0, true, true, false, true, false},
        {true, true, 1, false, true, true, false, false},
        {true, false, 1, true, false, true, true, true},
    };
    for (const Case& c : cases) {
        CBackupJob job;
        job.compressionEnable = c.compression;
        job.granularityEnable = c.granularity;
        job.compressionFormat = c.format;
        job.encryptArchive = c.encrypt;
        page.ShowJob(job);
        // Labels a failing case by its four inputs, for instance "1013" for compression on,
        // granularity off, 7z, encrypt on.
        const std::string where = std::to_string(c.compression) + std::to_string(c.granularity) +
                                  std::to_string(c.format) + std::to_string(c.encrypt);
        EXPECT_TRUE(Check("compressionEnableCheck")->isEnabled()) << where;
        for (const char* name : {"archiveFilenameEdit", "granularityCheck", "formatCombo",
                                 "levelCombo", "encryptArchiveCheck", "rebuildArchivesCheck"})
            EXPECT_EQ(Control<QWidget>(name)->isEnabled(), c.compression) << where << name;
        EXPECT_EQ(Combo("granularityCombo")->isEnabled(), c.granularityCombo) << where;
        EXPECT_EQ(Check("solidArchiveCheck")->isEnabled(), c.solid) << where;
        EXPECT_EQ(Combo("encryptionMethodCombo")->isEnabled(), c.encryption) << where;
        EXPECT_EQ(Edit("passwordEdit")->isEnabled(), c.encryption) << where;
        EXPECT_EQ(Check("encryptHeadersCheck")->isEnabled(), c.headers) << where;
    }
    // The user's clicks apply the same rules.
    CBackupJob job;
    // A default job has compression off. Its granularity check is on, so the later click turns it
    // off and disables the granularity combo.
    page.ShowJob(job);
    Click(Check("compressionEnableCheck"));
    EXPECT_TRUE(Combo("formatCombo")->isEnabled());
    EXPECT_FALSE(Check("solidArchiveCheck")->isEnabled());
    Combo("formatCombo")->setCurrentIndex(1);
    EXPECT_TRUE(Check("solidArchiveCheck")->isEnabled());
    Click(Check("encryptArchiveCheck"));
    EXPECT_TRUE(Check("encryptHeadersCheck")->isEnabled());
    Click(Check("granularityCheck"));
    EXPECT_FALSE(Combo("granularityCombo")->isEnabled());
}

// StoreJob leaves the job unchanged by the rebuild check, and ShowJob does not reset the check;
// only ClearRebuildArchives does.
TEST_F(ZipPageTest, RebuildIsAnOptionOfTheRunNotOfTheJob) {
    CBackupJob job;
    job.compressionEnable = true;
    page.ShowJob(job);
    EXPECT_FALSE(page.RebuildArchives());
    Click(Check("rebuildArchivesCheck"));
    EXPECT_TRUE(page.RebuildArchives());
    const CBackupJob before = job;
    page.StoreJob(job);
    EXPECT_TRUE(job == before);
    page.ShowJob(job);
    EXPECT_TRUE(page.RebuildArchives());
    page.ClearRebuildArchives();
    EXPECT_FALSE(page.RebuildArchives());
    EXPECT_FALSE(Check("rebuildArchivesCheck")->isChecked());
}

}  // namespace
}  // namespace vm
