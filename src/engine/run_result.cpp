/*
 * Maps run result codes to string-table numbers through one fixed table searched linearly: each
 * code has a short text and an end-of-run message, either of which may be empty. A code not in the
 * table yields an empty TextId for both.
 */
#include "engine/run_result.h"

#include "base/string_table.h"

namespace vm {

namespace {

struct ResultTexts {
    int code;
    TextId textId;
    TextId messageId;  // TextId{} for none
};

// kResultTargetChanged equals kResultTargetDriveNotFound, so it shares code 3's entries; codes 0,
// 1 and 100 carry no message, e.g. 100 gives kRunResultBackupAborted and TextId{}.
constexpr ResultTexts kResultTexts[] = {
    {kResultNoError, TextId::kRunResultNoError, TextId{}},
    {kResultErrors, TextId::kRunResultErrors, TextId{}},
    {kResultTargetNotSpecified, TextId::kRunResultTargetNotSpecified,
     TextId::kTargetNotSpecifiedMessage},
    {kResultTargetDriveNotFound, TextId::kRunResultTargetDriveNotFound,
     TextId::kTargetDriveNotFoundMessage},
    {kResultCantCreateTarget, TextId::kRunResultCantCreateTarget, TextId::kCantCreateTargetMessage},
    {kResultTargetWriteProtected, TextId::kRunResultTargetWriteProtected,
     TextId::kTargetWriteProtectedMessage},
    {kResultTargetAmbiguous, TextId::kRunResultTargetAmbiguous, TextId::kTargetAmbiguousMessage},
    {kResultPasswordTooLong, TextId::kRunResultPasswordTooLong,
     TextId::kTargetPasswordTooLongMessage},
    {kResultTargetOverlapsSource, TextId::kRunResultTargetOverlapsSource,
     TextId::kTargetOverlapsSource},
    {kResultTargetNotAllowed, TextId::kRunResultTargetNotAllowed, TextId::kTargetNotAllowed},
    {kResultInvalidPath, TextId::kInvalidPathInJob, TextId::kNoIncludes},
    {kResultAborted, TextId::kRunResultBackupAborted, TextId{}},
};

// The first entry with the code wins; an unknown code such as 11 returns nullptr.
const ResultTexts* FindResult(int code) {
    for (const ResultTexts& r : kResultTexts) {
        if (r.code == code)
            return &r;
    }
    return nullptr;
}

}  // namespace

TextId RunResultTextId(int code) {
    const ResultTexts* r = FindResult(code);
    return r ? r->textId : TextId{};
}

std::string RunResultText(int code) {
    // The TextId is looked up first, so an unknown code passes an empty TextId to LoadText.
    return std::string(LoadText(RunResultTextId(code)));
}

TextId RunResultMessageId(int code) {
    const ResultTexts* r = FindResult(code);
    return r ? r->messageId : TextId{};
}

}  // namespace vm
