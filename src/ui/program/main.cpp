// The GUI program: start-up, the main window, clean-up at the end.

#include <QApplication>
#include <clocale>
#include <string>
#include <utility>
#include <vector>

#include "app/settings_location.h"
#include "platform/curl_api.h"
#include "presentation/program/app_context.h"
#include "presentation/program/language_selection.h"
#include "ui/main_window/vaultmoor_dlg.h"
#include "ui/program/application_icon.h"
#include "ui/program/qt_translation.h"
#include "ui/program/startup.h"

int main(int argc, char** argv) {
    // Sockets and TLS need no start-up here: POSIX sockets are always ready,
    // and OpenSSL 1.1 and later (which libcurl uses for mail) initialises
    // itself on first use and does its own locking, so no locks are handed
    // to it and none are torn down.
    // Numbers, dates and character conversions of the C library follow the
    // user's locale.
    std::setlocale(LC_ALL, "");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vaultmoor"));
    QApplication::setApplicationVersion(QStringLiteral(VM_VERSION));
    // The launcher entry and the taskbar progress find the program by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("vaultmoor"));
    QApplication::setWindowIcon(vm::ApplicationIcon());

    int status = 0;
    {
        vm::CAppContext app;
        app.startup = vm::DetermineStartupValues();
        if (!vm::PrepareSettings(app, vm::PrimaryScreenSize()))
            return 0;
        vm::SelectLanguage(app);
        vm::InstallQtTranslation(app.language.LanguageId());

        // The arguments without the program's name, after Qt took its own
        // options (-style, -platform …) out.
        std::vector<std::string> arguments(argv + 1, argv + argc);
        vm::CVaultmoorDlg window(app, std::move(arguments));
        // Queued: a quit asked for while the window initialises (a
        // command-line run that ends at once) must reach the running loop.
        QObject::connect(&window, &vm::CVaultmoorDlg::QuitRequested, &application,
                         &QApplication::quit, Qt::QueuedConnection);
        window.show();
        status = QApplication::exec();
    }
    // libcurl and its TLS library release what they hold, after the last
    // mail of the last run.
    vm::CleanUpCurl();
    return status;
}
