#include "ui/job_settings/settings_sheet.h"

#include <QTabBar>
#include <vector>

#include "job/backup_job.h"
#include "ui/job_settings/settings_actions_page.h"
#include "ui/job_settings/settings_cleanup_page.h"
#include "ui/job_settings/settings_confirmations_page.h"
#include "ui/job_settings/settings_filters_page.h"
#include "ui/job_settings/settings_logging_page.h"
#include "ui/job_settings/settings_target_page.h"
#include "ui/job_settings/settings_zip_page.h"
#include "ui/widgets/ui_text.h"

namespace vm {

class CSettingsSheet::Impl {
public:
    explicit Impl(CBackupJob& editedJob) : job(editedJob) {}

    CBackupJob& job;
    // The pages in tab order; the tab index is the index here.
    std::vector<ISettingsPage*> pages;
    // The page whose controls may differ from the job.
    int shownIndex = -1;
    CSettingsZipPage* zipPage = nullptr;
    CSettingsFiltersPage* filtersPage = nullptr;
};

namespace {

// Tab titles.

}  // namespace

CSettingsSheet::CSettingsSheet(CBackupJob& job, const CSettings& settings, QWidget* parent)
    : QTabWidget(parent), impl_(std::make_unique<Impl>(job)) {
    setObjectName(QStringLiteral("settingsSheet"));
    // Leaving a tab stores its page before the new page shows, so a page
    // that reads the job (the logging page's backup-drive browser) sees
    // what was just chosen on the other. The store is connected to the tab
    // bar ahead of the sheet's own page switch, which setTabBar connects.
    auto* bar = new QTabBar(this);
    bar->setObjectName(QStringLiteral("settingsSheetTabs"));
    connect(bar, &QTabBar::currentChanged, this, [this](int index) {
        Impl& d = *impl_;
        if (d.shownIndex >= 0 && d.shownIndex < static_cast<int>(d.pages.size()))
            d.pages[static_cast<size_t>(d.shownIndex)]->StoreJob(d.job);
        d.shownIndex = index;
    });
    setTabBar(bar);
    // Every tab title stays visible: the sheet is as wide as its tabs.
    bar->setUsesScrollButtons(false);

    // The tabs in their order.
    AddPage(new CSettingsTargetPage(this), TextId::kTargetTab);
    impl_->filtersPage = AddPage(new CSettingsFiltersPage(job, this), TextId::kFiltersTab);
    connect(impl_->filtersPage, &CSettingsFiltersPage::RevealRequested, this,
            &CSettingsSheet::RevealRequested);
    impl_->zipPage = AddPage(new CSettingsZipPage(this), TextId::kCompressionTab);
    AddPage(new CSettingsCleanupPage(this), TextId::kCleanupTab);
    AddPage(new CSettingsConfirmationsPage(this), TextId::kConfirmationsTab);
    AddPage(new CSettingsActionsPage(this), TextId::kActionsTab);
    AddPage(new CSettingsLoggingPage(settings, this), TextId::kLoggingTab);
    ShowJob();
}

CSettingsSheet::~CSettingsSheet() = default;

template <typename Page>
Page* CSettingsSheet::AddPage(Page* page, TextId titleText) {
    impl_->pages.push_back(page);
    addTab(page, UiText(titleText));
    return page;
}

void CSettingsSheet::ShowJob() {
    for (ISettingsPage* page : impl_->pages)
        page->ShowJob(impl_->job);
}

void CSettingsSheet::StoreJob() {
    for (ISettingsPage* page : impl_->pages)
        page->StoreJob(impl_->job);
}

bool CSettingsSheet::RebuildArchives() const {
    return impl_->zipPage != nullptr && impl_->zipPage->RebuildArchives();
}

void CSettingsSheet::ClearRebuildArchives() {
    if (impl_->zipPage != nullptr)
        impl_->zipPage->ClearRebuildArchives();
}

void CSettingsSheet::SelectDirectory(const QString& path) {
    impl_->filtersPage->SelectDirectory(path);
}

}  // namespace vm

#include "moc_settings_sheet.cpp"
