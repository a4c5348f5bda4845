#include "ui/startup.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/app_context.h"
#include "app/language_selection.h"
#include "app/startup_settings.h"
#include "ui/message_box.h"
#include "ui/settings_not_found_dlg.h"
#include "ui/ui_text.h"

namespace vm {

ScreenSize PrimaryScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return kConsoleScreen;
    const QSize size = screen->geometry().size();
    return {size.width(), size.height()};
}

bool PrepareSettings(CAppContext& app, ScreenSize screen) {
    if (!app.startup.settingsPath.empty()) {
        // A file that cannot be read after all leaves every default.
        LoadStartupSettings(app.startup, screen, app.settings);
        return true;
    }
    app.settings.ResetToDefaults(screen);
    // The question speaks the user's own language when a pack has it.
    app.language.SetProgramDirectory(app.startup.programDirectory);
    LoadLanguageOrFamily(app.language, UserInterfaceLanguage());
    CSettingsNotFoundDlg dialog;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (!CreateSettingsFile(app.startup, dialog.InUserDirectory(), app.settings))
        ShowMessageBox(nullptr, UiText(1069), kCaptionError, QMessageBox::Critical);
    return true;
}

}  // namespace vm
