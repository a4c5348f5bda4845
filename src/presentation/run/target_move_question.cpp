/*
 * Captures from an ended run whether to ask if its target moved and, on Yes, forgets the drive
 * remembered beside the settings file.
 */
#include "presentation/run/target_move_question.h"

#include "base/string_table.h"
#include "engine/run_result.h"
#include "engine/run_state.h"
#include "engine/target_drive_memory.h"

namespace vm {

namespace {}  // namespace

CTargetMoveQuestion::CTargetMoveQuestion(const RunState& run, const std::string& settingsPath)
    : due_(run.resultCode.load() == kResultTargetDriveNotFound && run.targetDriveMissing &&
           run.MayShowMessageBoxes()),
      message_(run.resultMessage),
      jobPath_(run.job.jobPath),
      memoryFile_(CTargetDriveMemory::FileBeside(settingsPath)) {}

std::string CTargetMoveQuestion::Text() const {
    return message_ + "\n\n" + std::string(LoadText(TextId::kForgetDriveQuestion));
}

bool CTargetMoveQuestion::Confirm() const {
    // When the question is not due this returns false without touching the drive memory.
    return due_ && CTargetDriveMemory(memoryFile_).Forget(jobPath_);
}

}  // namespace vm
