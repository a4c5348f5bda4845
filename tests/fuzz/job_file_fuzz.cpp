// Loads arbitrary bytes as a job file, uses what was read the way a run
// does, then saves the job and loads the saved file again: the job read
// back must equal the job that was saved.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "job/backup_job.h"
#include "job/filter_selection.h"
#include "platform/shell_words.h"
#include "support/temp_dir.h"

namespace {

// Runs the lookups a backup run makes on a loaded job, so that whatever the
// file held meets the code that acts on it.
void UseJob(const vm::CBackupJob& job) {
    (void)job.directories.CommonRoot();
    vm::CFilterSelection selection(job.filters, job.dirFilters, job.defaultIncludeFilters,
                                   job.defaultExcludeFilters);
    vm::CDateTime time;
    time.SetDate(2024, 3, 7);
    for (const std::string& dir : job.directories.Includes()) {
        (void)job.directories.IsSelected(dir);
        (void)job.directories.IsExcluded(dir);
        const vm::FilterLists top = selection.ForTopDirectory(dir);
        (void)selection.IsSelected(top, "Report 1.txt", time, 1024, vm::kFileAttributeHidden);
        for (const auto& entry : job.dirFilters) {
            const vm::FilterLists sub = selection.ForSubDirectory(entry.first, top);
            (void)selection.IsSelected(sub, entry.first, time, 0, 0);
        }
    }
    for (const vm::CActionCondition& condition : job.postBackupConditions) {
        for (const int result : {0, 1, 7, 100})
            (void)condition.Test(result);
        (void)condition.Text();
    }
    for (const auto& entry : job.actions)
        (void)vm::SplitShellWords(entry.second.parameter);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vm::TempDir dir("vm_job_fuzz_");
    const std::string in =
        dir.Write("in.vmj", std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string out = dir.PathOf("out.vmj");

    vm::CBackupJob job;
    if (!job.Load(in))
        __builtin_trap();
    UseJob(job);
    if (!job.Save(out, false))
        __builtin_trap();

    vm::CBackupJob reloaded;
    if (!reloaded.Load(out) || !(reloaded == job))
        __builtin_trap();
    return 0;
}
