/*
 * Implements the main window: its menus, the job settings and log view tabs, new/open/save for the
 * job document, recent jobs, the command-line start and the life of the run window. Menu actions
 * call Impl commands. Before a command replaces, saves or checks the job, the page's edits are
 * stored into doc_'s job, and after a load the pages and title are refreshed. Runs are requested
 * through a queued call, only one CBackupDlg exists at a time, and its progress and end come back
 * through queued connections. RunEnded then chooses among running again, refreshing, counting down
 * to a power state and quitting, and quitting ends in a queued QuitRequested.
 */
#include "ui/main_window/vaultmoor_dlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabWidget>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/run_listener.h"
#include "job/job_consistency_check.h"
#include "presentation/main_window/command_line_start.h"
#include "presentation/main_window/default_job_file.h"
#include "presentation/main_window/job_document.h"
#include "presentation/main_window/main_window_title.h"
#include "presentation/main_window/recent_job_menu.h"
#include "presentation/main_window/save_question.h"
#include "presentation/options/update_check.h"
#include "presentation/program/app_context.h"
#include "presentation/program/language_selection.h"
#include "presentation/run/run_end_decision.h"
#include "ui/log_view/main_log_view_page.h"
#include "ui/main_window/file_dialog.h"
#include "ui/main_window/job_consistency_dlg.h"
#include "ui/main_window/launcher_progress.h"
#include "ui/main_window/main_settings_page.h"
#include "ui/main_window/mount_watcher.h"
#include "ui/options/link_creator_dlg.h"
#include "ui/options/options_dlg.h"
#include "ui/options/update_check_dlg.h"
#include "ui/program/about_box.h"
#include "ui/program/application_icon.h"
#include "ui/program/help_commands.h"
#include "ui/run/backup_dlg.h"
#include "ui/run/shutdown_dlg.h"
#include "ui/widgets/auto_close_msg_box.h"
#include "ui/widgets/desktop_open.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

// Texts.

constexpr int kMinimumWidth = 740;
constexpr int kMinimumHeight = 590;

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// The directory part of a chosen file, ending in the separator.
std::string DirectoryOf(const QString& file) {
    // absolutePath drops the file name, and a separator is added unless the path already ends in
    // one, as the root "/" does. "/home/a/job" gives "/home/a/".
    QString directory = QFileInfo(file).absolutePath();
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    return directory.toStdString();
}

// RectOf and Place are used as a pair: x/y go back through move, and width/height through resize.
WindowRect RectOf(const QWidget& widget) {
    return {widget.x(), widget.y(), widget.width(), widget.height()};
}

void Place(QWidget& widget, const WindowRect& rect) {
    widget.move(rect.left, rect.top);
    widget.resize(rect.width, rect.height);
}

}  // namespace

class CVaultmoorDlg::Impl {
public:
    Impl(CVaultmoorDlg& window, CAppContext& app) : q_(window), app_(app) {}

    void Initialise(const std::vector<std::string>& arguments);

    // Commands.
    void NewJob();
    void OpenJob();
    void SaveJob();
    bool SaveJobAs();
    void SaveAsDefault();
    void OpenRecentJob(std::size_t entry);
    void CreateDesktopLink();
    void CheckJobConsistency();
    void VisitHomepage();
    void CheckForUpdates(bool automatic);
    void OpenManual();
    void SaveWindowPositionNow();
    void ToggleSaveWindowPositionOnExit();

    // Window messages and window events.
    void StartRun(RunOperation operation, RunOptions options);
    void RunProgress(int resultCode, int percent);
    void RunEnded();
    bool Close();
    void WindowStateChanged();

private:
    void BuildMenus();
    void BuildPages();

    void StoreJobEdits();
    bool AskToSaveChanges();
    void SaveJobTo(const std::string& path);
    void RefreshPages();
    void RefreshLogView();
    void UpdateTitle();
    void AddRecentJob(const std::string& path);
    void RebuildRecentMenu();
    // The Options dialog; after OK the folder tree shows the new display
    // options and the recent-job menu its new length.
    void ShowOptions();
    void CheckConsistency(bool reportSuccess);

    // The command-line steps of the initialisation; false when the program
    // is to end.
    bool ActOnCommandLine(const CCommandLineStart& start, bool& loaded);
    void LoadDefaultJobAtStart();
    // Counts down and, unless cancelled, puts the computer into the state
    // `options` ask for. True when the state was applied.
    bool CountDownAndApplyPowerState(RunOptions options);
    void RequestQuit();

    CVaultmoorDlg& q_;
    CAppContext& app_;
    CJobDocument doc_;
    // Flags of the command line whose job file loaded; they stay zero otherwise and are passed to
    // DecideRunEnd after each run.
    std::uint32_t commandLineFlags_ = 0;
    // Set when the window is closed while a run is going; RunEnded passes it to DecideRunEnd.
    bool quitAfterRun_ = false;
    // Once set, StartRun starts nothing, Close accepts at once and RequestQuit does nothing more.
    bool quitRequested_ = false;

    // The last known rectangles of the run window and of its cleanup confirmation. Each run window
    // is given them, RunEnded takes them back, and they are saved with the window position.
    WindowRect backupDlgRect_;
    WindowRect cleanupConfirmationRect_;
    // QPointer goes null when the run window is deleted, so testing runWindow_ tells whether a run
    // window exists.
    QPointer<CBackupDlg> runWindow_;
    // The run window was hidden (or never shown) because the main window is
    // minimised; it comes back when the main window is restored.
    bool runWindowHiddenByMinimise_ = false;

    CLauncherProgress launcherProgress_;

    QTabWidget* tabs_ = nullptr;
    CMainSettingsPage* jobSettingsPage_ = nullptr;
    CMainLogViewPage* logViewPage_ = nullptr;

    QMenu* fileMenu_ = nullptr;
    QAction* recentEnd_ = nullptr;  // the separator below the recent jobs
    // The recent-job actions now in the File menu; RebuildRecentMenu deletes and replaces all of
    // them.
    std::vector<QAction*> recentActions_;
    QAction* savePositionOnExitAction_ = nullptr;
};

// --- Set-up -----------------------------------------------------------------

void CVaultmoorDlg::Impl::Initialise(const std::vector<std::string>& arguments) {
    q_.setObjectName(QStringLiteral("vaultmoorDlg"));
    q_.setWindowIcon(ApplicationIcon());
    q_.setMinimumSize(kMinimumWidth, kMinimumHeight);
    BuildMenus();
    BuildPages();
    // Wider when the settings sheet's tabs need it.
    q_.setMinimumWidth(std::max(kMinimumWidth, q_.minimumSizeHint().width()));
    // Marked saved before the first ShowJob, so the job as it stands counts as unchanged.
    doc_.MarkSaved();
    RefreshPages();
    // Placed from the stored rectangle only after the pages exist, once the minimum width has
    // taken their size hints into account.
    Place(q_, app_.settings.MainWindow());
    UpdateTitle();

    // Owned by the window as its parent. Drive changes travel from the watcher through the
    // window's own signals to the page and on to the folder tree.
    auto* mountWatcher = new CMountWatcher(&q_);
    mountWatcher->setObjectName(QStringLiteral("mountWatcher"));
    QObject::connect(mountWatcher, &CMountWatcher::DriveArrived, &q_, &CVaultmoorDlg::DriveArrived);
    QObject::connect(mountWatcher, &CMountWatcher::DriveRemoved, &q_, &CVaultmoorDlg::DriveRemoved);
    QObject::connect(&q_, &CVaultmoorDlg::DriveArrived, jobSettingsPage_,
                     &CMainSettingsPage::AddDrive);
    QObject::connect(&q_, &CVaultmoorDlg::DriveRemoved, jobSettingsPage_,
                     &CMainSettingsPage::RemoveDrive);

    const CCommandLineStart start(arguments);
    bool loaded = false;
    // False means the command line asked to quit; the rest of the set-up is then skipped.
    if (!ActOnCommandLine(start, loaded))
        return;
    // Without a job from the command line, the default job file is provided and used instead.
    if (!loaded)
        LoadDefaultJobAtStart();

    backupDlgRect_ = app_.settings.BackupDlg();
    cleanupConfirmationRect_ = app_.settings.CleanupConfirmationDlg();

    // A command-line run needs a loaded job. Otherwise the automatic update check may take its
    // turn, queued so that it runs from the event loop after the constructor has returned.
    if (loaded && start.WantsRun()) {
        q_.RequestRun(start.Request().operation, start.Request().options);
    } else if (TakeAutomaticCheckTurn(app_.settings, CDateTime::Now())) {
        QMetaObject::invokeMethod(
            &q_, [this] { CheckForUpdates(true); }, Qt::QueuedConnection);
    }
    // Saved last, after the update-check turn and any recent job added above may have changed the
    // settings.
    app_.SaveSettings();
}

void CVaultmoorDlg::Impl::BuildMenus() {
    QMenuBar* bar = q_.menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));

    const auto addMenu = [bar](TextId textId, const char* name) {
        QMenu* menu = bar->addMenu(UiMenuText(textId));
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    // handler is a pointer to an Impl member called with no arguments, so each action runs that
    // member on this Impl. CheckForUpdates needs an argument and is connected by hand below.
    const auto addAction = [this](QMenu* menu, TextId textId, const char* name, auto handler,
                                  QKeySequence shortcut = {}) {
        QAction* action = menu->addAction(UiMenuText(textId));
        action->setObjectName(QString::fromLatin1(name));
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        QObject::connect(action, &QAction::triggered, &q_, [this, handler] { (this->*handler)(); });
        return action;
    };

    fileMenu_ = addMenu(TextId::kMenuFile, "fileMenu");
    addAction(fileMenu_, TextId::kMenuNewJob, "newJobAction", &Impl::NewJob,
              QKeySequence(Qt::CTRL | Qt::Key_N));
    addAction(fileMenu_, TextId::kMenuOpenJob, "openJobAction", &Impl::OpenJob,
              QKeySequence(Qt::CTRL | Qt::Key_O));
    addAction(fileMenu_, TextId::kMenuSaveJob, "saveJobAction", &Impl::SaveJob,
              QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* saveAs = fileMenu_->addAction(UiMenuText(TextId::kMenuSaveJobAs));
    saveAs->setObjectName(QStringLiteral("saveJobAsAction"));
    QObject::connect(saveAs, &QAction::triggered, &q_, [this] { SaveJobAs(); });
    addAction(fileMenu_, TextId::kMenuSaveAsDefault, "saveAsDefaultAction", &Impl::SaveAsDefault);
    // The two separators bracket the recent jobs. Entries are inserted before recentEnd_, so they
    // stay between the separators in list order.
    fileMenu_->addSeparator()->setObjectName(QStringLiteral("recentJobsBegin"));
    recentEnd_ = fileMenu_->addSeparator();
    recentEnd_->setObjectName(QStringLiteral("recentJobsEnd"));
    QAction* exit = fileMenu_->addAction(UiMenuText(TextId::kMenuExit));
    exit->setObjectName(QStringLiteral("exitAction"));
    // Exit goes through close, so it reaches closeEvent and Close with the same save question as
    // the close box.
    QObject::connect(exit, &QAction::triggered, &q_, &QWidget::close);

    QMenu* extras = addMenu(TextId::kMenuExtras, "extrasMenu");
    addAction(extras, TextId::kMenuCreateLink, "createLinkAction", &Impl::CreateDesktopLink);
    addAction(extras, TextId::kMenuCheckConsistency, "checkConsistencyAction",
              &Impl::CheckJobConsistency);
    addAction(extras, TextId::kMenuOptions, "optionsAction", &Impl::ShowOptions);

    QMenu* window = addMenu(TextId::kMenuWindow, "windowMenu");
    addAction(window, TextId::kMenuSavePosition, "savePositionAction",
              &Impl::SaveWindowPositionNow);
    savePositionOnExitAction_ =
        addAction(window, TextId::kMenuSavePositionOnExit, "savePositionOnExitAction",
                  &Impl::ToggleSaveWindowPositionOnExit);
    // Checkable, with its tick taken from the settings; ToggleSaveWindowPositionOnExit keeps the
    // tick in step.
    savePositionOnExitAction_->setCheckable(true);
    savePositionOnExitAction_->setChecked(app_.settings.SaveWindowPos());

    QMenu* help = addMenu(TextId::kMenuHelp, "helpMenu");
    addAction(help, TextId::kMenuManual, "manualAction", &Impl::OpenManual,
              QKeySequence(Qt::Key_F1));
    addAction(help, TextId::kMenuHomepage, "homepageAction", &Impl::VisitHomepage);
    QAction* updates = help->addAction(UiMenuText(TextId::kMenuCheckUpdates));
    updates->setObjectName(QStringLiteral("checkUpdatesAction"));
    // Queued: the update dialog's exec runs from the event loop after the triggered signal has
    // returned.
    QObject::connect(
        updates, &QAction::triggered, &q_, [this] { CheckForUpdates(false); },
        Qt::QueuedConnection);
    help->addSeparator();
    QAction* about = help->addAction(UiMenuText(TextId::kMenuAbout));
    about->setObjectName(QStringLiteral("aboutAction"));
    QObject::connect(about, &QAction::triggered, &q_, [this] { ShowAboutBox(&q_); });

    // Fills in the recent jobs now that fileMenu_ and recentEnd_ exist.
    RebuildRecentMenu();
}

void CVaultmoorDlg::Impl::BuildPages() {
    tabs_ = new QTabWidget(&q_);
    tabs_->setObjectName(QStringLiteral("mainTabs"));

    // The page edits doc_'s job in place through the reference it is given here.
    jobSettingsPage_ = new CMainSettingsPage(doc_.Job(), app_.settings, tabs_);
    QObject::connect(jobSettingsPage_, &CMainSettingsPage::RunRequested, &q_,
                     &CVaultmoorDlg::RequestRun);
    tabs_->addTab(jobSettingsPage_, UiText(TextId::kPageJobSettings));

    logViewPage_ = new CMainLogViewPage(tabs_);
    logViewPage_->setObjectName(QStringLiteral("logViewPage"));
    tabs_->addTab(logViewPage_, UiText(TextId::kPageLogView));

    // Leaving the job settings takes its edits into the job.
    QObject::connect(tabs_, &QTabWidget::currentChanged, &q_, [this](int index) {
        if (tabs_->widget(index) != jobSettingsPage_)
            StoreJobEdits();
        // The log view is rebuilt from the job each time its tab opens, after the edits have been
        // stored.
        if (tabs_->widget(index) == logViewPage_)
            RefreshLogView();
    });
    q_.setCentralWidget(tabs_);
}

// --- The job ----------------------------------------------------------------

void CVaultmoorDlg::Impl::StoreJobEdits() {
    jobSettingsPage_->StoreJob();
}

bool CVaultmoorDlg::Impl::AskToSaveChanges() {
    // Edits are stored first so that they count in HasChanges.
    StoreJobEdits();
    // MustAsk decides from HasChanges whether a question is needed at all; with nothing changed
    // the caller goes straight on.
    if (!CSaveQuestion::MustAsk(doc_.HasChanges()))
        return true;
    const QMessageBox::StandardButton button = ShowMessageBox(
        &q_, UiText(TextId::kSaveChangesQuestion), TextId::kCaptionQuestion, QMessageBox::Question,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Any button other than Yes or No, including closing the box, counts as Cancel.
    const CSaveQuestion::Answer answer = button == QMessageBox::Yes ? CSaveQuestion::Answer::kYes
                                         : button == QMessageBox::No
                                             ? CSaveQuestion::Answer::kNo
                                             : CSaveQuestion::Answer::kCancel;
    // Whether the job already has a path decides between saving in place and Save As. Only kStop
    // returns false.
    switch (CSaveQuestion::StepFor(answer, !doc_.IsUntitled())) {
        case CSaveQuestion::Step::kSaveToPath:
            SaveJobTo(doc_.Job().jobPath);
            return true;
        case CSaveQuestion::Step::kSaveAs:
            SaveJobAs();
            return true;
        case CSaveQuestion::Step::kProceed:
            return true;
        case CSaveQuestion::Step::kStop:
            break;
    }
    return false;
}

// A failed save shows an error, but the log view and title are refreshed either way.
void CVaultmoorDlg::Impl::SaveJobTo(const std::string& path) {
    StoreJobEdits();
    if (!doc_.SaveTo(path))
        ShowMessageBox(&q_, UiFormat(TextId::kJobSaveError, path.c_str()), TextId::kCaptionError,
                       QMessageBox::Critical);
    RefreshLogView();
    UpdateTitle();
}

void CVaultmoorDlg::Impl::RefreshPages() {
    jobSettingsPage_->ShowJob();
    RefreshLogView();
}

void CVaultmoorDlg::Impl::RefreshLogView() {
    logViewPage_->Rebuild(doc_.Job(), app_.settings.DrivesToIgnore());
}

void CVaultmoorDlg::Impl::UpdateTitle() {
    q_.setWindowTitle(FromStd(MainWindowTitle(doc_.Job().jobPath)));
}

void CVaultmoorDlg::Impl::CheckConsistency(bool reportSuccess) {
    CJobConsistencyPrompt prompt(&q_);
    // The job's path is passed along with the job. reportSuccess is true from the menu command and
    // false after loads.
    CJobConsistencyCheck().Run(doc_.Job(), doc_.Job().jobPath, reportSuccess, prompt);
}

// --- Recent jobs --------------------------------------------------------------

void CVaultmoorDlg::Impl::AddRecentJob(const std::string& path) {
    // AddRecentJob reports whether the list changed. If it did not, the settings are not saved and
    // the menu is not rebuilt.
    if (!app_.settings.AddRecentJob(path, app_.startup.programDirectory))
        return;
    app_.SaveSettings();
    RebuildRecentMenu();
}

void CVaultmoorDlg::Impl::ShowOptions() {
    COptionsDlg options(app_, app_.languageIds, &q_);
    // Only OK applies the new settings to the tree and the recent-job menu; Cancel leaves both as
    // they were.
    if (options.exec() != QDialog::Accepted)
        return;
    jobSettingsPage_->SetDisplayOptions(app_.settings);
    RebuildRecentMenu();
}

void CVaultmoorDlg::Impl::RebuildRecentMenu() {
    // The old actions are removed and deleted before the new list is inserted, so the menu never
    // shows both.
    for (QAction* action : recentActions_) {
        fileMenu_->removeAction(action);
        delete action;
    }
    recentActions_.clear();
    int position = 0;
    for (const CRecentJobMenu::Item& item : CRecentJobMenu::Build(app_.settings)) {
        QString text = FromStd(item.text);
        // Ampersands are doubled so that a path such as "A&B" shows literally rather than as a
        // mnemonic.
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* action = new QAction(text, fileMenu_);
        // Numbered from 0 in menu order: recentJobAction0, recentJobAction1, and so on.
        action->setObjectName(QStringLiteral("recentJobAction%1").arg(position++));
        // The lambda keeps the list index, not the text; OpenRecentJob checks the index against
        // the list again.
        const std::size_t entry = item.entry;
        QObject::connect(action, &QAction::triggered, &q_, [this, entry] { OpenRecentJob(entry); });
        fileMenu_->insertAction(recentEnd_, action);
        recentActions_.push_back(action);
    }
}

// --- Commands ---------------------------------------------------------------

void CVaultmoorDlg::Impl::NewJob() {
    if (!AskToSaveChanges())
        return;
    // A new job takes the default job file's path.
    doc_.New(CDefaultJobFile::Path(app_.startup));
    RefreshPages();
    UpdateTitle();
}

void CVaultmoorDlg::Impl::OpenJob() {
    if (!AskToSaveChanges())
        return;
    const CSettings& settings = app_.settings;
    // A JobDirectoryMethod of 0 starts the dialog in the last directory used; any other value
    // starts it in the default job directory.
    const std::string& directory = settings.JobDirectoryMethod() == 0
                                       ? settings.LastJobDirectory()
                                       : settings.DefaultJobDirectory();
    const QString chosen = GetOpenJobFileName(&q_, FromStd(directory));
    if (chosen.isEmpty())
        return;
    // The directory is remembered even if loading then fails.
    app_.settings.SetLastJobDirectory(DirectoryOf(chosen));
    app_.SaveSettings();

    const std::string path = chosen.toStdString();
    if (!doc_.Load(path)) {
        ShowMessageBox(&q_, UiFormat(TextId::kJobLoadError, path.c_str()), TextId::kCaptionError,
                       QMessageBox::Critical);
        return;
    }
    // The check runs on the loaded job before the pages show it.
    if (app_.settings.CheckJobConsistencyOnLoad())
        CheckConsistency(false);
    RefreshPages();
    UpdateTitle();
    // Marked saved only after the consistency check and the refresh, so any changes these make to
    // the job do not count as unsaved.
    doc_.MarkSaved();
    AddRecentJob(path);
}

void CVaultmoorDlg::Impl::SaveJob() {
    if (doc_.IsUntitled())
        SaveJobAs();
    else
        SaveJobTo(doc_.Job().jobPath);
}

// False when the file dialog is cancelled; true once a path was chosen, whether or not the save
// then succeeded.
bool CVaultmoorDlg::Impl::SaveJobAs() {
    const QString chosen = GetSaveJobFileName(&q_, FromStd(doc_.Job().jobPath));
    if (chosen.isEmpty())
        return false;
    app_.settings.SetLastJobDirectory(DirectoryOf(chosen));
    app_.SaveSettings();
    const std::string path = chosen.toStdString();
    SaveJobTo(path);
    AddRecentJob(path);
    return true;
}

void CVaultmoorDlg::Impl::SaveAsDefault() {
    // Edits are stored first so the default file gets the page's current state.
    StoreJobEdits();
    const std::string path = CDefaultJobFile::Path(app_.startup);
    if (!doc_.SaveAsDefault(path))
        ShowMessageBox(&q_, UiFormat(TextId::kJobSaveError, path.c_str()), TextId::kCaptionError,
                       QMessageBox::Critical);
}

void CVaultmoorDlg::Impl::OpenRecentJob(std::size_t entry) {
    if (!AskToSaveChanges())
        return;
    const CRecentJobList& list = app_.settings.RecentJobs();
    // The list may have changed since the menu was built; an index past its end does nothing.
    if (entry >= list.Size())
        return;
    // Copied, because the list it comes from may lose this entry below.
    const std::string name = list[entry];
    // Resolve is given the program directory, to which relative entries of the list belong.
    if (doc_.Load(CRecentJobList::Resolve(name, app_.startup.programDirectory))) {
        doc_.MarkSaved();
        if (app_.settings.CheckJobConsistencyOnLoad())
            CheckConsistency(false);
        RefreshPages();
        UpdateTitle();
        return;
    }
    // When loading fails, the user may drop the entry from the list; only Yes removes it.
    if (ShowMessageBox(&q_, UiFormat(TextId::kRecentLoadQuestion, name.c_str()),
                       TextId::kCaptionError, QMessageBox::Question,
                       QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    app_.settings.RecentJobs().RemoveAt(entry);
    app_.SaveSettings();
    RebuildRecentMenu();
}

void CVaultmoorDlg::Impl::CreateDesktopLink() {
    // The link needs a job file on disk, so an untitled job is refused with a warning.
    if (doc_.IsUntitled()) {
        ShowMessageBox(&q_, UiText(TextId::kSaveJobFirst), TextId::kCaptionWarning,
                       QMessageBox::Warning);
        return;
    }
    CLinkCreatorDlg dialog(doc_.Job().jobPath, &q_);
    dialog.exec();
}

void CVaultmoorDlg::Impl::CheckJobConsistency() {
    // Edits are stored so the check sees them, and the pages are refreshed afterwards to show
    // whatever the check left in the job.
    StoreJobEdits();
    CheckConsistency(true);
    RefreshPages();
}

void CVaultmoorDlg::Impl::VisitHomepage() {
    vm::VisitHomepage(app_.settings.UpdateHost());
}

void CVaultmoorDlg::Impl::CheckForUpdates(bool automatic) {
    CUpdateCheckDlg dialog(automatic, app_.settings.UpdateHost(), &q_);
    const int result = dialog.exec();
    // Download opens the address only when the dialog supplied a file name.
    if (result == CUpdateCheckDlg::kVisitHomepage)
        VisitHomepage();
    else if (result == CUpdateCheckDlg::kDownload && !dialog.DownloadFile().empty())
        OpenOnDesktop(DownloadAddress(app_.settings.UpdateHost(), dialog.DownloadFile()));
}

void CVaultmoorDlg::Impl::OpenManual() {
    vm::OpenManual(app_.languageName, app_.startup.programDirectory);
}

void CVaultmoorDlg::Impl::SaveWindowPositionNow() {
    // A minimised window's geometry is not stored, so the main-window rectangle keeps its last
    // value. The run window's rectangle is taken only while that window exists.
    if (!q_.isMinimized())
        app_.settings.SetMainWindow(RectOf(q_));
    if (runWindow_)
        backupDlgRect_ = RectOf(*runWindow_);
    app_.settings.SetBackupDlg(backupDlgRect_);
    app_.settings.SetCleanupConfirmationDlg(cleanupConfirmationRect_);
    app_.SaveSettings();
}

void CVaultmoorDlg::Impl::ToggleSaveWindowPositionOnExit() {
    // The tick is set from the setting after the toggle, so the menu and the setting always agree.
    app_.settings.SetSaveWindowPos(!app_.settings.SaveWindowPos());
    app_.SaveSettings();
    savePositionOnExitAction_->setChecked(app_.settings.SaveWindowPos());
}

// --- Command line -------------------------------------------------------------

bool CVaultmoorDlg::Impl::ActOnCommandLine(const CCommandLineStart& start, bool& loaded) {
    // Reset first, so every return leaves loaded with a meaning.
    loaded = false;
    // An error in the arguments is shown, but start-up goes on: loaded stays false, so the default
    // job is used.
    if (start.ErrorTextId() != TextId{}) {
        ShowMessageBox(&q_, UiText(start.ErrorTextId()), TextId::kCaptionError,
                       QMessageBox::Critical);
        return true;
    }
    if (start.JobFile().empty())
        return true;

    // Minimised before loading, so a run started from the command line begins with its window
    // hidden, as StartRun checks isMinimized.
    if (start.Minimize())
        q_.setWindowState(q_.windowState() | Qt::WindowMinimized);
    if (doc_.Load(start.JobFile())) {
        loaded = true;
        doc_.MarkSaved();
        // The flags are kept only for a job that loaded; they steer what happens when its runs
        // end.
        commandLineFlags_ = start.Flags();
        if (start.ChecksConsistencyAfterLoad(app_.settings))
            CheckConsistency(false);
        RefreshPages();
        UpdateTitle();
        // A name relative to the current directory is entered as a full
        // path: relative entries of the list belong to the program directory.
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(start.JobFile(), error);
        // If absolute fails, the name is entered as it was given.
        AddRecentJob(error ? start.JobFile() : absolute.lexically_normal().string());
        return true;
    }

    // The load error box closes by itself after LoadErrorSeconds.
    CAutoCloseMsgBox box(UiText(TextId::kCaptionError),
                         UiFormat(TextId::kJobLoadError, start.JobFile().c_str()),
                         QMessageBox::Critical, start.LoadErrorSeconds(), &q_);
    box.setObjectName(QStringLiteral("jobLoadErrorBox"));
    box.exec();
    // If the countdown is cancelled, or the power state is applied but no quit is asked for,
    // control falls through to the quit-after-error check.
    if (start.PowerCountdownAfterLoadError() &&
        CountDownAndApplyPowerState(start.Request().options) && start.QuitsAfterPowerState()) {
        RequestQuit();
        return false;
    }
    if (start.QuitsAfterLoadError()) {
        RequestQuit();
        return false;
    }
    // Start-up goes on without a loaded job, so Initialise falls back to the default job.
    return true;
}

void CVaultmoorDlg::Impl::LoadDefaultJobAtStart() {
    CDefaultJobFile::ProvideInUserDirectory(app_.startup);
    doc_.New(CDefaultJobFile::Path(app_.startup));
    RefreshPages();
    UpdateTitle();
}

bool CVaultmoorDlg::Impl::CountDownAndApplyPowerState(RunOptions options) {
    if (!ShowShutdownCountdown(&q_))
        return false;
    // powerManager is a factory that may be empty. The manager it returns serves this one call and
    // is released at the end of the statement.
    if (const std::unique_ptr<PowerManager> power =
            app_.powerManager ? app_.powerManager() : nullptr)
        ApplyPowerState(Bits(options), *power);
    // True after a completed countdown even when no power manager exists and nothing is applied.
    return true;
}

void CVaultmoorDlg::Impl::RequestQuit() {
    // Repeated requests are ignored, so the window position is saved and QuitRequested is emitted
    // only once.
    if (quitRequested_)
        return;
    quitRequested_ = true;
    if (app_.settings.SaveWindowPos())
        SaveWindowPositionNow();
    // Queued: the window may still be inside its constructor or a handler.
    QMetaObject::invokeMethod(
        &q_, [window = &q_] { emit window->QuitRequested(); }, Qt::QueuedConnection);
}

// --- Runs ---------------------------------------------------------------------

void CVaultmoorDlg::Impl::StartRun(RunOperation operation, RunOptions options) {
    // One run at a time: a request while a run window exists, or after quitting began, is dropped.
    if (runWindow_ || quitRequested_)
        return;
    launcherProgress_.SetState(CLauncherProgress::State::kNormal);
    StoreJobEdits();
    // Parented to the main window. The QPointer goes null when RunEnded deletes the window.
    runWindow_ = new CBackupDlg(doc_.Job(), operation, options, app_.settings,
                                cleanupConfirmationRect_, &q_);
    runWindow_->setObjectName(QStringLiteral("backupDlg"));
    // Queued: the run window is deleted when it has ended, never inside its
    // own signal.
    QObject::connect(
        runWindow_, &CBackupDlg::RunProgress, &q_,
        [this](int resultCode, int percent) { RunProgress(resultCode, percent); },
        Qt::QueuedConnection);
    QObject::connect(
        runWindow_, &CBackupDlg::RunEnded, &q_, [this] { RunEnded(); }, Qt::QueuedConnection);
    Place(*runWindow_, backupDlgRect_);
    // Started hidden when the main window is minimised; WindowStateChanged shows it on restore.
    runWindowHiddenByMinimise_ = q_.isMinimized();
    if (!runWindowHiddenByMinimise_)
        runWindow_->show();
    // The run starts whether or not its window is shown.
    runWindow_->StartRun();
}

void CVaultmoorDlg::Impl::RunProgress(int resultCode, int percent) {
    launcherProgress_.SetProgress(percent);
    // Only a finished run (100 percent) with a non-zero result turns the launcher entry to the
    // error state; a non-zero code earlier in the run does not.
    if (percent >= 100 && resultCode != 0)
        launcherProgress_.SetState(CLauncherProgress::State::kError);
}

void CVaultmoorDlg::Impl::RunEnded() {
    // A queued RunEnded that arrives after the window is gone does nothing.
    if (!runWindow_)
        return;
    launcherProgress_.SetProgress(0);
    launcherProgress_.SetState(CLauncherProgress::State::kNone);
    // The rectangles and run choices are read out before the window is deleted.
    backupDlgRect_ = runWindow_->LastRect();
    cleanupConfirmationRect_ = runWindow_->CleanupConfirmationRect();
    const RunOptions options = runWindow_->Options();
    const bool runAgain = runWindow_->RunsAgain();
    const RunOperation operation = runWindow_->Operation();
    // runWindow_ becomes null here, which lets the StartRun below create a new run window.
    delete runWindow_.data();
    runWindowHiddenByMinimise_ = false;
    // Run again repeats the same operation with the same options, unless quitting has begun.
    if (runAgain && !quitRequested_) {
        StartRun(operation, options);
        return;
    }

    // DecideRunEnd combines a close during the run, the command-line flags and the run options
    // into refresh, countdown and quit.
    const RunEndDecision decision = DecideRunEnd(quitAfterRun_, commandLineFlags_, options);
    if (decision.refreshPages) {
        RefreshLogView();
        // Rebuild all archives holds for one run, so it is unticked when the pages are refreshed.
        jobSettingsPage_->ClearRebuildArchives();
    }
    if (decision.powerCountdown)
        CountDownAndApplyPowerState(options);
    // The quit follows the decision even when the countdown above was cancelled.
    if (decision.quit)
        RequestQuit();
}

bool CVaultmoorDlg::Impl::Close() {
    // Once quitting has been requested, the close is accepted without asking again.
    if (quitRequested_)
        return true;
    if (!AskToSaveChanges())
        return false;
    if (runWindow_) {
        // The window goes once the run has ended (RunEnded).
        // Whether the worker is still working or has finished, the run
        // window ends without its own cancel question.
        quitAfterRun_ = true;
        runWindow_->StopAndClose();
        // The close is refused for now; RunEnded passes quitAfterRun_ to DecideRunEnd.
        return false;
    }
    // The position is saved only on a close that is accepted.
    if (app_.settings.SaveWindowPos())
        SaveWindowPositionNow();
    return true;
}

void CVaultmoorDlg::Impl::WindowStateChanged() {
    if (!runWindow_)
        return;
    // A run window already invisible at the moment of minimising is not marked, so restoring the
    // main window leaves it invisible.
    if (q_.isMinimized()) {
        if (runWindow_->isVisible()) {
            runWindow_->hide();
            runWindowHiddenByMinimise_ = true;
        }
    } else if (runWindowHiddenByMinimise_) {
        runWindowHiddenByMinimise_ = false;
        runWindow_->show();
    }
}

// --- CVaultmoorDlg ------------------------------------------------------------

CVaultmoorDlg::CVaultmoorDlg(CAppContext& app, std::vector<std::string> arguments, QWidget* parent)
    : QMainWindow(parent), impl_(std::make_unique<Impl>(*this, app)) {
    impl_->Initialise(arguments);
}

CVaultmoorDlg::~CVaultmoorDlg() = default;

void CVaultmoorDlg::RequestRun(RunOperation operation, RunOptions options) {
    // Queued: a run requested during the constructor or from a page signal starts from the event
    // loop after the caller has returned.
    QMetaObject::invokeMethod(
        this, [this, operation, options] { impl_->StartRun(operation, options); },
        Qt::QueuedConnection);
}

void CVaultmoorDlg::closeEvent(QCloseEvent* event) {
    // Close decides; an ignored event keeps the window open, as while a running run is being
    // stopped.
    if (impl_->Close())
        event->accept();
    else
        event->ignore();
}

void CVaultmoorDlg::changeEvent(QEvent* event) {
    // The base handler runs first, then the run window follows the new window state.
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        impl_->WindowStateChanged();
}

void CVaultmoorDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            // Escape closes the window through closeEvent, with the same save question as the
            // close box.
            close();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();  // Enter does nothing here
            return;
        default:
            QMainWindow::keyPressEvent(event);
    }
}

}  // namespace vm

#include "moc_vaultmoor_dlg.cpp"  // NOLINT(bugprone-suspicious-include)
