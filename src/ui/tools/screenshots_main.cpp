// Renders the program's windows and dialogs with sample data into PNG files
// for the manual: `vaultmoor-screenshots [DIRECTORY [NAME...]]` (default
// directory doc/english/images, default every window). Runs on the offscreen
// platform unless another one is asked for.
//
// Each window is one line of the renderer table below: a file name and a
// function that builds the window from the sample.

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "job/backup_job.h"
#include "platform/temp_directory.h"
#include "ui/about_box.h"
#include "ui/application_icon.h"
#include "ui/auto_close_msg_box.h"
#include "ui/settings_not_found_dlg.h"
#include "ui/shutdown_dlg.h"
#include "ui/ui_text.h"

namespace vm {
namespace {

// What the windows show: a job that backs up two directories of a small
// sample tree into a target directory, and settings kept in the sample's
// own configuration directory.
struct Sample {
    std::string root;  // the sample tree, ending in '/'
    CBackupJob job;
    CAppContext app;
};

void MakeSample(Sample& sample) {
    namespace fs = std::filesystem;
    const std::string& root = sample.root;
    for (const char* dir : {"home/anna/Documents/Letters", "home/anna/Documents/Taxes",
                            "home/anna/Pictures/2026", "home/anna/.cache", "backup"})
        fs::create_directories(root + dir);
    sample.job.description = "Documents and pictures to the backup disk";
    sample.job.targetFixedPath = root + "backup/";
    sample.job.directories.AddInclude(root + "home/anna/Documents/");
    sample.job.directories.AddInclude(root + "home/anna/Pictures/");
    sample.job.directories.AddExclude(root + "home/anna/.cache/");
    sample.app.startup.programDirectory = root + "program/";
    sample.app.startup.userSettingsDirectory = root + "home/anna/.config/Vaultmoor/";
    sample.app.startup.settingsInUserDirectory = true;
    sample.app.startup.settingsPath = sample.app.startup.userSettingsDirectory + "Vaultmoor.ini";
}

struct Renderer {
    const char* name;  // the PNG file's name without ".png"
    std::function<std::unique_ptr<QWidget>(Sample&)> create;
};

const std::vector<Renderer>& Renderers() {
    static const std::vector<Renderer> renderers = {
        {"settings-not-found", [](Sample&) { return std::make_unique<CSettingsNotFoundDlg>(); }},
        {"shutdown-countdown", [](Sample&) { return std::make_unique<CShutdownDlg>(); }},
        {"auto-close-message",
         [](Sample&) {
             return std::make_unique<CAutoCloseMsgBox>(
                 UiText(900), UiFormat(1063, "/home/anna/Jobs/Nightly.vmj"), QMessageBox::Critical,
                 30);
         }},
        {"about", [](Sample&) { return std::make_unique<CAboutBox>(); }},
    };
    return renderers;
}

// The window's contents under a plain title bar with its caption, as a
// desktop would frame it.
QPixmap Framed(QWidget& window) {
    const QPixmap contents = window.grab();
    const int border = 1;
    const int bar = 30;
    QPixmap framed(contents.width() + 2 * border, contents.height() + bar + border);
    framed.fill(QColor(0x2b, 0x2f, 0x36));
    QPainter painter(&framed);
    const QIcon icon = window.windowIcon().isNull() ? ApplicationIcon() : window.windowIcon();
    painter.drawPixmap(8, (bar - 16) / 2, icon.pixmap(16, 16));
    QFont font = window.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(32, 0, framed.width() - 40, bar), Qt::AlignVCenter | Qt::AlignLeft,
                     window.windowTitle());
    painter.drawPixmap(border, bar, contents);
    return framed;
}

bool Render(const Renderer& renderer, Sample& sample, const QDir& directory) {
    std::unique_ptr<QWidget> window = renderer.create(sample);
    window->show();
    QApplication::processEvents();
    const QString path = directory.filePath(QString::fromLatin1(renderer.name) + ".png");
    const bool saved = Framed(*window).save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    window->close();
    return saved;
}

int Run(int argc, char** argv) {
    const QString directory =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("doc/english/images");
    QDir dir;
    if (!dir.mkpath(directory)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(directory));
        return 1;
    }
    std::vector<std::string> wanted(argv + std::min(argc, 2), argv + argc);

    Sample sample;
    if (CreatePrivateTempDirectory("vaultmoor-screenshots-", sample.root) != 0) {
        std::fprintf(stderr, "cannot create a temporary directory\n");
        return 1;
    }
    MakeSample(sample);

    int failures = 0;
    for (const Renderer& renderer : Renderers()) {
        if (!wanted.empty() &&
            std::find(wanted.begin(), wanted.end(), renderer.name) == wanted.end())
            continue;
        if (!Render(renderer, sample, QDir(directory)))
            ++failures;
    }
    std::error_code ignored;
    std::filesystem::remove_all(sample.root, ignored);
    return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace vm

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::setlocale(LC_ALL, "");
    QApplication application(argc, argv);
    QApplication::setWindowIcon(vm::ApplicationIcon());
    return vm::Run(argc, argv);
}
