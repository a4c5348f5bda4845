#pragma once

#include <string>
#include <string_view>

namespace vm {

class CIniFile;

// Action types.
inline constexpr int kActionNone = 0;
inline constexpr int kActionCommand = 1;
inline constexpr int kActionSound = 2;
inline constexpr int kActionMail = 3;

inline constexpr std::string_view kDefaultMailEncoding = "iso-8859-1";

// A step a job runs before or after a backup: a command, a sound or a mail.
struct CAction {
    CAction();  // gets a new GUID
    explicit CAction(std::string actionGuid);

    // Back to the defaults of a new action; the GUID stays.
    void Reset();

    // Reads one "Action_%d" section; a section without GUID gets a new one.
    void Load(const CIniFile& ini, std::string_view section);
    void Save(CIniFile& ini, std::string_view section) const;

    bool operator==(const CAction&) const = default;

    std::string guid;
    std::string name;
    int type = kActionNone;
    std::string soundFile;
    std::string mailAccount;   // GUID of the mail account
    std::string mailEncoding;  // charset name
    std::string mailReceiver;
    std::string mailSubject;
    std::string mailBody;
    bool mailAttachLogFile = false;
    bool mailZipAttachment = false;
    std::string command;
    std::string parameter;
    std::string workingDirectory;
    bool waitForCmdFinished = true;
    bool useWaitLimit = true;
    int maxWaitTime = 300;  // seconds
};

// The text the Add Action dialog shows for the chosen action; "-" for none.
std::string Description(const CAction* action);

}  // namespace vm
