/*
 * Start-up steps that need the screen or a dialog. PrimaryScreenSize gives the primary screen's
 * size, or kConsoleScreen when there is no screen, for sizing the defaults. PrepareSettings needs
 * app.startup already determined and returns false only when the user cancels the settings
 * question.
 */
#include "ui/program/startup.h"

#include <QGuiApplication>
#include <QScreen>

#include "presentation/program/app_context.h"
#include "presentation/program/language_selection.h"
#include "presentation/program/startup_settings.h"
#include "ui/program/settings_not_found_dlg.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_text.h"

namespace vm {

ScreenSize PrimaryScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return kConsoleScreen;
    const QSize size = screen->geometry().size();
    return {size.width(), size.height()};
}

bool PrepareSettings(CAppContext& app, ScreenSize screen) {
    // A non-empty path means an existing settings file was found.
    if (!app.startup.settingsPath.empty()) {
        // A file that cannot be read after all leaves every default.
        LoadStartupSettings(app.startup, screen, app.settings);
        return true;
    }
    // Defaults are set before asking, so a newly created file holds them.
    app.settings.ResetToDefaults(screen);
    // The question speaks the user's own language when a pack has it.
    app.language.SetProgramDirectory(app.startup.programDirectory);
    // Loaded before the dialog is built, so UiText already returns that language's texts.
    LoadLanguageOrFamily(app.language, UserInterfaceLanguage());
    CSettingsNotFoundDlg dialog;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A failed creation is reported, yet true is still returned and the program runs with the
    // defaults.
    if (!CreateSettingsFile(app.startup, dialog.InUserDirectory(), app.settings))
        ShowMessageBox(nullptr, UiText(TextId::kSaveSettingsFailed), TextId::kCaptionError,
                       QMessageBox::Critical);
    return true;
}

}  // namespace vm
