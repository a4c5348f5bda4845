/*
 * Holds one action's settings (its GUID, name, type and the fields for sound, mail and command
 * actions) and moves them to and from an INI section. Load and Save use the same key names, and
 * Load gives each absent key a default. Description turns an action into one line of text chosen
 * by its type.
 */
#include "job/action.h"

#include <utility>

#include "base/ini_file.h"
#include "base/string_table.h"
#include "platform/guid.h"

namespace vm {
// Every action made this way gets a fresh GUID.
CAction::CAction() : guid(NewGuidText()) {}

// Keeps the given GUID as it is, even an empty one.
CAction::CAction(std::string actionGuid) : guid(std::move(actionGuid)) {}

// Moves the GUID out before the assignment replaces every field with its default, so the action
// keeps its identity while all its settings are cleared.
void CAction::Reset() {
    *this = CAction(std::move(guid));
}

// Every field is assigned here, so nothing from an earlier load survives in this object.
void CAction::Load(const CIniFile& ini, std::string_view section) {
    guid = ini.GetString(section, "GUID");
    // An empty GUID would let such actions overwrite each other in the map.
    if (guid.empty())
        guid = NewGuidText();
    name = ini.GetString(section, "Name");
    type = ini.GetInt(section, "Type", kActionNone);
    soundFile = ini.GetString(section, "SoundFile");
    mailAccount = ini.GetString(section, "MailAccount");
    mailEncoding = ini.GetString(section, "MailEncoding", kDefaultMailEncoding);
    mailReceiver = ini.GetString(section, "MailReceiver");
    mailSubject = ini.GetString(section, "MailSubject");
    mailBody = ini.GetString(section, "MailBody");
    mailAttachLogFile = ini.GetBool(section, "MailAttachLogFile", false);
    mailZipAttachment = ini.GetBool(section, "MailZipAttachment", false);
    command = ini.GetString(section, "Command");
    parameter = ini.GetString(section, "Parameter");
    workingDirectory = ini.GetString(section, "WorkingDirectory");
    // A missing key means the action waits for the command, with a limit of 300 (MaxWaitTime).
    waitForCmdFinished = ini.GetBool(section, "WaitForCmdFinished", true);
    useWaitLimit = ini.GetBool(section, "UseWaitLimit", true);
    maxWaitTime = ini.GetInt(section, "MaxWaitTime", 300);
}

void CAction::Save(CIniFile& ini, std::string_view section) const {
    ini.SetString(section, "GUID", guid);
    ini.SetString(section, "Name", name);
    ini.SetInt(section, "Type", type);
    ini.SetString(section, "SoundFile", soundFile);
    ini.SetString(section, "MailAccount", mailAccount);
    ini.SetString(section, "MailEncoding", mailEncoding);
    ini.SetString(section, "MailReceiver", mailReceiver);
    ini.SetString(section, "MailSubject", mailSubject);
    ini.SetString(section, "MailBody", mailBody);
    ini.SetBool(section, "MailAttachLogFile", mailAttachLogFile);
    ini.SetBool(section, "MailZipAttachment", mailZipAttachment);
    ini.SetString(section, "Command", command);
    ini.SetString(section, "Parameter", parameter);
    ini.SetString(section, "WorkingDirectory", workingDirectory);
    ini.SetBool(section, "WaitForCmdFinished", waitForCmdFinished);
    ini.SetBool(section, "UseWaitLimit", useWaitLimit);
    ini.SetInt(section, "MaxWaitTime", maxWaitTime);
}

// A null action gives "-". Any type other than the three handled gets the no-action text. Each
// text shows the one field that tells that kind of action apart: the command, the sound file or
// the mail receiver.
std::string Description(const CAction* action) {
    if (!action)
        return "-";
    switch (action->type) {
        case kActionCommand:
            return FormatText(TextId::kActionDescriptionCommand, action->command.c_str());
        case kActionSound:
            return FormatText(TextId::kActionDescriptionSound, action->soundFile.c_str());
        case kActionMail:
            return FormatText(TextId::kActionDescriptionMail, action->mailReceiver.c_str());
        default:
            return FormatText(TextId::kActionDescriptionNone);
    }
}

}  // namespace vm
