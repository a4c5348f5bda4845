// Renders the program's windows and dialogs with sample data into PNG files
// for the manual: `vaultmoor-screenshots [DIRECTORY [NAME...]]` (default
// directory doc/english/images, default every window). Runs on the offscreen
// platform unless another one is asked for.
//
// Each window is one line of the renderer table below: a file name and a
// function that builds the window from the sample.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QThread>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/file_array.h"
#include "engine/run_options.h"
#include "engine/run_state.h"
#include "job/backup_job.h"
#include "log/log_writer.h"
#include "platform/path_style.h"
#include "platform/temp_directory.h"
#include "presentation/program/app_context.h"
#include "ui/actions/add_action_dlg.h"
#include "ui/actions/edit_action_dlg.h"
#include "ui/actions/edit_mail_account_dlg.h"
#include "ui/actions/send_test_mail_dlg.h"
#include "ui/filters/edit_filter_dlg.h"
#include "ui/filters/select_filters_dlg.h"
#include "ui/job_settings/settings_actions_page.h"
#include "ui/job_settings/settings_cleanup_page.h"
#include "ui/job_settings/settings_confirmations_page.h"
#include "ui/job_settings/settings_filters_page.h"
#include "ui/job_settings/settings_logging_page.h"
#include "ui/job_settings/settings_sheet.h"
#include "ui/job_settings/settings_target_page.h"
#include "ui/job_settings/settings_zip_page.h"
#include "ui/main_window/folder_tree_ctrl.h"
#include "ui/main_window/job_consistency_dlg.h"
#include "ui/main_window/vaultmoor_dlg.h"
#include "ui/options/link_creator_dlg.h"
#include "ui/options/options_dlg.h"
#include "ui/program/about_box.h"
#include "ui/program/application_icon.h"
#include "ui/program/settings_not_found_dlg.h"
#include "ui/run/backup_dlg.h"
#include "ui/run/confirm_action_dlg.h"
#include "ui/run/shutdown_dlg.h"
#include "ui/widgets/auto_close_msg_box.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

// What the windows show: a job that backs up two directories of a small
// sample tree into a target directory, and settings kept in the sample's
// own configuration directory.
struct Sample {
    // Every sample path is made by appending to this root, so the trailing '/' is required.
    std::string root;  // the sample tree, ending in '/'
    std::string jobPath;
    CBackupJob job;
    CAppContext app;
    // The sample files as a confirmation dialog lists them, filled by MakeSample.
    CFileArray copyList{PathStyle::Native()};
};

// Writes `size` bytes of 'v', so each file has its real length. The temporary stream closes at the
// end of the statement.
void WriteFile(const std::string& path, std::size_t size) {
    std::ofstream(path, std::ios::binary) << std::string(size, 'v');
}

// Builds the whole sample under `root`, which must already be set. It creates the directories and
// writes the files with their list entries, then the job, the settings file and the job file that
// the windows load.
void MakeSample(Sample& sample) {
    namespace fs = std::filesystem;
    const std::string& root = sample.root;
    for (const char* dir : {"home/anna/Documents/Letters", "home/anna/Documents/Taxes",
                            "home/anna/Pictures/2026", "home/anna/Pictures/Trash", "backup"})
        fs::create_directories(root + dir);
    // Each size is used both as the file's length on disk and as its entry's Size.
    const std::pair<const char*, std::size_t> files[] = {
        {"home/anna/Documents/Letters/Bank.odt", 48'213},
        {"home/anna/Documents/Letters/Landlord.odt", 31'877},
        {"home/anna/Documents/Taxes/Return 2025.pdf", 1'204'551},
        {"home/anna/Documents/Taxes/Receipts.ods", 96'004},
        {"home/anna/Documents/Budget.ods", 22'310},
        {"home/anna/Pictures/2026/Beach.jpg", 3'482'112},
        {"home/anna/Pictures/2026/Harbour.jpg", 2'907'441},
        {"home/anna/Pictures/2026/Hills.jpg", 3'115'986},
    };
    // Gives each file a distinct day and time. `day` runs 2, 5, 8 … 23, so the first file gets day
    // 2 at 11:16 (9 + 2 % 8 and 14 + 2), and the last gets day 23 at 16:37.
    int day = 2;
    for (const auto& [name, size] : files) {
        WriteFile(root + name, size);
        ENTRY entry;
        // The list shows the paths as on the user's own machine.
        entry.Path = std::string("/") + name;
        entry.Size = static_cast<std::int64_t>(size);
        entry.Time.SetDate(2026, 11, day);
        entry.Time.SetTime(9 + day % 8, 14 + day, 0);
        day += 3;
        sample.copyList.InsertOrReplace(std::move(entry));
    }
    sample.job.description = "Documents and pictures to the backup disk";
    sample.job.targetFixedPath = root + "backup/";
    sample.job.directories.AddInclude(root + "home/anna/Documents/");
    sample.job.directories.AddInclude(root + "home/anna/Pictures/");
    // Trash lies inside the included Pictures directory, so the job shows an exclusion nested in
    // an inclusion.
    sample.job.directories.AddExclude(root + "home/anna/Pictures/Trash/");
    sample.app.startup.programDirectory = root + "program/";
    sample.app.startup.userSettingsDirectory = root + "home/anna/.config/Vaultmoor/";
    sample.app.startup.settingsInUserDirectory = true;
    sample.app.startup.settingsPath = sample.app.startup.userSettingsDirectory + "Vaultmoor.ini";
    // The settings directory must exist before Save writes into it.
    fs::create_directories(sample.app.startup.userSettingsDirectory);
    sample.app.settings.Save(sample.app.startup.settingsPath);
    sample.jobPath = root + "home/anna/Documents and Pictures.vmj";
    sample.job.Save(sample.jobPath, false);
}

// Processes events until `done` or a few seconds have passed.
template <typename Done>
void WaitFor(Done done) {
    // Runs at most 500 rounds of up to 10 ms of event processing plus a 10 ms sleep, which gives a
    // bound of a few seconds when `done` never becomes true.
    for (int i = 0; i < 500 && !done(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    // One more pass delivers what the last round posted, such as repaints after the condition
    // became true.
    QApplication::processEvents();
}

// A page of the job settings sheet on its own, showing `job`, titled as
// its tab. The page may keep the job: it must live as long as the page.
template <typename Page, typename... Args>
std::unique_ptr<QWidget> SettingsPageFor(const CBackupJob& job, TextId title, Args&&... args) {
    // Extra arguments go to the page's constructor; the logging page receives the settings this
    // way.
    auto page = std::make_unique<Page>(std::forward<Args>(args)...);
    page->ShowJob(job);
    page->setWindowTitle(UiText(title));
    // Keeps the hinted height but makes the page at least 560 pixels wide. A 480×300 hint becomes
    // 560×300.
    page->resize(page->sizeHint().expandedTo(QSize(560, 0)));
    return page;
}

// The same, showing the sample job.
template <typename Page>
std::unique_ptr<QWidget> SettingsPage(Sample& sample, TextId title) {
    return SettingsPageFor<Page>(sample.job, title);
}

// A job with a few filters: pictures and documents included, temporary
// files excluded, the sample's picture directory with its own lists. Shown
// with the paths of the user's machine; it lives as long as the program
// because the filters page edits the job it shows.
CBackupJob& FilterSampleJob() {
    // The lambda runs once, on the first call. The filters, edit-filter and select-filters
    // renderers all share this one job, which lives until the program ends.
    static CBackupJob job = [] {
        CBackupJob sample;
        sample.directories.AddInclude("/home/anna/Documents/");
        sample.directories.AddInclude("/home/anna/Pictures/");
        const struct {
            const char* guid;
            const char* name;
            const char* patterns;
        } filters[] = {
            {"{5D0C34F1-1B7A-4A52-9C8E-0A1F6E0B2C01}", "Pictures", "*.jpg|*.png|*.raw"},
            {"{5D0C34F1-1B7A-4A52-9C8E-0A1F6E0B2C02}", "Documents", "*.odt|*.ods|*.pdf"},
            {"{5D0C34F1-1B7A-4A52-9C8E-0A1F6E0B2C03}", "Temporary files", "*.tmp|~*|*.bak"},
        };
        // Each of these three filters matches by file name only, with its patterns separated by
        // '|'.
        for (const auto& f : filters) {
            CFileFilter filter;
            filter.guid = f.guid;
            filter.name = f.name;
            filter.options = CFileFilter::kFileNames;
            filter.SetFileNames(f.patterns);
            sample.filters.AddOrReplace(filter);
        }
        CFileFilter large;
        large.guid = "{5D0C34F1-1B7A-4A52-9C8E-0A1F6E0B2C04}";
        large.name = "Large and recent";
        // This filter combines a minimum size, a maximum age and an attribute test. It matches
        // only archive-flagged files of at least 2 × 1048576 = 2,097,152 bytes.
        large.options = CFileFilter::kMinSize | CFileFilter::kMaxAge | CFileFilter::kAttributes;
        large.minSize = 2 * 1048576;
        large.maxAge = CDateTimeSpan(90 * 60);
        large.attributes = kFileAttributeArchive;
        sample.filters.AddOrReplace(large);
        // The default lists refer to filters by guid: Pictures and Documents are included,
        // Temporary files excluded.
        sample.defaultIncludeFilters.Insert(filters[0].guid, false);
        sample.defaultIncludeFilters.Insert(filters[1].guid, false);
        sample.defaultExcludeFilters.Insert(filters[2].guid, false);
        // The Pictures directory uses its own lists instead of the defaults. They add the size
        // filter to the included ones.
        DIRFILTER own;
        own.FilterSelect = DIRFILTER::kOwnLists;
        own.IncludeFilters.Insert(filters[0].guid, false);
        own.IncludeFilters.Insert(large.guid, false);
        own.ExcludeFilters.Insert(filters[2].guid, false);
        sample.dirFilters.Set("/home/anna/Pictures/", own);
        return sample;
    }();
    return job;
}

// The sample job with a mail account and three actions: a command run
// before the backup, and after it a mail on failure and a sound always.
CBackupJob ActionJob(const Sample& sample) {
    // A copy, so the shared sample job stays without actions for the other renderers.
    CBackupJob job = sample.job;
    CMailAccount account;
    account.guid = "{5D0C8E4A-2B1F-4C3D-9E8A-7F6B5A4C3D2E}";
    account.name = "Home mail";
    account.senderName = "Anna's Backup";
    account.senderAddress = "anna@example.org";
    account.serverAddress = "smtp.example.org";
    account.serverPort = 465;
    account.connectionSecurity = kSecuritySslTls;
    account.authenticationRequired = true;
    account.userName = "anna";
    account.password = "sample";
    job.mailAccounts.AddOrReplace(account);

    CAction mount;
    mount.name = "Mount backup disk";
    mount.type = kActionCommand;
    mount.command = "/usr/bin/udisksctl";
    mount.parameter = "mount -b /dev/disk/by-label/BACKUP";
    mount.workingDirectory = sample.root;
    CAction mail;
    mail.name = "Report failures";
    mail.type = kActionMail;
    mail.mailAccount = account.guid;
    mail.mailEncoding = "utf-8";
    mail.mailReceiver = "anna@example.org";
    mail.mailSubject = "Backup $JOB_NAME$: $BACKUP_TEXTRESULT$";
    mail.mailBody = "The backup ended with code $BACKUP_RESULT$.\nThe log is attached.";
    mail.mailAttachLogFile = true;
    mail.mailZipAttachment = true;
    CAction sound;
    sound.name = "Chime";
    sound.type = kActionSound;
    sound.soundFile = "/usr/share/sounds/chime.wav";
    // Each action is added to the job's list before its guid is referenced below.
    for (const CAction* action : {&mount, &mail, &sound})
        job.actions.AddOrReplace(*action);
    // The mount command runs before the backup. After it, the mail and then the sound are added,
    // each followed by its condition in the same order: failure for the mail, exit codes "0,2-5"
    // for the sound.
    job.preBackupActions.Add(mount.guid);
    job.postBackupActions.Add(mail.guid);
    job.postBackupConditions.push_back({kConditionFailure, ""});
    job.postBackupActions.Add(sound.guid);
    job.postBackupConditions.push_back({kConditionExitCodes, "0,2-5"});
    return job;
}

// The sample's action of `name`.
CAction SampleAction(const CBackupJob& job, const char* name) {
    // The result of GetByName is dereferenced without a check, so `name` must be one of the
    // actions that ActionJob adds.
    return *job.actions.GetByName(name);
}

// Three past runs of the sample job, logged into its target directory:
// two in the human-readable form, the last with errors in the
// machine-readable one.
void WriteSampleLogs(const Sample& sample) {
    // One past run: its start day and hour, result code, file counts and log format.
    struct Run {
        int day, hour, result, copied, toCopy, toDelete, deleted;
        std::int32_t format;
    };
    const Run runs[] = {
        {28, 18, 0, 8, 8, 0, 0, CBackupJob::kLogHumanReadable},
        {5, 19, 1, 2, 3, 2, 2, CBackupJob::kLogMachineReadable},
        {12, 18, 0, 1, 1, 1, 1, CBackupJob::kLogHumanReadable},
    };
    // Each run logs a copy of the sample job under its own format. Turning off the log limit keeps
    // all three logs in the backup directory.
    for (const Run& r : runs) {
        RunState run;
        run.job = sample.job;
        run.job.jobPath = sample.jobPath;
        run.job.logFormat = r.format;
        run.job.limitNumLogfiles = false;
        run.targetRoot = sample.job.targetFixedPath;
        run.runOperation = RunOperation::kBackupAndCleanup;
        run.resultCode = r.result;
        RunStatistics& s = run.statistics;
        // Days above 20 fall in month 11 and the others in month 12, so day 28 comes before days 5
        // and 12 and the three runs stay in time order.
        s.startTime.SetDate(2026, r.day > 20 ? 11 : 12, r.day);
        s.startTime.SetTime(r.hour, 30, 12);
        // Start and end are equal, so each run is logged as taking no time.
        s.endTime = s.startTime;
        // All three scan and check phases are marked complete, as after a finished run.
        s.sourceScanComplete = s.checkComplete = s.cleanupScanComplete = true;
        s.totalFiles = 8;
        s.filesToCopy = r.toCopy;
        s.copiedFiles = r.copied;
        s.filesToDelete = r.toDelete;
        s.deletedFiles = r.deleted;
        WriteRunLog(run, LogEnvironment::ForProgram());
    }
}

// One row of the table: the output file's name and the function that builds the window from the
// sample.
struct Renderer {
    const char* name;  // the PNG file's name without ".png"
    std::function<std::unique_ptr<QWidget>(Sample&)> create;
};

const std::vector<Renderer>& Renderers() {
    // Built once on first use. The table's order is the order in which the images are written, and
    // each create returns a window that Render owns and destroys.
    static const std::vector<Renderer> renderers = {
        {"settings-not-found", [](Sample&) { return std::make_unique<CSettingsNotFoundDlg>(); }},
        {"shutdown-countdown", [](Sample&) { return std::make_unique<CShutdownDlg>(); }},
        {"auto-close-message",
         [](Sample&) {
             return std::make_unique<CAutoCloseMsgBox>(
                 UiText(TextId::kCaptionError),
                 UiFormat(TextId::kJobLoadError, "/home/anna/Jobs/Nightly.vmj"),
                 QMessageBox::Critical, 30);
         }},
        {"about", [](Sample&) { return std::make_unique<CAboutBox>(); }},
        {"main-window",
         [](Sample& sample) {
             // The sample job's path is passed as the window's only command-line argument, so the
             // job opens at start.
             return std::make_unique<CVaultmoorDlg>(sample.app,
                                                    std::vector<std::string>{sample.jobPath});
         }},
        {"main-window-tree",
         [](Sample& sample) {
             // The folder tree opened down to the job's directories, with
             // the excluded one selected.
             auto window = std::make_unique<CVaultmoorDlg>(
                 sample.app, std::vector<std::string>{sample.jobPath});
             window->resize(900, 640);
             // The tree is found by its object name.
             auto* tree = window->findChild<CFolderTreeCtrl*>(QStringLiteral("folderTree"));
             // The sample tree stands for the system drive and its backup
             // directory for a USB drive, named as on the user's machine.
             tree->SetDriveSource([&sample] {
                 return std::vector<MountedVolume>{
                     {sample.root, "sample", "ext4", DriveType::kFixed},
                     {sample.root + "backup/", "sample", "vfat", DriveType::kRemovable}};
             });
             // Rebuilding after the source is set makes the two volumes top-level items 0 and 1,
             // in the lambda's order. They are relabelled below.
             tree->RebuildTree();
             tree->topLevelItem(0)->setText(0, QStringLiteral("/ (System)"));
             tree->topLevelItem(1)->setText(0, QStringLiteral("/media/anna/BACKUP (BACKUP)"));
             tree->ExpandSelected();
             // RevealPath opens the tree down to the excluded Trash directory, and that item
             // becomes the current one.
             tree->setCurrentItem(tree->RevealPath(sample.root + "home/anna/Pictures/Trash/"));
             return window;
         }},
        {"log-view",
         [](Sample& sample) {
             // The logs are written before the window is built, so the log page finds all three.
             WriteSampleLogs(sample);
             auto window = std::make_unique<CVaultmoorDlg>(
                 sample.app, std::vector<std::string>{sample.jobPath});
             window->resize(900, 420);
             // Switches the tab widget named "mainTabs" to its second tab.
             window->findChild<QTabWidget*>(QStringLiteral("mainTabs"))->setCurrentIndex(1);
             return window;
         }},
        {"run-window",
         [](Sample& sample) {
             // A finished backup of the sample: real figures, result line.
             auto window =
                 std::make_unique<CBackupDlg>(sample.job, RunOperation::kBackup, RunOptions::kNone,
                                              sample.app.settings, WindowRect{});
             // Keeps the hinted height at a width of 560 pixels.
             window->resize(560, window->sizeHint().height());
             window->show();
             // The run starts only after the window is shown. WaitFor then spins events until the
             // worker stops or the wait times out, so the grab shows the finished run.
             window->StartRun();
             CBackupDlg* run = window.get();
             WaitFor([run] { return !run->IsWorkerRunning(); });
             return window;
         }},
        {"confirm-backup",
         [](Sample& sample) {
             auto window = std::make_unique<CConfirmActionDlg>(
                 sample.copyList, CConfirmActionDlg::kBackup, 30, 2, WindowRect{}, nullptr);
             window->resize(760, 420);
             return window;
         }},
        {"settings-sheet",
         [](Sample& sample) {
             auto sheet = std::make_unique<CSettingsSheet>(sample.job, sample.app.settings);
             sheet->setWindowTitle(UiText(TextId::kPageJobSettings));  // "Job Settings"
             return sheet;
         }},
        {"settings-target",
         [](Sample& s) { return SettingsPage<CSettingsTargetPage>(s, TextId::kTargetTab); }},
        {"settings-cleanup",
         [](Sample& s) { return SettingsPage<CSettingsCleanupPage>(s, TextId::kCleanupTab); }},
        {"settings-confirmations",
         [](Sample& sample) {
             // A copy with confirmation turned on, so the sample job itself stays unchanged.
             CBackupJob job = sample.job;
             job.backupConfirmation.confirm = true;
             return SettingsPageFor<CSettingsConfirmationsPage>(job, TextId::kConfirmationsTab);
         }},
        {"settings-compression",
         [](Sample& sample) {
             // A copy with 7z compression and an encrypted archive, so the page shows its password
             // settings filled in.
             CBackupJob job = sample.job;
             job.compressionEnable = true;
             job.compressionFormat = CBackupJob::kFormat7z;
             job.encryptArchive = true;
             job.archivePassword = "sample";
             return SettingsPageFor<CSettingsZipPage>(job, TextId::kCompressionTab);
         }},
        {"settings-filters",
         [](Sample&) {
             CBackupJob& job = FilterSampleJob();
             // The page is built on the shared job and then shown it. Selecting the Pictures
             // directory displays that directory's own filter lists.
             auto page = std::make_unique<CSettingsFiltersPage>(job);
             page->ShowJob(job);
             page->SelectDirectory(QStringLiteral("/home/anna/Pictures/"));
             page->setWindowTitle(UiText(TextId::kFiltersTab));
             page->resize(page->sizeHint().expandedTo(QSize(560, 0)));
             return std::unique_ptr<QWidget>(std::move(page));
         }},
        {"edit-filter",
         [](Sample&) {
             // The filter comes from the shared job, where FilterSampleJob added it under this
             // name.
             const CFileFilter* filter = FilterSampleJob().filters.GetByName("Large and recent");
             auto dlg = std::make_unique<CEditFilterDlg>(*filter);
             dlg->resize(dlg->sizeHint());
             return std::unique_ptr<QWidget>(std::move(dlg));
         }},
        {"select-filters",
         [](Sample&) {
             const CBackupJob& job = FilterSampleJob();
             // Lists every filter of the shared job, with the default included ones passed as the
             // selection.
             auto dlg = std::make_unique<CSelectFiltersDlg>(job.filters, job.defaultIncludeFilters);
             dlg->resize(dlg->sizeHint().expandedTo(QSize(620, 0)));
             return std::unique_ptr<QWidget>(std::move(dlg));
         }},
        {"settings-logging",
         [](Sample& sample) {
             return SettingsPageFor<CSettingsLoggingPage>(sample.job, TextId::kLoggingTab,
                                                          sample.app.settings);
         }},
        {"settings-actions",
         [](Sample& sample) {
             return SettingsPageFor<CSettingsActionsPage>(ActionJob(sample), TextId::kActionsTab);
         }},
        {"add-action",
         [](Sample& sample) {
             const CBackupJob job = ActionJob(sample);
             // This differs from "add-action-pre" only in the last argument: true here, false
             // there.
             return std::make_unique<CAddActionDlg>(job.actions, job.mailAccounts, true);
         }},
        {"add-action-pre",
         [](Sample& sample) {
             const CBackupJob job = ActionJob(sample);
             return std::make_unique<CAddActionDlg>(job.actions, job.mailAccounts, false);
         }},
        {"edit-action-command",
         [](Sample& sample) {
             // Only the command action is shown without a condition. The sound and mail dialogs
             // below get the conditions that ActionJob paired with them.
             const CBackupJob job = ActionJob(sample);
             return std::make_unique<CEditActionDlg>(SampleAction(job, "Mount backup disk"),
                                                     job.mailAccounts, false);
         }},
        {"edit-action-sound",
         [](Sample& sample) {
             const CBackupJob job = ActionJob(sample);
             return std::make_unique<CEditActionDlg>(
                 SampleAction(job, "Chime"), job.mailAccounts, true,
                 CActionCondition{kConditionExitCodes, "0,2-5"});
         }},
        {"edit-action-mail",
         [](Sample& sample) {
             const CBackupJob job = ActionJob(sample);
             return std::make_unique<CEditActionDlg>(SampleAction(job, "Report failures"),
                                                     job.mailAccounts, true,
                                                     CActionCondition{kConditionFailure, ""});
         }},
        {"edit-mail-account",
         [](Sample& sample) {
             const CBackupJob job = ActionJob(sample);
             return std::make_unique<CEditMailAccountDlg>(*job.mailAccounts.GetByName("Home mail"));
         }},
        {"send-test-mail",
         [](Sample&) {
             return std::make_unique<CSendTestMailDlg>(QStringLiteral("anna@example.org"));
         }},
        {"job-consistency",
         [](Sample&) {
             // Both lists are sorted as paths. They mix a removable drive, a project directory and
             // a share.
             CSortedStringArray includes = CSortedStringArray::ForPaths();
             includes.Insert("/media/anna/USB-STICK/Photos/", false);
             includes.Insert("/home/anna/Projects/old-website/", false);
             CSortedStringArray excludes = CSortedStringArray::ForPaths();
             excludes.Insert("/home/anna/Projects/old-website/cache/", false);
             excludes.Insert("/srv/share/tmp/", false);
             return std::make_unique<CJobConsistencyDlg>(includes, excludes);
         }},
        {"link-creator",
         [](Sample&) {
             auto dialog = std::make_unique<CLinkCreatorDlg>("/home/anna/Jobs/Nightly.vmj");
             // Both boxes are found by object name and ticked, so the image shows the options
             // turned on.
             dialog->findChild<QCheckBox*>(QStringLiteral("quietCheck"))->setChecked(true);
             dialog->findChild<QCheckBox*>(QStringLiteral("powerStateCheck"))->setChecked(true);
             return dialog;
         }},
        {"options",
         [](Sample& sample) {
             // Job files associated, without asking the machine.
             COptionsDlg::SetAssociationService({[] { return true; }, [](bool) { return 0; }});
             return std::make_unique<COptionsDlg>(sample.app, std::vector<int>{1033, 1031, 1036});
         }},
    };
    return renderers;
}

// The window's contents under a plain title bar with its caption, as a
// desktop would frame it.
QPixmap Framed(QWidget& window) {
    // grab() renders only the widget's contents, with no system frame. The frame is drawn below.
    const QPixmap contents = window.grab();
    const int border = 1;
    const int bar = 30;
    // Adds a 1-pixel border on the left, right and bottom, and a 30-pixel bar on top. Contents of
    // 400×300 give a 402×331 image.
    QPixmap framed(contents.width() + 2 * border, contents.height() + bar + border);
    framed.fill(QColor(0x2b, 0x2f, 0x36));
    QPainter painter(&framed);
    // Windows without an icon of their own get the program's icon.
    const QIcon icon = window.windowIcon().isNull() ? ApplicationIcon() : window.windowIcon();
    // The 16-pixel icon sits 8 pixels from the left and is centred in the bar at y = (30 − 16) / 2
    // = 7.
    painter.drawPixmap(8, (bar - 16) / 2, icon.pixmap(16, 16));
    QFont font = window.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The caption starts at x = 32, just right of the icon, and stops 8 pixels before the right
    // edge.
    painter.drawText(QRect(32, 0, framed.width() - 40, bar), Qt::AlignVCenter | Qt::AlignLeft,
                     window.windowTitle());
    // The contents go below the bar. The bar itself takes the place of a top border.
    painter.drawPixmap(border, bar, contents);
    return framed;
}

bool Render(const Renderer& renderer, Sample& sample, const QDir& directory) {
    // The window is shown and events processed once so layout and painting settle before the grab.
    // The window is destroyed when this function returns.
    std::unique_ptr<QWidget> window = renderer.create(sample);
    window->show();
    QApplication::processEvents();
    const QString path = directory.filePath(QString::fromLatin1(renderer.name) + ".png");
    const bool saved = Framed(*window).save(path);
    // Prints one line per image on success or failure, and the exit code counts the failures.
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    window->hide();
    return saved;
}

int Run(int argc, char** argv) {
    // Without arguments, the images go to doc/english/images relative to the current directory.
    const QString directory =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("doc/english/images");
    QDir dir;
    // mkpath creates any missing parents and also succeeds when the directory already exists.
    if (!dir.mkpath(directory)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(directory));
        return 1;
    }
    // Skips the program name and the directory. `prog out about log-view` gives {about, log-view};
    // with argc 1 or 2 the range is empty and every window is rendered.
    std::vector<std::string> wanted(argv + std::min(argc, 2), argv + argc);

    Sample sample;
    // A nonzero result means no directory was made, so nothing is written.
    if (CreatePrivateTempDirectory("vaultmoor-screenshots-", sample.root) != 0) {
        std::fprintf(stderr, "cannot create a temporary directory\n");
        return 1;
    }
    MakeSample(sample);

    // Nothing may wait for an answer: a question is answered "No", any other
    // message with its only button.
    SetMessageBoxHook([](const MessageBoxRequest& request) {
        std::printf("message: %s\n", qPrintable(request.text));
        // A box that offers No gets No. Every other box gets Ok.
        return (request.buttons & QMessageBox::No) != 0 ? QMessageBox::No : QMessageBox::Ok;
    });

    int failures = 0;
    for (const Renderer& renderer : Renderers()) {
        // A name that matches no renderer is skipped without a message.
        if (!wanted.empty() &&
            std::find(wanted.begin(), wanted.end(), renderer.name) == wanted.end())
            continue;
        if (!Render(renderer, sample, QDir(directory)))
            ++failures;
    }
    // Errors while removing the sample are ignored, so the exit code reflects only the images.
    std::error_code ignored;
    std::filesystem::remove_all(sample.root, ignored);
    return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace vm

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Takes the locale from the environment before Qt starts.
    std::setlocale(LC_ALL, "");
    // QApplication takes argc by reference and may remove its own options from argv, so Run sees
    // only the remaining arguments.
    QApplication application(argc, argv);
    // Sets the default icon for windows that have none of their own.
    QApplication::setWindowIcon(vm::ApplicationIcon());
    return vm::Run(argc, argv);
}
