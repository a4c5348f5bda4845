#pragma once

#include <QDialog>
#include <memory>

#include "job/file_filter.h"

namespace vm {

// The "Edit Filter" dialog: edits a copy of one filter (name, file-name
// patterns, dates, ages, sizes, attributes). The caller reads the copy back
// after OK; the GUID is never changed here, and names are not checked for
// uniqueness (the caller decides what an existing name means).
class CEditFilterDlg : public QDialog {
    Q_OBJECT
public:
    explicit CEditFilterDlg(const CFileFilter& filter, QWidget* parent = nullptr);
    ~CEditFilterDlg() override;

    // The filter as read at OK (before that, as given).
    const CFileFilter& Filter() const;

    // Reads the controls and closes only when the filter can work.
    void accept() override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
