#include "engine/run_result.h"

#include "base/string_table.h"

namespace vm {

namespace {

struct ResultTexts {
    int code;
    int textId;
    int messageId;
};

constexpr ResultTexts kResultTexts[] = {
    {kResultNoError, 1049, 0},
    {kResultErrors, 1050, 0},
    {kResultTargetNotSpecified, 1051, 1015},
    {kResultTargetDriveNotFound, 1052, 1016},
    {kResultCantCreateTarget, 1053, 1017},
    {kResultTargetWriteProtected, 1054, 1018},
    {kResultTargetAmbiguous, 1055, 1019},
    {kResultPasswordTooLong, 1056, 1014},
    {kResultTargetOverlapsSource, 1057, 1610},
    {kResultTargetNotAllowed, 1058, 1611},
    {kResultInvalidPath, 1077, 1612},
    {kResultAborted, 1059, 0},
};

const ResultTexts* FindResult(int code) {
    for (const ResultTexts& r : kResultTexts) {
        if (r.code == code)
            return &r;
    }
    return nullptr;
}

}  // namespace

int RunResultTextId(int code) {
    const ResultTexts* r = FindResult(code);
    return r ? r->textId : 0;
}

std::string RunResultText(int code) {
    const int id = RunResultTextId(code);
    return id ? std::string(LoadText(id)) : std::string();
}

int RunResultMessageId(int code) {
    const ResultTexts* r = FindResult(code);
    return r ? r->messageId : 0;
}

}  // namespace vm
