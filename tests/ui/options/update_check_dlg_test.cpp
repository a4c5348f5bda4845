/*
 * Tests the update-check dialog against a local HTTP test server that serves a version.ini body
 * built by Info. SetUp starts the server, and each test points a dialog at its host. A test then
 * either calls Check and reads labels and buttons directly, or runs exec while a ModalClicker
 * presses a button once the dialog is the modal window. ShowCounter counts Show events, which
 * proves that an automatic check stays hidden unless the server names a newer version. Snapshot
 * writes an image only when VM_UI_SNAPSHOTS names a directory.
 */
#include "ui/options/update_check_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <string>

#include "presentation/program/program_version.h"
#include "support/http_test_server.h"
#include "ui/find_widget.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

// Counts how often a widget was shown.
class ShowCounter : public QObject {
public:
    // Counting starts at construction, so the counter must exist before the widget is first shown,
    // as it does before exec in the tests.
    explicit ShowCounter(QWidget& widget) { widget.installEventFilter(this); }
    int Count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            ++count_;
        // Every event is passed on to the base filter, so counting never swallows a Show.
        return QObject::eventFilter(watched, event);
    }

private:
    int count_ = 0;
};

// Clicks a button of the update dialog once it is the modal window.
class ModalClicker {
public:
    // The timer fires only while an event loop runs, so the clicker must be built before exec
    // starts the dialog's loop. The captured `button` pointer must outlive the clicker; the tests
    // pass string literals.
    explicit ModalClicker(const char* button) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, button] {
            // The cast gives null while no modal window is up or while another type is modal, and
            // then polling simply continues.
            auto* dialog = qobject_cast<CUpdateCheckDlg*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            ++seen_;
            // Stopping on the first hit keeps Seen at 0 or 1, which the tests compare with the
            // expected number of shows.
            timer_.stop();
            test::Press(dialog, button);
        });
        timer_.start();
    }
    int Seen() const { return seen_; }

private:
    QTimer timer_;
    int seen_ = 0;
};

// Builds the served file with CRLF line ends. An omitted download leaves an empty value, for
// example Info("2.9") gives "[Vaultmoor64]\r\nVersion=2.9\r\nDownload=\r\n".
std::string Info(const std::string& version, const std::string& download = {}) {
    return "[Vaultmoor64]\r\nVersion=" + version + "\r\nDownload=" + download + "\r\n";
}

class UpdateCheckDlgTest : public ::testing::Test {
protected:
    // Start reports a problem as text, so any nonempty result ends the test before a dialog is
    // built.
    void SetUp() override { ASSERT_EQ(server_.Start(), ""); }

    QString Label(CUpdateCheckDlg& dialog, const char* name) {
        return test::Find<QLabel>(dialog, name)->text();
    }
    // isHidden is used rather than isVisible because these checks run before the dialog is shown,
    // when isVisible would be false for every child.
    bool Shown(CUpdateCheckDlg& dialog, const char* button) {
        return !test::Find<QPushButton>(dialog, button)->isHidden();
    }

    test::HttpTestServer server_;
};

TEST_F(UpdateCheckDlgTest, NewerVersionWithDownloadOffersBothButtons) {
    server_.Serve("version.ini", Info("65535.0.0.0", "vaultmoor_65535.0.0.0_amd64.deb"));
    // Passing false makes this a check the user asked for, so Check is called explicitly. The
    // version 65535.0.0.0 is meant to compare as newer than the program's own version.
    CUpdateCheckDlg dialog(false, server_.Host());
    dialog.Check();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Check for Updates"));
    EXPECT_EQ(Label(dialog, "ownVersionLabel"),
              QString::fromStdString(VersionText(ProgramVersion())));
    EXPECT_EQ(Label(dialog, "serverVersionLabel"), QStringLiteral("65535.0.0.0"));
    EXPECT_EQ(Label(dialog, "statusLabel"), UiText(TextId::kUpdateAvailableDownload));
    EXPECT_TRUE(Shown(dialog, "homepageButton"));
    EXPECT_TRUE(Shown(dialog, "downloadButton"));
    EXPECT_TRUE(Shown(dialog, "closeButton"));

    ModalClicker clicker("downloadButton");
    // exec must not fetch the file again: the dialog reuses the answer from Check, as the request
    // count below confirms.
    EXPECT_EQ(dialog.exec(), CUpdateCheckDlg::kDownload);
    EXPECT_EQ(clicker.Seen(), 1);
    EXPECT_EQ(dialog.DownloadFile(), "vaultmoor_65535.0.0.0_amd64.deb");
    // The check ran once.
    EXPECT_EQ(server_.Requests().find("GET /version.ini"),
              server_.Requests().rfind("GET /version.ini"));
}

TEST_F(UpdateCheckDlgTest, AutomaticCheckShowsOnlyANewerVersion) {
    struct Case {
        std::string info;
        int result;
        int shows;
    } cases[] = {
        // The same version and no usable answer close unseen.
        {Info(VersionText(ProgramVersion())), 0, 0},
        {Info("2.9"), 0, 0},
        // A newer one without download stays open; Close ends it.
        {Info("65535.0.0.0"), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        server_.Serve("version.ini", c.info);
        // A fresh dialog, counter and clicker are built for each case. When the dialog closes
        // without ever showing, the clicker never finds it, so its Seen stays 0 like the show
        // count.
        CUpdateCheckDlg dialog(true, server_.Host());
        ShowCounter shows(dialog);
        ModalClicker clicker("closeButton");
        // exec returns 0 when the automatic check closes the dialog unseen, and 1 after Close has
        // been pressed.
        EXPECT_EQ(dialog.exec(), c.result);
        EXPECT_EQ(shows.Count(), c.shows);
        EXPECT_EQ(clicker.Seen(), c.shows);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(UpdateCheckDlgTest, ServerDownSaysSoAtOnce) {
    const std::string host = server_.Host();
    // The host string stays valid, but nothing listens on it anymore, so the request fails instead
    // of getting an answer.
    server_.Stop();
    CUpdateCheckDlg dialog(false, host);
    const auto start = std::chrono::steady_clock::now();
    dialog.Check();
    // The five-second bound makes sure a refused connection is reported promptly rather than after
    // a long timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(Label(dialog, "statusLabel"), UiText(TextId::kUpdateNoInformation));
    EXPECT_EQ(Label(dialog, "serverVersionLabel"), QString());
    EXPECT_FALSE(Shown(dialog, "homepageButton"));
    EXPECT_FALSE(Shown(dialog, "downloadButton"));
    // Any busy cursor set during Check must also be restored on the failure path.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    ModalClicker clicker("closeButton");
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_EQ(clicker.Seen(), 1);
}

TEST_F(UpdateCheckDlgTest, Snapshot) {
    const char* dir = std::getenv("VM_UI_SNAPSHOTS");
    if (dir == nullptr)
        GTEST_SKIP() << "VM_UI_SNAPSHOTS not set";
    server_.Serve("version.ini", Info("65535.0.0.0", "setup.deb"));
    CUpdateCheckDlg dialog(false, server_.Host());
    // Check runs before show so that the saved image holds the filled-in labels and buttons.
    dialog.Check();
    dialog.show();
    dialog.grab().save(QString::fromUtf8(dir) + QStringLiteral("/gui-update-check.png"));
}

}  // namespace
}  // namespace vm
