/*
 * Expands $NAME$ placeholders in action texts from a PlaceholderValues record. Scan pairs up '$'
 * signs into tokens, Resolve matches each token by prefix against a fixed name table and builds
 * its value, and small helpers format the job name, the duration, the operation and the result
 * text. The restricted form treats every run placeholder as unresolved, so it stays in the text as
 * written. Time placeholders take a format after the name; every other name must match the whole
 * token.
 */
#include "actions/placeholders.h"

#include <array>
#include <optional>

#include "base/str_printf.h"
#include "base/string_table.h"
#include "platform/last_path_part.h"
#include "platform/path_style.h"
#include "platform/program_paths.h"
#include "platform/system_info.h"
#include "platform/volumes.h"

namespace vm {

namespace {

// Result code of an aborted run, outside the 0 to 7 range the table covers.
constexpr int kResultAborted = 100;
// The texts of the result codes 0 to 7.
constexpr std::array kTargetResultTexts = {
    TextId::kRunResultNoError,
    TextId::kRunResultErrors,
    TextId::kRunResultTargetNotSpecified,
    TextId::kRunResultTargetDriveNotFound,
    TextId::kRunResultCantCreateTarget,
    TextId::kRunResultTargetWriteProtected,
    TextId::kRunResultTargetAmbiguous,
    TextId::kRunResultPasswordTooLong,
};

// Used when a time token has nothing after its name, as in $BACKUP_STARTTIME$.
constexpr std::string_view kDefaultTimeFormat = "%Y-%m-%d, %H:%M:%S";

enum class Placeholder {
    kAppPath,
    kAppDrive,
    kJobName,
    kJobDescription,
    kHostName,
    kLogfilePath,
    kStartTime,
    kEndTime,
    kDuration,
    kActions,
    kResult,
    kTextResult,
};

struct PlaceholderName {
    std::string_view name;
    Placeholder placeholder;
    bool ofRun;  // needs a run; left alone by the restricted expansion
};

// Tried in this order; a token must begin with one of the names.
constexpr std::array<PlaceholderName, 12> kNames{{
    {"APP_PATH", Placeholder::kAppPath, false},
    {"APP_DRIVE", Placeholder::kAppDrive, false},
    {"JOB_NAME", Placeholder::kJobName, false},
    {"JOB_DESCRIPTION", Placeholder::kJobDescription, false},
    {"HOST_NAME", Placeholder::kHostName, false},
    {"LOGFILE_PATH", Placeholder::kLogfilePath, true},
    {"BACKUP_STARTTIME", Placeholder::kStartTime, true},
    {"BACKUP_ENDTIME", Placeholder::kEndTime, true},
    {"BACKUP_DURATION", Placeholder::kDuration, true},
    {"BACKUP_ACTIONS", Placeholder::kActions, true},
    {"BACKUP_RESULT", Placeholder::kResult, true},
    {"BACKUP_TEXTRESULT", Placeholder::kTextResult, true},
}};

// The job file's name without directory and extension.
std::string JobName(const std::string& jobPath) {
    // A job without a file takes the Untitled text as its name.
    if (jobPath.empty())
        return std::string(LoadText(TextId::kUntitled));
    std::string name(LastPathPart(jobPath));
    // Only the last dot and what follows it go, so "daily.full.job" gives "daily.full"; a name
    // without a dot is kept whole.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

std::int64_t SecondsBetween(const CDateTime& start, const CDateTime& end) {
    // Day numbers are widened to 64 bits before scaling, and the seconds-of-day difference may be
    // negative: a span that ends one day later but earlier in the day gives kSecondsPerDay minus
    // that gap.
    return (static_cast<std::int64_t>(end.DayNumber()) - start.DayNumber()) *
               CDateTime::kSecondsPerDay +
           (end.SecondsOfDay() - start.SecondsOfDay());
}

std::string Duration(const CDateTime& start, const CDateTime& end) {
    const std::int64_t seconds = SecondsBetween(start, end);
    // An end before the start (the clock was put back) shows as a negative
    // span rather than as nonsense in every field.
    const std::int64_t span = seconds < 0 ? -seconds : seconds;
    // Hours are not wrapped: 90 061 seconds shows as 25:01:01, and minus 75 seconds as -00:01:15.
    return StrPrintf("%s%02lld:%02lld:%02lld", seconds < 0 ? "-" : "",
                     static_cast<long long>(span / 3600), static_cast<long long>(span / 60 % 60),
                     static_cast<long long>(span % 60));
}

std::string Actions(int runOperation) {
    // Only the two low bits count; 0 (neither operation) gives an empty text.
    switch (runOperation & 3) {
        case 1:
            return std::string(LoadText(TextId::kOperationBackup));
        case 2:
            return std::string(LoadText(TextId::kOperationCleanup));
        case 3:
            return std::string(LoadText(TextId::kOperationBackupAndCleanup));
        default:
            return {};
    }
}

std::string ResultText(std::int32_t code) {
    // Codes 0 to 7 index the table and 100 gives the abort text; any other code still resolves, to
    // an empty string.
    if (code >= 0 && static_cast<size_t>(code) < kTargetResultTexts.size())
        return std::string(LoadText(kTargetResultTexts[static_cast<size_t>(code)]));
    if (code == kResultAborted)
        return std::string(LoadText(TextId::kRunResultBackupAborted));
    return {};
}

// The value of a token, or nothing when it does not resolve.
std::optional<std::string> Resolve(std::string_view token, const PlaceholderValues& values,
                                   bool restricted) {
    // Prefix matching lets a time token carry its format; for any other name, extra text after it
    // leaves the token unresolved, since the first matching entry decides.
    for (const PlaceholderName& entry : kNames) {
        if (!token.starts_with(entry.name))
            continue;
        // Unresolved under the restricted expansion, so Scan copies the run placeholder back
        // unchanged.
        if (restricted && entry.ofRun)
            return std::nullopt;
        const std::string_view argument = token.substr(entry.name.size());
        const bool isTime = entry.placeholder == Placeholder::kStartTime ||
                            entry.placeholder == Placeholder::kEndTime;
        if (isTime) {
            // Everything after the name is the format, so BACKUP_ENDTIME%H:%M passes "%H:%M" to
            // ToText.
            const CDateTime& time =
                entry.placeholder == Placeholder::kStartTime ? values.startTime : values.endTime;
            return time.ToText(argument.empty() ? kDefaultTimeFormat : argument);
        }
        if (!argument.empty())
            return std::nullopt;
        switch (entry.placeholder) {
            case Placeholder::kAppPath:
                return values.programDirectory;
            case Placeholder::kAppDrive:
                return values.programDrive;
            case Placeholder::kJobName:
                return JobName(values.jobPath);
            case Placeholder::kJobDescription:
                return values.jobDescription;
            case Placeholder::kHostName:
                return values.hostName;
            case Placeholder::kLogfilePath:
                return values.logFilePath;
            case Placeholder::kDuration:
                return Duration(values.startTime, values.endTime);
            case Placeholder::kActions:
                return Actions(values.runOperation);
            case Placeholder::kResult:
                return std::to_string(values.resultCode);
            case Placeholder::kTextResult:
                return ResultText(values.resultCode);
            // Time placeholders returned above; these cases only complete the switch.
            case Placeholder::kStartTime:
            case Placeholder::kEndTime:
                break;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::string Scan(std::string_view text, const PlaceholderValues& values, bool restricted) {
    // Text without any '$' is returned unchanged without building a new string.
    if (text.find('$') == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (true) {
        const size_t open = text.find('$', pos);
        if (open == std::string_view::npos)
            break;
        // Text before the '$' is copied as it is.
        out.append(text, pos, open - pos);
        const size_t close = text.find('$', open + 1);
        // A '$' without a partner: everything from it onwards is copied by the final append.
        if (close == std::string_view::npos) {
            pos = open;
            break;
        }
        const std::string_view token = text.substr(open + 1, close - open - 1);
        if (std::optional<std::string> value = Resolve(token, values, restricted)) {
            out += *value;
            pos = close + 1;
        } else {
            // The closing '$' of an unresolved token may open the next one.
            out.append(text, open, close - open);
            // In "cost $5 $JOB_NAME$", the token "5 " does not resolve, so "$5 " is copied and the
            // second '$' then opens the token JOB_NAME, which does.
            pos = close;
        }
    }
    out.append(text, pos);
    return out;
}

}  // namespace

std::string ProgramDrive(const std::string& programDirectory) {
    // Drive-letter platforms take the two-character "C:" prefix, or nothing when the path does not
    // begin with a letter and a colon.
    if constexpr (PathStyle::Native().driveLetters) {
        if (programDirectory.size() >= 2 && programDirectory[1] == ':')
            return programDirectory.substr(0, 2);
        return {};
    } else {
        std::string mountPoint = MountPointOf(programDirectory);
        if (!mountPoint.empty() && mountPoint.back() == '/')
            mountPoint.pop_back();
        return mountPoint;
    }
}

// Only the program-wide fields are filled, so the operation and the result code keep their zero
// defaults.
PlaceholderValues ProgramPlaceholderValues() {
    PlaceholderValues values;
    values.programDirectory = ProgramDirectory();
    values.programDrive = ProgramDrive(values.programDirectory);
    values.hostName = HostName();
    return values;
}

std::string Expand(std::string_view text, const PlaceholderValues& values) {
    return Scan(text, values, false);
}

// Shares Scan with Expand; the two differ only in whether run placeholders resolve.
std::string ExpandRestricted(std::string_view text, const PlaceholderValues& values) {
    return Scan(text, values, true);
}

}  // namespace vm
