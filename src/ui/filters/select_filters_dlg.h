#pragma once

#include <QDialog>
#include <memory>

#include "base/sorted_string_array.h"
#include "job/file_filter_map.h"

namespace vm {

// The "Select Filters" dialog: manages a copy of the job's filters (new,
// edit, delete) and ticks which of them belong to one filter list (a copy of
// its GUIDs). The caller takes both back only after OK; Cancel discards
// every change, new and deleted filters included.
class CSelectFiltersDlg : public QDialog {
    Q_OBJECT
public:
    CSelectFiltersDlg(const CFileFilterMap& filters, const CSortedStringArray& list,
                      QWidget* parent = nullptr);
    ~CSelectFiltersDlg() override;

    const CFileFilterMap& Filters() const;
    // The GUIDs of the ticked rows (rebuilt at OK).
    const CSortedStringArray& List() const;

    void accept() override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
