#include "ui/widgets/folder_browser.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "platform/directory_identity.h"

namespace vm {
namespace {

FolderBrowseHook& Hook() {
    static FolderBrowseHook hook;
    return hook;
}

QString WithTrailingSeparator(QString path) {
    path = QDir::toNativeSeparators(path);
    if (!path.endsWith(QDir::separator()))
        path += QDir::separator();
    return path;
}

bool IsWithin(const QString& directory, const QString& root) {
    return IsDirectoryAtOrBelow(directory.toStdString(), root.toStdString());
}

// The directory dialog, kept below its root when it has one. The desktop's
// own dialog cannot be held inside a root, so a rooted browse uses Qt's
// dialog: it opens at the root, offers only the root in its side bar,
// returns there when the user steps outside, and does not accept a
// directory outside it (typed or otherwise).
class FolderDialog : public QFileDialog {
public:
    explicit FolderDialog(const FolderBrowseRequest& request)
        : QFileDialog(request.parent, request.title), root_(request.root) {
        setObjectName(QStringLiteral("folderBrowser"));
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly, true);
        QString start = request.start.isEmpty() ? root_ : request.start;
        if (!root_.isEmpty()) {
            setOption(QFileDialog::DontUseNativeDialog, true);
            setSidebarUrls({QUrl::fromLocalFile(root_)});
            if (start.isEmpty() || !IsWithin(start, root_))
                start = root_;
            connect(this, &QFileDialog::directoryEntered, this, [this](const QString& directory) {
                if (!IsWithin(directory, root_))
                    setDirectory(root_);
            });
        }
        if (!start.isEmpty())
            setDirectory(start);
    }

    void accept() override {
        if (!root_.isEmpty()) {
            const QStringList chosen = selectedFiles();
            const bool within = !chosen.isEmpty() &&
                                std::all_of(chosen.begin(), chosen.end(), [this](const QString& d) {
                                    return IsWithin(d, root_);
                                });
            if (!within) {
                // Back to the root, with nothing chosen: the dialog's list
                // keeps a typed choice selected even when it lies outside.
                setDirectory(root_);
                if (auto* view = findChild<QAbstractItemView*>(QStringLiteral("listView")))
                    view->selectionModel()->clearSelection();
                if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->clear();
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    QString root_;
};

}  // namespace

std::optional<QString> BrowseForFolder(const FolderBrowseRequest& request) {
    std::optional<QString> chosen;
    if (Hook()) {
        chosen = Hook()(request);
    } else {
        FolderDialog dialog(request);
        // What was accepted: the dialog's selection may change again while
        // it closes.
        QStringList accepted;
        QObject::connect(&dialog, &QFileDialog::filesSelected,
                         [&accepted](const QStringList& files) { accepted = files; });
        if (dialog.exec() == QDialog::Accepted && !accepted.isEmpty())
            chosen = accepted.front();
    }
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return WithTrailingSeparator(*chosen);
}

void SetFolderBrowseHook(FolderBrowseHook hook) {
    Hook() = std::move(hook);
}

}  // namespace vm
