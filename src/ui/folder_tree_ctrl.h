#pragma once

#include <QTreeWidget>
#include <memory>

#include "job/directory_list.h"

namespace vm {

// The tree of drives (mounted file systems) and their directories with check
// boxes: ticking and unticking turns into the minimal include and exclude
// lists. Children load when a node opens first.
class CFolderTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CFolderTreeCtrl(QWidget* parent = nullptr);
    ~CFolderTreeCtrl() override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
