/*
 * Looks texts up by number, first in an override map and then in a built-in English table kept
 * sorted by number so it can be binary searched. SetTextOverrides installs a whole new override
 * map at once, keeping only entries that replace an existing built-in number and whose printf
 * placeholders match that built-in text, as compared by PlaceholderSignature. LoadText hands out
 * views into either store, so a view taken from an override lasts only until the next
 * SetTextOverrides call, while a view into the built-in table lasts for the whole run.
 */
#include "job/string_table.h"

#include <algorithm>
#include <utility>

namespace vm {
namespace {

// English texts as built into the program. In the texts, "%s" and "%d" are
// printf placeholders; "%1" (mail client failures) is replaced by the
// server's last response.
// clang-format off
constexpr TextEntry kTexts[] = {
    {103, "seconds"},
    {104, "minutes"},
    {105, "hours"},
    {106, "days"},
    {107, "weeks"},
    {110, "Bytes"},
    {111, "KiB"},
    {112, "MiB"},
    {113, "GiB"},
    {130, "Same as parent directory"},
    {131, "Default filter for this job"},
    {132, "Special filter defined below:"},
    {160, "Execute the command %s"},
    {161, "Play the sound %s"},
    {162, "Send mail to %s"},
    {163, "No action"},
    {168, "Path"},
    {169, "Size"},
    {170, "Date"},
    {171, "Result"},
    {172, "Total Files"},
    {173, "To Copy"},
    {174, "Copied"},
    {175, "Backup Errors"},
    {176, "Access Errors"},
    {177, "To Delete"},
    {178, "Deleted"},
    {179, "Cleanup Errors"},
    {190, "Action"},
    {191, "Condition"},
    {192, "Always"},
    {193, "Backup success"},
    {194, "Backup failure"},
    {195, "Exit codes:"},
    {200, "Backup-Jobs (*.vmj)|*.vmj|All Files (*.*)|*.*||"},
    {202, "Untitled"},
    {203, "Programs (*.exe)|*.exe|Script Files (*.bat, *.cmd, *.vbs, *.vbe)|*.bat;*.cmd;*.vbs;*.vbe|All Files (*.*)|*.*||"},
    {204, "Sound Files (*.wav)|*.wav|All Files (*.*)|*.*||"},
    {205, "All Files (*.*)|*.*||"},
    {210, "Select Backup Target Directory"},
    {211, "Select Directory for Log Files"},
    {212, "Select Working Directory"},
    {213, "Select Default Job Directory"},
    {220, "Scanning source directories..."},
    {221, "Scanning target directories..."},
    {222, "Checking for outdated files..."},
    {223, "Backup files from source to target..."},
    {224, "Cleaning up target directory..."},
    {225, "Setting access time of the target folders..."},
    {226, "Writing log file..."},
    {227, "Waiting for another run on this target to finish..."},
    {235, "Backup process interrupted"},
    {238, "Backup finished!"},
    {239, "Cleanup finished!"},
    {240, "Backup and cleanup finished!"},
    {241, "Backup"},
    {242, "Cleanup"},
    {243, "Backup and cleanup"},
    {280, "Do you really want to delete the selected log files?"},
    {300, "Pause"},
    {301, "Continue"},
    {302, "OK"},
    {303, "Cancel"},
    {350, "Standby"},
    {351, "Hibernate"},
    {352, "Off"},
    {360, "Shutting down Computer in %d seconds"},
    {400, "Safe operation. All files are saved into subdirectories containing the name of the respective source drive."},
    {401, "Possibly unsafe operation if doing a cleanup run. Use a separate subdirectory on the target drive to retain safety!"},
    {499, "*** Job Summary ***"},
    {500, "Job name:"},
    {501, "Job started:"},
    {502, "Job finished:"},
    {503, "Elapsed time:"},
    {504, "Result code:"},
    {505, "*** Backup Summary ***"},
    {506, "Total files in backup set:"},
    {507, "Total bytes in backup set:"},
    {508, "Files to copy:"},
    {509, "Bytes to copy:"},
    {510, "Copied files:"},
    {511, "Copied bytes:"},
    {512, "Speed:"},
    {513, "Backup errors:"},
    {514, "Source access errors:"},
    {520, "*** Cleanup Summary ***"},
    {521, "Files to delete:"},
    {522, "Bytes to delete:"},
    {523, "Deleted files:"},
    {524, "Deleted bytes:"},
    {525, "Cleanup errors:"},
    {537, "*** Source Access Errors ***"},
    {538, "Source directory:"},
    {539, "Access result:"},
    {540, "*** Backup Errors ***"},
    {541, "*** Backup Actions ***"},
    {542, "Source:"},
    {543, "Target:"},
    {544, "Target state:"},
    {545, "Backup result:"},
    {560, "*** Cleanup Errors ***"},
    {561, "*** Cleanup Actions ***"},
    {562, "Source state:"},
    {563, "Cleanup result:"},
    {600, "No actions performed"},
    {601, "No errors occurred"},
    {602, "Unknown"},
    {620, "No Error"},
    {621, "Warnings issued"},
    {622, "Fatal error"},
    {626, "Commandline error"},
    {632, "Out of memory"},
    {633, "Aborted by user"},
    {636, "Can't create list file for archive operation"},
    {638, "Zip archives can't be encrypted with a password that holds other than ASCII characters"},
    {640, "Unknown error"},
    {800, "-Files-"},
    {801, "Drive_"},
    {900, "Error"},
    {901, "Question"},
    {902, "Warning"},
    {903, "Information"},
    {920, "No name was assigned to this filter.\nPlease give this filter a unique name."},
    {921, "None of the filtering options is enabled.\nThis filter will not have any effect.\nPlease select at least one filter option."},
    {922, "The earliest file date lies behind the latest file date.\nNo file can match this condition.\nPlease select appropriate file dates."},
    {923, "The minimum file age is greater than the maximum file age.\nNo file can match this condition.\nPlease select appropriate values for the file age."},
    {924, "The minimum file size is greater than the maximum file size.\nNo file can match this condition.\nPlease select appropriate values for the file size."},
    {931, "No name was assigned to this action.\nPlease give this action a unique name."},
    {932, "No action type was selected.\nThis action will simply do nothing.\nPlease select one of the given action types."},
    {933, "You have selected command execution as action type\nbut you didn't enter a command.\nPlease enter a command to execute."},
    {934, "You have selected playing a sound as action type\nbut you didn't specify a sound file.\nPlease select a sound file to play."},
    {936, "You have selected certain exit codes as condition\nbut did not specify the required codes.\nPlease enter at least one valid exit code."},
    {937, "You have selected sending a mail as action type\nbut did not specify a mail account.\nPlease create or select an account for sending mails."},
    {938, "You have selected sending a mail as action type\nbut did not specify a receiver.\nPlease enter a valid mail address as receiver."},
    {939, "You have selected sending a mail as action type\nbut did not add any content.\nPlease enter at least a meaningful subject."},
    {940, "No name was assigned to this mail account.\nPlease give this mail account a unique name."},
    {941, "No sender address was specified.\nPlease enter a valid email address as sender.\nThis is usually your normal mail address on this server."},
    {942, "No mail server was specified.\nPlease enter the address of the mail server you want to use."},
    {943, "No server port for the mail server was specified.\nPlease enter the correct port number for the mail server.\nThis is usually 25 for normal connections and 465 for secure connections."},
    {944, "You have selected server authentication but did not enter the login and password.\nPlease enter the correct login and password for your account on this server."},
    {1000, "Failed to send the mail to %s via \"%s\".\nDescription: %s"},
    {1001, "Failed to send the mail to %s via \"%s\".\nDescription: %s\nResponse: %s"},
    {1002, "Mail successfully sent!"},
    {1014, "The password for compressing files is too long.\n Please choose a password with at most 99 characters."},
    {1015, "There is no target directory specified for this job.\nPlease choose a suitable target directory. "},
    {1016, "The specified target drive is unreachable.\nPlease attach the specified drive or establish\nthe specified network connection and try again."},
    {1017, "The specified target directory could not be created.\nMake sure the drive is attached and write enabled,\nrequired network connections are established\nand access rights are granted."},
    {1018, "The specified target is write protected."},
    {1019, "In your backup settings, you disabled the drive prefix for the the target directory.\nThis will only work if you select all backup sources from a single drive.\nPlease check your backup settings."},
    {1020, "Cannot retrieve the version of this application!"},
    {1021, "Cannot retrieve info for the most current version! Please check your internet connection!"},
    {1031, "Job file has no errors!"},
    {1033, "You already have the latest version installed!"},
    {1034, "There is a new version of Vaultmoor available. You can download the new setup file directly or visit the homepage and download it from there."},
    {1035, "There is a new version of Vaultmoor available. Please visit the homepage and download it from there."},
    {1039, "File state unknown"},
    {1040, "File does not exist"},
    {1041, "File is outdated"},
    {1042, "File is different"},
    {1043, "File is up to date"},
    {1044, "Source file does not exist"},
    {1045, "Source file exists"},
    {1046, "Source file not in backup set"},
    {1049, "No error"},
    {1050, "There were errors"},
    {1051, "Target not specified"},
    {1052, "Target drive not found"},
    {1053, "Can't create target"},
    {1054, "Target write protected"},
    {1055, "Target directory may be ambiguous"},
    {1056, "Archive password too long"},
    {1057, "Target overlaps the source"},
    {1058, "Target directory not allowed"},
    {1059, "Backup aborted"},
    {1060, "Unknown command line option."},
    {1061, "Job file not specified."},
    {1062, "Multiple job files specified.\nUse quotation marks for job file\nnames that contain spaces."},
    {1063, "Unable to load job file\n%s"},
    {1064, "Unable to save job file\n%s"},
    {1065, "Please save the job file first!"},
    {1066, "Link creation to backup job failed!"},
    {1067, "Can't create file association. System message was:\n"},
    {1068, "Can't remove file association. System message was:\n"},
    {1069, "Can't save settings. Make sure the drive is write enabled\nand you have sufficient rights for write access."},
    {1070, "Can't save the log file. System message was:\n"},
    {1071, "Can't open the log file.\nPlease check your system settings for opening log files (*.log)"},
    {1072, "Can't find  the specified log file.\nIt might have been renamed, moved or deleted."},
    {1073, "Can't save temporary logfile for mailing. System message was:\n"},
    {1074, "Can't zip temporary logfile for mailing."},
    {1075, "Unable to load the requested job file\n%s\nShould it be removed from the recent file list?"},
    {1076, "The job settings have changed.\nWould you like to save the job file?"},
    {1077, "Invalid path in job"},
    {1100, "You are about to cancel a running backup process\nDo you really want to abort this backup?"},
    {1500, "Opens Vaultmoor with the backup job \"%s\""},
    {1501, "Opens Vaultmoor and runs the backup job \"%s\""},
    {1502, "\nAfter backup, the system is powered down."},
    {1600, "None"},
    {1601, "STARTTLS"},
    {1602, "SSL / TLS"},
    {1608, "*** Notes ***"},
    {1609, "Note:"},
    {1610, "The backup target %s overlaps the source directory %s.\nA backup there could overwrite or delete your original files.\nPlease choose a target directory outside the directories you back up."},
    {1611, "The directory %s cannot be a backup target: it is the root of the file system, your home directory or a directory of the system.\nA cleanup there would delete files that are no backup copies.\nPlease choose a directory of its own for your backups."},
    {1612, "This job has no directories to back up.\nPlease select the directories to back up in the job settings."},
    {1613, "The directory %s of this job is not a full path.\nPlease select it again in the job settings."},
    {1614, "A path of this job contains a NUL character, which paths cannot hold:\n%s\nPlease correct it in the job settings."},
    {1615, "The backup target %s lies inside the source directory %s and is left out of the backup."},
    {1616, "The log directory %s lies inside the source directory %s and is left out of the backup."},
    {1617, "Cleanup left %s alone: its source %s could not be read."},
    {1618, "Cleanup left %s alone: its source %s is missing."},
    {1619, "Cleanup left %s alone: the drive of its source %s is not mounted."},
    {1700, "Test mail from Vaultmoor"},
    {1701, "This mail was sent to verify your email account settings for the backup program Vaultmoor."},
    {2000, "www.vaultmoor.org"},
    {3002, "Select all files of type \"%s\""},
    {3003, "Deselect all files of type \"%s\""},
    {3020, "Cleanup Confirmation"},
    {3021, "Cleanup Confirmation - cleanup will continue in %02d:%02d:%02d"},
    {3022, "Cleanup Confirmation - cleanup will be skipped in %02d:%02d:%02d"},
    {3023, "Cleanup Confirmation - backup run will be cancelled in %02d:%02d:%02d"},
    {3024, "The following files will be deleted from the backup target. Uncheck the files you want to keep, then continue the cleanup."},
    {3025, "Continue Cleanup"},
    {3026, "Skip Cleanup"},
    {3030, "Backup Confirmation"},
    {3031, "Backup Confirmation - backup will continue in %02d:%02d:%02d"},
    {3032, "Backup Confirmation - backup will be skipped in %02d:%02d:%02d"},
    {3033, "Backup Confirmation - backup run will be cancelled in %02d:%02d:%02d"},
    {3034, "The following files will be copied to the backup target. Uncheck the files you do not want to copy, then continue the backup."},
    {3035, "Continue Backup"},
    {3036, "Skip Backup"},
    {4000, "Unexpected SMTP Login response\nLast Response: %1"},
    {4001, "Unexpected EHLO response\nLast Response: %1"},
    {4002, "Unexpected HELO response\nLast Response: %1"},
    {4003, "Unexpected QUIT response\nLast Response: %1"},
    {4004, "Unexpected MAIL FROM response\nLast Response: %1"},
    {4005, "Unexpected DATA response\nLast Response: %1"},
    {4006, "Unexpected End of Message response\nLast Response: %1"},
    {4007, "File too large to mail"},
    {4008, "Cannot mail 0 byte length file"},
    {4009, "Unexpected RCPT TO response\nLast Response: %1"},
    {4010, "Unexpected AUTH LOGIN response\nLast Response: %1"},
    {4011, "Unexpected AUTH LOGIN username request\nLast Response: %1"},
    {4012, "Unexpected AUTH LOGIN username response\nLast Response: %1"},
    {4013, "Unexpected AUTH LOGIN password request\nLast Response: %1"},
    {4014, "Unexpected AUTH LOGIN password response\nLast Response: %1"},
    {4015, "Unexpected AUTH PLAIN response\nLast Response: %1"},
    {4016, "Unexpected STARTTLS response\nLast Response: %1"},
    {4017, "Unexpected CRAM-MD5 response\nLast Response: %1"},
    {4018, "Unexpected CRAM-MD5 digest response\nLast Response: %1"},
    {4019, "Failed to perform NTLM authentication"},
    {4020, "Unexpected AUTH NTLM response\nLast Response: %1"},
    {4021, "Failed to base64 decode data"},
    {4022, "Failed to base64 encode data"},
    {4023, "Failed to create SSL socket\nDetails: %1"},
    {4027, "Failed to connect via SSL\nDetails:%1"},
    {4028, "Failed to send data via SSL\nDetails:%1"},
    {4029, "Failed to receive data via SSL\nDetails:%1"},
    {4030, "A graceful disconnect had occurred\nLast Response: %1"},
    {4031, "Failed to QP encode data"},
    {4032, "Failed to Q encode data"},
    {4100, "Arabic (Windows)"},
    {4101, "Baltic (Windows)"},
    {4102, "Central European (ISO)"},
    {4103, "Central European (Windows)"},
    {4104, "Chinese Simplified (GB2312)"},
    {4105, "Chinese Simplified (HZ)"},
    {4106, "Chinese Traditional (Big5)"},
    {4107, "Cyrilic (KOI8-R)"},
    {4108, "Cyrillic (Windows)"},
    {4109, "Greek (Windows)"},
    {4110, "Hebrew (Windows)"},
    {4111, "Japanese (JIS)"},
    {4112, "Korean"},
    {4113, "Korean (EUC)"},
    {4114, "Latin 9 (ISO)"},
    {4115, "Thai (Windows)"},
    {4116, "Turkish (Windows)"},
    {4117, "Unicode (UTF-7)"},
    {4118, "Unicode (UTF-8)"},
    {4119, "Vietnamese (Windows)"},
    {4120, "Western European (ISO)"},
    {4121, "Western European (Windows)"},
    {5000, "ZipCrypto"},
    {5001, "AES-256"},
    {5100, "0 - No compression"},
    {5101, "1 - Very fast compression "},
    {5102, "3 - Fast compression "},
    {5103, "5 - Normal compression "},
    {5104, "7 - High compression"},
    {5105, "9 - Ultra compression"},
    {6000, "Vaultmoor"},
    {6001, "Vaultmoor - %s"},
    {6010, "&File"},
    {6011, "&New Job\tCtrl+N"},
    {6012, "&Open Job...\tCtrl+O"},
    {6013, "&Save Job\tCtrl+S"},
    {6014, "Save Job &As..."},
    {6015, "Save As &Default"},
    {6016, "E&xit"},
    {6020, "&Extras"},
    {6021, "Create Desktop &Link..."},
    {6022, "&Check Job Consistency"},
    {6023, "&Options..."},
    {6030, "&Window"},
    {6031, "Save Window &Position Now"},
    {6032, "Save Window Position on E&xit"},
    {6040, "&?"},
    {6041, "&Manual\tF1"},
    {6042, "Visit &Homepage"},
    {6043, "Check for &Updates"},
    {6044, "&About Vaultmoor..."},
    {6050, "Job Settings"},
    {6051, "Log View"},
    {6060, "Description:"},
    {6061, "Invalid include directories:"},
    {6062, "Invalid exclude directories:"},
    {6063, "Remove the invalid references from the job?"},
    {6064, "Vaultmoor - Job Consistency Check"},
    {6070, "About Vaultmoor"},
    {6071, "Vaultmoor %s"},
    {6072, "A backup program that mirrors your directories into a backup target.\nCopyright (C) 2026 the Vaultmoor developers"},
    {6080, "Vaultmoor - Settings not found"},
    {6081, "Vaultmoor was not able to find its settings file.\nA new settings file will be created."},
    {6082, "Create settings file in user directory (fixed install)"},
    {6083, "Create settings file in program directory (portable use)"},
    {6090, "Open Job"},
    {6091, "Save Job As"},
    {6092, "Yes"},
    {6093, "No"},
    {6200, "Backup Job"},
    {6201, "Backup Progress"},
    {6202, "Current Action:"},
    {6203, "Directory:"},
    {6204, "Progress:"},
    {6205, "Total Files:"},
    {6206, "Files to Copy:"},
    {6207, "Copied Files:"},
    {6208, "Speed:"},
    {6209, "Files to Delete:"},
    {6210, "Deleted Files:"},
    {6211, "Elapsed Time:"},
    {6212, "Remaining Time:"},
    {6213, "Power State after Backup"},
    {6214, "On"},
    {6215, "View Log"},
    {6300, "Confirm Action"},
    {6301, "Selection"},
    {6302, "Select All"},
    {6303, "Check Selected"},
    {6304, "Uncheck Selected"},
    {6305, "Invert Selection"},
    {6306, "Files:"},
    {6307, "Checked:"},
    {6308, "Cancel All"},
    {6309, "Stop Countdown"},
    {6310, "Select this directory"},
    {6311, "Deselect this directory"},
    {6400, "Vaultmoor was instructed to shutdown the computer after backup has finished."},
    {6401, "Press Cancel to stop the shutdown sequence."},
    {6402, " (%d)"},
    {6500, "Job Description"},
    {6501, "Select Directories for Backup"},
    {6502, "Expand Selected"},
    {6503, "Collapse All"},
    {6504, "Refresh"},
    {6505, "&Backup Now!"},
    {6506, "Backup && &Cleanup"},
};
// clang-format on

constexpr bool SortedAndUnique() {
    // adjacent_find with a >= b stops at the first neighbouring pair that is not strictly rising,
    // so finding none proves the table both sorted and free of duplicate numbers; e.g. entries 106
    // then 106, or 107 then 105, would be found and fail the check.
    return std::adjacent_find(std::begin(kTexts), std::end(kTexts),
                              [](const TextEntry& a, const TextEntry& b) {
                                  return a.id >= b.id;
                              }) == std::end(kTexts);
}
// Checked at compile time, so an entry inserted out of order or with a reused number stops the
// build instead of silently making the lower_bound search in BuiltInText miss entries.
static_assert(SortedAndUnique(), "text numbers must be sorted and unique");

// A function-local static is built on its first call, so LoadText can be used even before any
// override is set, including from other static initializers; it starts empty, leaving every text
// built-in.
std::map<int, std::string>& Overrides() {
    static std::map<int, std::string> overrides;
    return overrides;
}

// Binary search by number; e.g. id 108 lands on entry 110, whose number differs, and yields a
// default view. That view has a null data pointer, which lets SetTextOverrides and LoadText tell a
// missing number apart from an entry that exists.
std::string_view BuiltInText(int id) {
    const auto* it = std::lower_bound(std::begin(kTexts), std::end(kTexts), id,
                                      [](const TextEntry& e, int key) { return e.id < key; });
    if (it == std::end(kTexts) || it->id != id)
        return {};
    return it->text;
}

// The length modifiers that may sit between the width and the conversion letter; they go into the
// signature, so "%ld" and "%d" count as different placeholders.
bool IsLengthModifier(char c) {
    return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't';
}

}  // namespace

// The whole built-in table in ascending number order, without any overrides applied; it refers to
// static storage and so stays valid for the program's lifetime.
std::span<const TextEntry> BuiltInTexts() {
    return kTexts;
}

// An override wins over the built-in text; e.g. an override for 302 replaces "OK". A number found
// in neither store gives an empty view. A view into an override is left dangling once
// SetTextOverrides replaces the map, so callers that keep a text should copy it.
std::string_view LoadText(int id) {
    const auto& overrides = Overrides();
    if (auto it = overrides.find(id); it != overrides.end())
        return it->second;
    const std::string_view text = BuiltInText(id);
    // Callers never receive the null-data view that BuiltInText uses to mark a missing number;
    // they always get a view with a non-null pointer.
    return text.data() != nullptr ? text : std::string_view("");
}

// Replaces all earlier overrides rather than merging with them; passing an empty map restores
// every built-in text. The map is taken by value so it can be filtered in place.
void SetTextOverrides(std::map<int, std::string> overrides) {
    // Drops every entry that could not stand in for its built-in text, so each kept translation
    // has the same conversions, in the same order, as the text it replaces. E.g. for 360, "in %s
    // seconds" gives "s;" against the built-in "d;" and is dropped; for 1000, a text with two %s
    // gives "s;s;" against "s;s;s;" and is dropped too.
    std::erase_if(overrides, [](const auto& entry) {
        const std::string_view builtIn = BuiltInText(entry.first);
        // A default view from BuiltInText marks a number absent from the table; e.g. an override
        // keyed 108 is dropped because no built-in entry has that number.
        return builtIn.data() == nullptr ||
               PlaceholderSignature(builtIn) != PlaceholderSignature(entry.second);
    });
    // Installed only after filtering, and moved rather than copied, so no rejected entry is ever
    // visible to LoadText.
    Overrides() = std::move(overrides);
}

// Reduces a printf format to its conversions in order, one token per placeholder followed by ';',
// dropping flags, width and precision but keeping '*' and length modifiers. E.g. "%s and %d" gives
// "s;d;", "%02d:%02d:%02d" gives "d;d;d;", "%-10.3ls" gives "ls;", "%*d" gives "*d;", and a text
// with no '%' at all gives "".
std::string PlaceholderSignature(std::string_view format) {
    std::string signature;
    size_t i = 0;
    // i always points just past what has been consumed, and every inner loop tests i against the
    // size first, so a format ending inside a placeholder stops cleanly; e.g. "%-5" skips '-' and
    // '5', reaches the end and gives "!;".
    while (i < format.size()) {
        // Only what follows a '%' is examined; all other text leaves no trace, so reworded text
        // with the same placeholders keeps the same signature.
        if (format[i++] != '%')
            continue;
        // "%%" is a literal percent sign, not a conversion, and is skipped whole; e.g. "100%%
        // done" gives "".
        if (i < format.size() && format[i] == '%') {
            ++i;
            continue;
        }
        // One token per conversion; of the characters before the conversion letter, only '*' and
        // length modifiers are kept in it.
        std::string token;
        // Flags, field width and precision; '*' takes an argument of its own.
        while (i < format.size() &&
               std::string_view("-+ #0123456789.*'").find(format[i]) != std::string_view::npos) {
            // E.g. "%.*s" gives "*s;" while "%.5s" gives "s;".
            if (format[i] == '*')
                token += '*';
            ++i;
        }
        // Several modifiers may follow each other, e.g. "%lld" gives "lld;" and "%hhu" gives
        // "hhu;".
        while (i < format.size() && IsLengthModifier(format[i]))
            token += format[i++];
        // A '%' at the very end is recorded too, so that it never matches a
        // real conversion.
        token += i < format.size() ? format[i++] : '!';
        // E.g. "Done 100%" gives "!;". Any other character after the flags is taken as the
        // conversion letter as it stands, so "%y" gives "y;".
        signature += token;
        signature += ';';
    }
    // Two formats match only when their placeholder lists are equal, not merely their counts: "%s
    // %d" gives "s;d;" and "%d %s" gives "d;s;", so they differ.
    return signature;
}

}  // namespace vm
