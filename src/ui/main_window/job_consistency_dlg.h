#pragma once

#include <QDialog>

#include "base/sorted_string_array.h"
#include "job/job_consistency_check.h"

class QListWidget;

namespace vm {

// "Vaultmoor - Job Consistency Check": lists the include and exclude
// directories of the job that lead nowhere. "Fix Errors" closes it with
// kFixErrors, "Ignore" rejects it.
class CJobConsistencyDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFixErrors = 1002;

    CJobConsistencyDlg(const CSortedStringArray& invalidIncludes,
                       const CSortedStringArray& invalidExcludes, QWidget* parent = nullptr);

    // The directories as shown, top to bottom.
    QStringList IncludeItems() const;
    QStringList ExcludeItems() const;

private:
    QListWidget* includes_;
    QListWidget* excludes_;
};

// The main window's side of the consistency check: the dialog above and
// "Job file has no errors!" in a message box.
class CJobConsistencyPrompt : public IJobConsistencyPrompt {
public:
    explicit CJobConsistencyPrompt(QWidget* parent) : parent_(parent) {}

    void ShowNoErrors() override;
    bool AskToFix(const JobConsistencyErrors& errors) override;

private:
    QWidget* parent_;
};

}  // namespace vm
