#pragma once

#include <QWidget>

#include "job/action.h"

class QCheckBox;
class QLineEdit;

namespace vm {

// The "Execute Command" page of the action sheet: the command, its
// parameters and working directory, and how long the run waits for it.
class CActionCommandPage : public QWidget {
public:
    explicit CActionCommandPage(QWidget* parent = nullptr);

    void ShowAction(const CAction& action);
    void StoreAction(CAction& action) const;

private:
    QLineEdit* command_ = nullptr;
    QLineEdit* parameter_ = nullptr;
    QLineEdit* directory_ = nullptr;
    QCheckBox* wait_ = nullptr;
    QCheckBox* waitLimit_ = nullptr;
    QLineEdit* maxWait_ = nullptr;
};

}  // namespace vm
