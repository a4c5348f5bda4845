#include "ui/run/backup_dlg.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <thread>
#include <utility>

#include "app/backup_run_phases.h"
#include "engine/confirmation_result.h"
#include "engine/run_controller.h"
#include "engine/run_options.h"
#include "engine/run_result.h"
#include "presentation/run/run_window_figures.h"
#include "presentation/run/target_move_question.h"
#include "settings/settings.h"
#include "ui/run/confirm_action_dlg.h"
#include "ui/run/qt_run_listener.h"
#include "ui/widgets/desktop_open.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_text.h"

namespace vm {

namespace {

// How often the ending window looks whether the worker has returned, and
// how long it waits for that before it goes anyway.
constexpr auto kEndPollInterval = std::chrono::milliseconds(50);
constexpr auto kWorkerEndWait = std::chrono::seconds(30);

// One run: the listener, the phases and the controller with its threads.
// It normally ends with its window; a worker that does not return within
// the wait is finished on a thread of its own, so it may outlive the window.
struct RunBundle {
    RunBundle(QObject* target, const CSettings& settings)
        : listener(target), phases(settings), controller(listener, phases) {}

    CQtRunListener listener;
    CBackupRunPhases phases;
    RunController controller;  // declared last: its threads end first
};

// The backup confirmation list shows where it was last closed, for the
// program's lifetime (user-interface thread only).
WindowRect& BackupConfirmationRect() {
    static WindowRect rect;
    return rect;
}

WindowRect RectOf(const QWidget& widget) {
    const QRect r = widget.geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

// A one-line field that shows a long text (a directory path) shortened in
// the middle instead of widening the window; the whole text is its tooltip.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    void SetFullText(const QString& text) {
        fullText_ = text;
        setToolTip(text);
        Elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Elide();
    }

private:
    void Elide() {
        setText(fontMetrics().elidedText(fullText_, Qt::ElideMiddle, contentsRect().width()));
    }

    QString fullText_;
};

QLabel* ValueLabel(const char* objectName) {
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(objectName));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* NameLabel(TextId textId, const char* objectName) {
    auto* label = new QLabel(UiText(textId));
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

}  // namespace

class CBackupDlg::Impl {
public:
    Impl(CBackupDlg& q, const CBackupJob& job, RunOperation runOperation, RunOptions runOptions,
         const CSettings& settings, WindowRect cleanupConfirmationRect)
        : q_(q),
          job_(job),
          runOperation_(runOperation),
          options_(runOptions),
          settingsPath_(settings.Path()),
          cleanupRect_(cleanupConfirmationRect),
          run_(std::make_unique<RunBundle>(&q, settings)) {}

    ~Impl() {
        // Nothing of the run reaches the window from here on.
        run_->listener.Detach();
        if (run_->controller.IsWorkerRunning()) {
            // The worker did not return in time: it is stopped and finished
            // on its own thread, since waiting here would hang the window.
            run_->controller.RequestStop();
            std::thread([run = std::move(run_)] { run->controller.Shutdown(); }).detach();
        }
    }

    void Build();
    void ConnectSignals();

    void StartRun();
    bool HandleEvent(QEvent* event);
    void Cancel();
    void BeginEnding();

    RunController& Controller() { return run_->controller; }
    const RunController& Controller() const { return run_->controller; }
    RunOptions Options() const { return options_; }
    RunOperation Operation() const { return runOperation_; }
    bool RunsAgain() const { return runsAgain_; }
    int ResultCode() const;
    WindowRect LastRect() const { return ended_ ? lastRect_ : RectOf(q_); }
    WindowRect CleanupRect() const { return cleanupRect_; }

private:
    void OnStatus(TextId textId);
    void OnDirectory();
    void OnStatistics();
    void OnProgress(int percentage);
    void OnFinished();
    void OnConfirm(bool cleanup);
    void OnPause();
    void OnPowerChoice(int choice);
    void OnViewLog();

    void SetStatusBackground(StatusBackground background);
    void PollEnd();
    void FinishEnding();
    // Runs a modal dialog or message box: the window cannot end while one is
    // open, since the loop that runs it still needs the window.
    template <class F>
    auto Modal(F&& f) {
        ++modalDepth_;
        auto result = f();
        --modalDepth_;
        return result;
    }

    CBackupDlg& q_;
    const CBackupJob job_;
    const RunOperation runOperation_;
    RunOptions options_;
    const std::string settingsPath_;
    // The user said the target has moved: the main window starts the run
    // again once this window has ended.
    bool runsAgain_ = false;
    WindowRect cleanupRect_;
    std::unique_ptr<RunBundle> run_;

    bool started_ = false;
    bool finished_ = false;  // the run has reported its end
    bool ending_ = false;    // the window closes once the threads have ended
    bool ended_ = false;     // ... and has
    int modalDepth_ = 0;
    WindowRect lastRect_;
    QElapsedTimer endingSince_;
    QTimer endPoll_;
    QPointer<CConfirmActionDlg> confirmDlg_;

    QLabel* currentAction_ = nullptr;
    ElidedLabel* directory_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* percentage_ = nullptr;
    QLabel* totalFiles_ = nullptr;
    QLabel* filesToCopy_ = nullptr;
    QLabel* copiedFiles_ = nullptr;
    QLabel* speed_ = nullptr;
    QLabel* filesToDeleteLabel_ = nullptr;
    QLabel* filesToDelete_ = nullptr;
    QLabel* deletedFilesLabel_ = nullptr;
    QLabel* deletedFiles_ = nullptr;
    QLabel* elapsedTime_ = nullptr;
    QLabel* remainingTime_ = nullptr;
    QButtonGroup* power_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* viewLog_ = nullptr;
};

void CBackupDlg::Impl::Build() {
    q_.setWindowTitle(UiText(TextId::kRunCaption));

    auto* progressGroup = new QGroupBox(UiText(TextId::kRunProgressGroup));
    progressGroup->setObjectName(QStringLiteral("progressGroup"));
    auto* grid = new QGridLayout(progressGroup);

    currentAction_ = ValueLabel("currentAction");
    currentAction_->setAutoFillBackground(true);
    currentAction_->setFrameShape(QFrame::StyledPanel);
    currentAction_->setFrameShadow(QFrame::Sunken);
    currentAction_->setMargin(2);
    // Long status texts never widen the window.
    currentAction_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    directory_ = new ElidedLabel;
    directory_->setObjectName(QStringLiteral("directory"));
    directory_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    directory_->setMinimumHeight(directory_->fontMetrics().height());

    progressBar_ = new QProgressBar;
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    percentage_ = ValueLabel("percentage");
    percentage_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    percentage_->setMinimumWidth(
        percentage_->fontMetrics().horizontalAdvance(QStringLiteral("100 %")));
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(progressBar_, 1);
    progressRow->addWidget(percentage_);

    totalFiles_ = ValueLabel("totalFiles");
    filesToCopy_ = ValueLabel("filesToCopy");
    copiedFiles_ = ValueLabel("copiedFiles");
    speed_ = ValueLabel("speed");
    filesToDeleteLabel_ = NameLabel(TextId::kRunFilesToDelete, "filesToDeleteLabel");
    filesToDelete_ = ValueLabel("filesToDelete");
    deletedFilesLabel_ = NameLabel(TextId::kRunDeletedFiles, "deletedFilesLabel");
    deletedFiles_ = ValueLabel("deletedFiles");
    elapsedTime_ = ValueLabel("elapsedTime");
    remainingTime_ = ValueLabel("remainingTime");

    // Room for large figures, so that they never shift the columns.
    const auto reserve = [](QLabel* label, const char* sample) {
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QLatin1String(sample)));
    };
    for (QLabel* count : {totalFiles_, filesToCopy_, copiedFiles_, filesToDelete_, deletedFiles_})
        reserve(count, "100000 (10000.0 MiB)");
    for (QLabel* time : {elapsedTime_, remainingTime_})
        reserve(time, "000:00:00");
    reserve(speed_, "1000.0 MiB/s");

    grid->addWidget(NameLabel(TextId::kRunCurrentAction, "currentActionLabel"), 0, 0);
    grid->addWidget(currentAction_, 0, 1, 1, 3);
    grid->addWidget(NameLabel(TextId::kRunDirectory, "directoryLabel"), 1, 0);
    grid->addWidget(directory_, 1, 1, 1, 3);
    grid->addWidget(NameLabel(TextId::kRunProgress, "progressLabel"), 2, 0);
    grid->addLayout(progressRow, 2, 1, 1, 3);
    grid->addWidget(NameLabel(TextId::kRunTotalFiles, "totalFilesLabel"), 3, 0);
    grid->addWidget(totalFiles_, 3, 1);
    grid->addWidget(NameLabel(TextId::kRunElapsedTime, "elapsedTimeLabel"), 3, 2);
    grid->addWidget(elapsedTime_, 3, 3);
    grid->addWidget(NameLabel(TextId::kRunFilesToCopy, "filesToCopyLabel"), 4, 0);
    grid->addWidget(filesToCopy_, 4, 1);
    grid->addWidget(NameLabel(TextId::kRunRemainingTime, "remainingTimeLabel"), 4, 2);
    grid->addWidget(remainingTime_, 4, 3);
    grid->addWidget(NameLabel(TextId::kRunCopiedFiles, "copiedFilesLabel"), 5, 0);
    grid->addWidget(copiedFiles_, 5, 1);
    grid->addWidget(NameLabel(TextId::kRunSpeed, "speedLabel"), 5, 2);
    grid->addWidget(speed_, 5, 3);
    grid->addWidget(filesToDeleteLabel_, 6, 0);
    grid->addWidget(filesToDelete_, 6, 1);
    grid->addWidget(deletedFilesLabel_, 7, 0);
    grid->addWidget(deletedFiles_, 7, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* powerGroup = new QGroupBox(UiText(TextId::kRunPowerGroup));
    powerGroup->setObjectName(QStringLiteral("powerGroup"));
    auto* powerRow = new QHBoxLayout(powerGroup);
    power_ = new QButtonGroup(&q_);
    const std::pair<PowerChoice, std::pair<TextId, const char*>> buttons[] = {
        {PowerChoice::kOn, {TextId::kPowerOn, "powerOn"}},
        {PowerChoice::kStandby, {TextId::kPowerStandby, "powerStandby"}},
        {PowerChoice::kHibernate, {TextId::kPowerHibernate, "powerHibernate"}},
        {PowerChoice::kOff, {TextId::kPowerOff, "powerOff"}},
    };
    for (const auto& [choice, text] : buttons) {
        auto* radio = new QRadioButton(UiText(text.first));
        radio->setObjectName(QString::fromLatin1(text.second));
        power_->addButton(radio, static_cast<int>(choice));
        powerRow->addWidget(radio);
    }
    powerRow->addStretch(1);

    pause_ = new QPushButton(UiText(TextId::kPause));
    pause_->setObjectName(QStringLiteral("pauseButton"));
    cancel_ = new QPushButton(UiText(TextId::kCancel));
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    viewLog_ = new QPushButton(UiText(TextId::kViewLog));
    viewLog_->setObjectName(QStringLiteral("viewLogButton"));
    for (QPushButton* button : {pause_, cancel_, viewLog_})
        button->setAutoDefault(false);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(viewLog_);
    buttonRow->addStretch(1);
    buttonRow->addWidget(pause_);
    buttonRow->addWidget(cancel_);

    auto* layout = new QVBoxLayout(&q_);
    layout->addWidget(progressGroup);
    layout->addWidget(powerGroup);
    layout->addLayout(buttonRow);

    // Opening state.
    power_->button(static_cast<int>(PowerChoiceOf(options_)))->setChecked(true);
    if (!HasAny(runOperation_, RunOperation::kCleanup)) {
        for (QLabel* label :
             {filesToDeleteLabel_, filesToDelete_, deletedFilesLabel_, deletedFiles_})
            label->hide();
    }
    viewLog_->setEnabled(false);
    percentage_->setText(QString::fromStdString(FormatPercentage(0)));
    SetStatusBackground(StatusBackground::kButtonFace);
    OnStatistics();

    // The window can be made wider, never narrower, and keeps its height.
    q_.adjustSize();
    q_.setMinimumSize(q_.size());
    q_.setMaximumHeight(q_.height());

    endPoll_.setInterval(kEndPollInterval);
}

void CBackupDlg::Impl::ConnectSignals() {
    QObject::connect(pause_, &QPushButton::clicked, &q_, [this] { OnPause(); });
    QObject::connect(cancel_, &QPushButton::clicked, &q_, [this] { Cancel(); });
    QObject::connect(viewLog_, &QPushButton::clicked, &q_, [this] { OnViewLog(); });
    QObject::connect(power_, &QButtonGroup::idClicked, &q_,
                     [this](int choice) { OnPowerChoice(choice); });
    QObject::connect(&endPoll_, &QTimer::timeout, &q_, [this] { PollEnd(); });

    // The run's events arrive on the user-interface thread.
    const CRunSignals* run = run_->listener.Signals();
    constexpr auto queued = Qt::QueuedConnection;
    QObject::connect(
        run, &CRunSignals::Status, &q_, [this](TextId textId) { OnStatus(textId); }, queued);
    QObject::connect(
        run, &CRunSignals::DirectoryChanged, &q_, [this] { OnDirectory(); }, queued);
    QObject::connect(
        run, &CRunSignals::StatisticsChanged, &q_, [this] { OnStatistics(); }, queued);
    QObject::connect(
        run, &CRunSignals::Progress, &q_, [this](int percent) { OnProgress(percent); }, queued);
    QObject::connect(
        run, &CRunSignals::Finished, &q_, [this] { OnFinished(); }, queued);
    QObject::connect(
        run, &CRunSignals::ConfirmationRequested, &q_,
        [this](RunOperation step) { OnConfirm(step == RunOperation::kCleanup); }, queued);
    // The controller's Ended stays here: the window emits its own RunEnded
    // once it has ended.
}

void CBackupDlg::Impl::StartRun() {
    if (started_ || ending_)
        return;
    started_ = true;
    Controller().Start(job_, runOperation_, options_);
}

int CBackupDlg::Impl::ResultCode() const {
    if (started_ && !Controller().IsWorkerRunning())
        return Controller().WorkerResult();
    return Controller().State().resultCode.load();
}

bool CBackupDlg::Impl::HandleEvent(QEvent* event) {
    // A message box of the worker; none once the window is ending.
    ++modalDepth_;
    const bool box = CQtRunListener::HandleMessageBoxEvent(event, &q_, !ending_);
    --modalDepth_;
    return box;
}

void CBackupDlg::Impl::OnStatus(TextId textId) {
    const QString text = UiText(textId);
    if (!text.isEmpty())
        currentAction_->setText(text);
}

void CBackupDlg::Impl::OnDirectory() {
    directory_->SetFullText(QString::fromStdString(Controller().State().CurrentDirectory()));
}

void CBackupDlg::Impl::OnStatistics() {
    const StatisticsFigures f = RefreshStatisticsFigures(Controller().State());
    const std::pair<QLabel*, const std::string*> fields[] = {
        {elapsedTime_, &f.elapsedTime},     {totalFiles_, &f.totalFiles},
        {filesToCopy_, &f.filesToCopy},     {copiedFiles_, &f.copiedFiles},
        {filesToDelete_, &f.filesToDelete}, {deletedFiles_, &f.deletedFiles},
        {speed_, &f.speed.speed},           {remainingTime_, &f.speed.remaining},
    };
    for (const auto& [label, text] : fields)
        label->setText(QString::fromStdString(*text));
}

void CBackupDlg::Impl::OnProgress(int percentage) {
    percentage_->setText(QString::fromStdString(FormatPercentage(percentage)));
    progressBar_->setValue(percentage);
    emit q_.RunProgress(Controller().State().resultCode.load(), percentage);
}

void CBackupDlg::Impl::OnFinished() {
    if (finished_)
        return;
    finished_ = true;
    RunState& run = Controller().State();
    // The clock ends; the counters are final.
    run.stop = true;
    OnStatistics();
    const int code = run.resultCode.load();

    cancel_->setText(UiText(TextId::kOk));
    pause_->setEnabled(false);
    viewLog_->setEnabled(job_.logTarget != CBackupJob::kLogNone);
    currentAction_->setText(
        QString::fromStdString(FinalStatusText(currentAction_->text().toStdString(), code)));
    SetStatusBackground(StatusBackgroundOf(true, code));

    const RunOptions options = run.runOptions.load();
    const CTargetMoveQuestion moved(run, settingsPath_);
    if (!ending_ && moved.IsDue()) {
        const int answer = Modal([&] {
            return ShowMessageBox(&q_, QString::fromStdString(moved.Text()),
                                  TextId::kCaptionQuestion, QMessageBox::Question,
                                  QMessageBox::Yes | QMessageBox::No);
        });
        if (answer == QMessageBox::Yes && !ending_ && moved.Confirm()) {
            runsAgain_ = true;
            BeginEnding();
            return;
        }
    } else if (!ending_) {
        const std::string message = RunEndMessage(code, run.resultMessage, options);
        if (!message.empty())
            Modal([&] {
                return ShowMessageBox(&q_, QString::fromStdString(message), TextId::kCaptionError,
                                      QMessageBox::Critical);
            });
    }
    if (ClosesItselfAtEnd(code, options))
        BeginEnding();
}

void CBackupDlg::Impl::OnConfirm(bool cleanup) {
    RunState& run = Controller().State();
    // A request left over from a run that has been stopped meanwhile.
    if (!run.IsWaiting() || ending_)
        return;
    // The counters of the check are what the list is about.
    OnStatistics();
    const CBackupJob::Confirmation& confirmation =
        cleanup ? job_.cleanupConfirmation : job_.backupConfirmation;
    const int seconds = confirmation.autoContinue ? confirmation.autoContinueSeconds : 0;
    const int action = confirmation.autoContinue ? confirmation.autoContinueAction : 0;
    WindowRect& rect = cleanup ? cleanupRect_ : BackupConfirmationRect();
    CFileArray removed;
    // The worker waits: the window is the only thread touching the lists.
    CConfirmActionDlg dialog(cleanup ? run.deleteList : run.copyList,
                             cleanup ? CConfirmActionDlg::kCleanup : CConfirmActionDlg::kBackup,
                             seconds, action, rect, cleanup ? &removed : nullptr, &q_);
    confirmDlg_ = &dialog;
    const int answer = Modal([&] { return dialog.exec(); });
    confirmDlg_ = nullptr;
    rect = dialog.LastRect();
    if (ending_ || !run.IsWaiting())
        return;  // the run was stopped while the list was open
    if (cleanup && answer == kAnswerContinue)
        KeepDirectoriesOfRemovedFiles(removed, run.dirDeleteList);
    Controller().SetConfirmationAnswer(answer);
}

void CBackupDlg::Impl::OnPause() {
    if (finished_ || ending_)
        return;
    const bool paused = Controller().TogglePause();
    pause_->setText(UiText(paused ? TextId::kContinue : TextId::kPause));
}

void CBackupDlg::Impl::Cancel() {
    if (ending_ || modalDepth_ > 0)
        return;
    if (!started_ || finished_) {
        BeginEnding();
        return;
    }
    const bool close = Controller().Cancel([this] {
        return Modal([this] {
                   return ShowMessageBox(&q_, UiText(TextId::kCancelRunQuestion),
                                         TextId::kCaptionQuestion, QMessageBox::Question,
                                         QMessageBox::Yes | QMessageBox::No);
               }) == QMessageBox::Yes;
    });
    // The question paused the run; the button tells the state it is back in.
    if (!finished_ && !ending_)
        pause_->setText(UiText(Controller().IsPaused() ? TextId::kContinue : TextId::kPause));
    if (close)
        BeginEnding();
}

void CBackupDlg::Impl::OnPowerChoice(int choice) {
    options_ = WithPowerChoice(options_, static_cast<PowerChoice>(choice));
    RunState& run = Controller().State();
    // Only this thread changes the options during the run.
    run.runOptions = WithPowerChoice(run.runOptions.load(), static_cast<PowerChoice>(choice));
}

void CBackupDlg::Impl::OnViewLog() {
    const std::string path = run_->phases.LogFilePath();
    if (path.empty())
        return;
    if (OpenOnDesktop(path) != 0)
        Modal([this] {
            return ShowMessageBox(&q_, UiText(TextId::kCantOpenLog), TextId::kCaptionError,
                                  QMessageBox::Critical);
        });
}

void CBackupDlg::Impl::SetStatusBackground(StatusBackground background) {
    QPalette palette = currentAction_->palette();
    const QPalette& base = q_.palette();
    switch (background) {
        case StatusBackground::kButtonFace:
            palette.setColor(QPalette::Window, base.color(QPalette::Button));
            palette.setColor(QPalette::WindowText, base.color(QPalette::ButtonText));
            break;
        case StatusBackground::kSuccess:
            palette.setColor(QPalette::Window,
                             QColor(kSuccessRgb.red, kSuccessRgb.green, kSuccessRgb.blue));
            palette.setColor(QPalette::WindowText, Qt::black);
            break;
        case StatusBackground::kFailure:
            palette.setColor(QPalette::Window,
                             QColor(kFailureRgb.red, kFailureRgb.green, kFailureRgb.blue));
            palette.setColor(QPalette::WindowText, Qt::black);
            break;
    }
    currentAction_->setPalette(palette);
}

void CBackupDlg::Impl::BeginEnding() {
    if (ending_)
        return;
    ending_ = true;
    lastRect_ = RectOf(q_);
    Controller().RequestStop();
    // An open confirmation list gives way: the run no longer waits for it.
    if (confirmDlg_)
        confirmDlg_->done(kAnswerCancelAll);
    pause_->setEnabled(false);
    cancel_->setEnabled(false);
    endingSince_.start();
    endPoll_.start();
    PollEnd();
}

void CBackupDlg::Impl::PollEnd() {
    // A dialog or box still open runs in a loop that needs the window.
    if (modalDepth_ > 0)
        return;
    const bool workerEnded = !started_ || !Controller().IsWorkerRunning();
    if (workerEnded || endingSince_.elapsed() >= std::chrono::milliseconds(kWorkerEndWait).count())
        FinishEnding();
}

void CBackupDlg::Impl::FinishEnding() {
    endPoll_.stop();
    if (ended_)
        return;
    ended_ = true;
    // What the run posted before it returned (its final status and the
    // finish) is shown before the window goes.
    QCoreApplication::sendPostedEvents(&q_);
    // The worker has returned: the clock ends within one refresh. (Its
    // Ended stays with this window.)
    if (!Controller().IsWorkerRunning())
        Controller().Shutdown();
    run_->listener.Detach();
    q_.hide();
    emit q_.RunEnded();
}

CBackupDlg::CBackupDlg(const CBackupJob& job, RunOperation runOperation, RunOptions runOptions,
                       const CSettings& settings, WindowRect cleanupConfirmationRect,
                       QWidget* parent)
    : QDialog(parent) {
    // Assigned, not initialised: building the window's parts sends events to
    // the window (a child object is added), and event() must find impl_
    // empty until it is complete.
    impl_ = std::make_unique<Impl>(*this, job, runOperation, runOptions, settings,
                                   cleanupConfirmationRect);
    setObjectName(QStringLiteral("backupDlg"));
    setModal(false);
    impl_->Build();
    impl_->ConnectSignals();
}

CBackupDlg::~CBackupDlg() = default;

void CBackupDlg::StartRun() {
    impl_->StartRun();
}

bool CBackupDlg::IsWorkerRunning() const {
    return impl_->Controller().IsWorkerRunning();
}

void CBackupDlg::StopAndClose() {
    impl_->BeginEnding();
}

RunOptions CBackupDlg::Options() const {
    return impl_->Options();
}

int CBackupDlg::ResultCode() const {
    return impl_->ResultCode();
}

RunOperation CBackupDlg::Operation() const {
    return impl_->Operation();
}

bool CBackupDlg::RunsAgain() const {
    return impl_->RunsAgain();
}

WindowRect CBackupDlg::LastRect() const {
    return impl_->LastRect();
}

WindowRect CBackupDlg::CleanupConfirmationRect() const {
    return impl_->CleanupRect();
}

void CBackupDlg::reject() {
    impl_->Cancel();
}

bool CBackupDlg::event(QEvent* event) {
    if (impl_ && impl_->HandleEvent(event))
        return true;
    return QDialog::event(event);
}

}  // namespace vm

// The meta-object code of the window is compiled here, with the window, so
// that linking it needs nothing else from the window layer.
#include "moc_backup_dlg.cpp"  // NOLINT(bugprone-suspicious-include)
