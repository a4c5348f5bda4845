/*
 * Shows and edits the job's filter lists: the two default lists and, for one directory at a time,
 * that directory's own include and exclude lists and its choice between parent, job default and
 * own lists. Impl holds the widgets and a reference to the edited job. Add, Remove and
 * EditSelected change the job at once and then update the boxes, which is why StoreJob has nothing
 * to do. The folder tree drives the directory part through SelectDirectory, and a pick in the
 * directory combo goes the other way through RevealRequested. Keys in any list box reach
 * eventFilter, which finds the box's controls with ListOf.
 */
#include "ui/job_settings/settings_filters_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "job/backup_job.h"
#include "presentation/filters/filter_list_rules.h"
#include "ui/filters/edit_filter_dlg.h"
#include "ui/filters/select_filters_dlg.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

// Auto-default is off so that a focused button does not become the default button that Enter would
// press.
QPushButton* MakeButton(TextId text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(UiText(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// Replaces the box's whole content, so the selection is lost on every refill.
void FillList(QListWidget* box, const std::vector<std::string>& names) {
    box->clear();
    for (const std::string& name : names)
        box->addItem(QString::fromStdString(name));
}

// Inserts a path into the sorted directory list unless it is there.
void InsertSorted(QComboBox* combo, const QString& path) {
    // Assumes the combo is already sorted by QString's ordering, which compares code units
    // case-sensitively. With items "a/" and "c/", path "b/" stops at index 1 and goes between
    // them. An existing "c/" returns without adding a duplicate.
    int index = 0;
    while (index < combo->count()) {
        const QString item = combo->itemText(index);
        if (item == path)
            return;
        if (path < item)
            break;
        ++index;
    }
    combo->insertItem(index, path);
}

}  // namespace

// One of the four filter lists: its list box, buttons and where its GUIDs live.
struct FilterListControls {
    QListWidget* box = nullptr;
    QPushButton* add = nullptr;
    QPushButton* remove = nullptr;
    bool directory = false;  // a list of the current directory's record
    // True for the include list of its pair and false for the exclude list; Guids uses it to pick
    // the matching array.
    bool include = false;
};

// Holds the page's widgets and state. q is the page and job the edited job, both held by
// reference, so Impl must not outlive either.
class CSettingsFiltersPage::Impl {
public:
    Impl(CSettingsFiltersPage& page, CBackupJob& editedJob) : q(page), job(editedJob) {}

    void Build();
    QGroupBox* BuildListPair(QWidget* parent, FilterListControls& include,
                             FilterListControls& exclude, const char* prefix, bool directory);
    // The GUIDs a list shows; nullptr for a directory list without own lists.
    CSortedStringArray* Guids(const FilterListControls& list);
    bool DirectoryListsEditable() const;
    void ChoiceChanged(int index);
    void Add(FilterListControls& list);
    void Remove(FilterListControls& list);
    void EditSelected(FilterListControls& list);
    FilterListControls* ListOf(QObject* box);

    CSettingsFiltersPage& q;
    CBackupJob& job;
    QString current;        // the current directory, empty at first
    bool updating = false;  // the choice list is being set, not chosen
    FilterListControls defaultInclude;
    FilterListControls defaultExclude;
    FilterListControls dirInclude;
    FilterListControls dirExclude;
    QComboBox* directories = nullptr;
    QComboBox* choice = nullptr;
};

// Creates an include column and an exclude column in parent and names the widgets from prefix:
// "default" gives "defaultIncludeList" and "defaultExcludeRemoveButton". parent must be a
// QGroupBox, because the layout is set on it through qobject_cast. The QVBoxLayout it gets is
// where Build later inserts the directory combos.
QGroupBox* CSettingsFiltersPage::Impl::BuildListPair(QWidget* parent, FilterListControls& include,
                                                     FilterListControls& exclude,
                                                     const char* prefix, bool directory) {
    auto* grid = new QGridLayout();
    int column = 0;
    for (FilterListControls* list : {&include, &exclude}) {
        const bool isInclude = list == &include;
        const QString base = QString::fromLatin1(prefix) +
                             (isInclude ? QStringLiteral("Include") : QStringLiteral("Exclude"));
        auto* label =
            new QLabel(UiText(isInclude ? TextId::kIncludeLabel : TextId::kExcludeLabel), parent);
        label->setObjectName(base + QStringLiteral("Label"));
        list->box = new QListWidget(parent);
        list->box->setObjectName(base + QStringLiteral("List"));
        list->box->setSelectionMode(QAbstractItemView::SingleSelection);
        // Key presses on the box go to the page's eventFilter, which gives Insert, Delete and
        // Enter the same actions as the buttons.
        list->box->installEventFilter(&q);
        label->setBuddy(list->box);
        list->add = MakeButton(TextId::kFilterAdd, "", parent);
        list->add->setObjectName(base + QStringLiteral("AddButton"));
        list->remove = MakeButton(TextId::kFilterRemove, "", parent);
        list->remove->setObjectName(base + QStringLiteral("RemoveButton"));
        list->directory = directory;
        list->include = isInclude;
        auto* buttons = new QHBoxLayout();
        buttons->addWidget(list->add);
        buttons->addWidget(list->remove);
        grid->addWidget(label, 0, column);
        grid->addWidget(list->box, 1, column);
        grid->addLayout(buttons, 2, column);
        grid->setColumnStretch(column, 1);
        ++column;

        // The lambdas keep a pointer to controls that are members of Impl. Impl lives on the heap
        // behind impl_, so the pointer stays valid as long as the page.
        QObject::connect(list->add, &QPushButton::clicked, &q, [this, list] { Add(*list); });
        QObject::connect(list->remove, &QPushButton::clicked, &q, [this, list] { Remove(*list); });
        QObject::connect(list->box, &QListWidget::itemDoubleClicked, &q,
                         [this, list] { EditSelected(*list); });
    }
    auto* group = qobject_cast<QGroupBox*>(parent);
    group->setLayout(new QVBoxLayout());
    static_cast<QVBoxLayout*>(group->layout())->addLayout(grid, 1);
    return group;
}

void CSettingsFiltersPage::Impl::Build() {
    auto* defaultGroup = new QGroupBox(UiText(TextId::kDefaultFilterGroup), &q);
    defaultGroup->setObjectName(QStringLiteral("defaultFilterGroup"));
    BuildListPair(defaultGroup, defaultInclude, defaultExclude, "default", false);

    auto* directoryGroup = new QGroupBox(UiText(TextId::kDirectoryFilterGroup), &q);
    directoryGroup->setObjectName(QStringLiteral("directoryFilterGroup"));
    directories = new QComboBox(directoryGroup);
    directories->setObjectName(QStringLiteral("directoryCombo"));
    directories->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    directories->setMinimumContentsLength(20);
    choice = new QComboBox(directoryGroup);
    choice->setObjectName(QStringLiteral("filterSelectCombo"));
    // The item order sets the choice indices that ChoiceChanged and SelectDirectory compare with
    // DIRFILTER::kSameAsParent and kOwnLists, so it must stay in step with those values.
    for (TextId text :
         {TextId::kFilterSameAsParent, TextId::kFilterJobDefault, TextId::kFilterOwnLists})
        choice->addItem(UiText(text));
    BuildListPair(directoryGroup, dirInclude, dirExclude, "directory", true);
    // BuildListPair gave the group a QVBoxLayout holding the grid, so the two combos can go above
    // it at positions 0 and 1.
    auto* directoryLayout = static_cast<QVBoxLayout*>(directoryGroup->layout());
    directoryLayout->insertWidget(0, directories);
    directoryLayout->insertWidget(1, choice);

    auto* layout = new QVBoxLayout(&q);
    layout->addWidget(defaultGroup, 1);
    layout->addWidget(directoryGroup, 1);

    // updating is set while SelectDirectory sets the index itself, so only a choice made by the
    // user is stored here.
    QObject::connect(choice, &QComboBox::currentIndexChanged, &q, [this](int index) {
        if (!updating)
            ChoiceChanged(index);
    });
    // activated comes only from the user, so the clearing and refilling in RefreshDirectories and
    // SelectDirectory never asks the tree to reveal anything.
    QObject::connect(directories, &QComboBox::activated, &q, [this](int index) {
        if (index >= 0)
            emit q.RevealRequested(directories->itemText(index));
    });
    // With no directory yet, the choice stays disabled. ChoiceChanged(0) then stores nothing,
    // empties the directory lists and disables their buttons.
    choice->setEnabled(false);
    ChoiceChanged(0);
}

// Default lists always map to the job's default arrays. A directory list maps to its record's
// arrays only when a directory is current and its record says own lists.
CSortedStringArray* CSettingsFiltersPage::Impl::Guids(const FilterListControls& list) {
    if (!list.directory)
        return list.include ? &job.defaultIncludeFilters : &job.defaultExcludeFilters;
    if (current.isEmpty())
        return nullptr;
    DIRFILTER* record = job.dirFilters.Find(current.toStdString());
    if (record == nullptr || record->FilterSelect != DIRFILTER::kOwnLists)
        return nullptr;
    return list.include ? &record->IncludeFilters : &record->ExcludeFilters;
}

bool CSettingsFiltersPage::Impl::DirectoryListsEditable() const {
    // Goes by what the combo shows rather than by the stored record. Add and Remove also need
    // Guids to find an own-lists record before they act.
    return !current.isEmpty() && choice->currentIndex() == DIRFILTER::kOwnLists;
}

// Hands the new choice for the current directory to StoreDirectoryChoice. It then clears the
// directory boxes unless own lists are chosen, and enables their add and remove buttons only in
// that case. For index 1 on current "a/", the choice is passed on, both boxes are emptied and the
// four buttons are disabled.
void CSettingsFiltersPage::Impl::ChoiceChanged(int index) {
    if (!current.isEmpty())
        FilterListRules::StoreDirectoryChoice(job.dirFilters, current.toStdString(), index);
    const bool own = !current.isEmpty() && index == DIRFILTER::kOwnLists;
    if (!own) {
        dirInclude.box->clear();
        dirExclude.box->clear();
    }
    for (FilterListControls* list : {&dirInclude, &dirExclude}) {
        list->add->setEnabled(own);
        list->remove->setEnabled(own);
    }
}

// Edits through a dialog given the job's filter set and the list's GUIDs. On accept, both the
// whole filter set and this list are replaced, and all four boxes are refilled because the changed
// set can affect entries shown in any list.
void CSettingsFiltersPage::Impl::Add(FilterListControls& list) {
    if (list.directory && !DirectoryListsEditable())
        return;
    CSortedStringArray* guids = Guids(list);
    if (guids == nullptr)
        return;
    CSelectFiltersDlg dlg(job.filters, *guids, &q);
    if (dlg.exec() != QDialog::Accepted)
        return;
    job.filters = dlg.Filters();
    // The target is looked up again after the filter set is replaced, and the list is left alone
    // if it no longer resolves.
    if (CSortedStringArray* target = Guids(list))
        *target = dlg.List();
    q.RefreshLists();
}

void CSettingsFiltersPage::Impl::Remove(FilterListControls& list) {
    if (list.directory && !DirectoryListsEditable())
        return;
    CSortedStringArray* guids = Guids(list);
    QListWidgetItem* item = list.box->currentItem();
    if (guids == nullptr || item == nullptr)
        return;
    // The entry is found by its shown name. Only this one row is taken out of its box, so the
    // other boxes are not refilled.
    FilterListRules::RemoveByName(*guids, job.filters, item->text().toStdString());
    delete list.box->takeItem(list.box->row(item));
}

void CSettingsFiltersPage::Impl::EditSelected(FilterListControls& list) {
    // Works on any of the four lists, even a directory list that is not editable, because it
    // changes a filter's definition, not which lists hold it.
    const QListWidgetItem* item = list.box->currentItem();
    if (item == nullptr)
        return;
    const CFileFilter* filter = job.filters.GetByName(item->text().toStdString());
    if (filter == nullptr)
        return;
    CEditFilterDlg dlg(*filter, &q);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The accepted filter goes back into the job's set through AddOrReplace, and then all four
    // boxes are refilled.
    job.filters.AddOrReplace(dlg.Filter());
    q.RefreshLists();
}

// Maps a watched object back to its controls. It returns nullptr for anything that is not one of
// the four list boxes, and eventFilter then passes the event on.
FilterListControls* CSettingsFiltersPage::Impl::ListOf(QObject* box) {
    for (FilterListControls* list : {&defaultInclude, &defaultExclude, &dirInclude, &dirExclude}) {
        if (list->box == box)
            return list;
    }
    return nullptr;
}

// --- CSettingsFiltersPage ----------------------------------------------------

CSettingsFiltersPage::CSettingsFiltersPage(CBackupJob& job, QWidget* parent)
    : QWidget(parent), impl_(std::make_unique<Impl>(*this, job)) {
    setObjectName(QStringLiteral("filtersPage"));
    impl_->Build();
}

CSettingsFiltersPage::~CSettingsFiltersPage() {
    // The list boxes report to the page's filter while they go.
    for (FilterListControls* list :
         {&impl_->defaultInclude, &impl_->defaultExclude, &impl_->dirInclude, &impl_->dirExclude})
        list->box->removeEventFilter(this);
}

// The argument is ignored; the page always shows the job it was built with.
void CSettingsFiltersPage::ShowJob(const CBackupJob& /*job*/) {
    RefreshDirectories();
}

void CSettingsFiltersPage::StoreJob(CBackupJob& /*job*/) {
    // Every change went into the job when it was made.
}

// Refills the filter lists first and then rebuilds the directory combo from the records that
// PruneDirectoryRecords keeps. Last, it puts the current directory back and reselects it, which
// also resets the choice and the directory lists.
void CSettingsFiltersPage::RefreshDirectories() {
    Impl& d = *impl_;
    RefreshLists();
    d.directories->clear();
    const std::vector<std::string> recorded =
        FilterListRules::PruneDirectoryRecords(d.job.dirFilters, d.job.directories);
    for (const std::string& dir : recorded)
        d.directories->addItem(QString::fromStdString(dir));
    if (!d.current.isEmpty()) {
        // The current directory may have no record and so be missing from the rebuilt list;
        // inserting it keeps it shown.
        InsertSorted(d.directories, d.current);
        SelectDirectory(d.current);
    }
}

void CSettingsFiltersPage::RefreshLists() {
    Impl& d = *impl_;
    FillList(d.defaultInclude.box,
             FilterListRules::FilterNames(d.job.defaultIncludeFilters, d.job.filters, true));
    FillList(d.defaultExclude.box,
             FilterListRules::FilterNames(d.job.defaultExcludeFilters, d.job.filters, true));
    // With no current directory, or no record for it, the directory boxes keep what they show.
    if (d.current.isEmpty())
        return;
    if (DIRFILTER* record = d.job.dirFilters.Find(d.current.toStdString())) {
        FillList(d.dirInclude.box,
                 FilterListRules::FilterNames(record->IncludeFilters, d.job.filters, false));
        FillList(d.dirExclude.box,
                 FilterListRules::FilterNames(record->ExcludeFilters, d.job.filters, false));
    }
}

void CSettingsFiltersPage::SelectDirectory(const QString& path) {
    Impl& d = *impl_;
    if (path.isEmpty())
        return;
    // previous is kept so that its combo entry can be removed below once the current directory
    // moves on.
    const QString previous = d.current;
    d.current = path;
    const std::string dir = path.toStdString();
    // The choice can be changed only for a directory that is selected in the tree or lies above a
    // selected one.
    d.choice->setEnabled(d.job.directories.IsSelectedOrAncestor(dir));
    DIRFILTER* record = d.job.dirFilters.Find(dir);
    int index = DIRFILTER::kSameAsParent;
    if (record != nullptr) {
        // A stored value outside the three choices is brought into range: 5 shows as 2 (own lists)
        // and -1 as 0 (same as parent).
        index = std::clamp(static_cast<int>(record->FilterSelect), 0, 2);
        FillList(d.dirInclude.box,
                 FilterListRules::FilterNames(record->IncludeFilters, d.job.filters, false));
        FillList(d.dirExclude.box,
                 FilterListRules::FilterNames(record->ExcludeFilters, d.job.filters, false));
    } else {
        d.dirInclude.box->clear();
        d.dirExclude.box->clear();
    }
    // updating keeps this index change from reaching ChoiceChanged through the signal.
    // ChoiceChanged is called once, explicitly, at the end, so it also runs when the index did not
    // change.
    d.updating = true;
    d.choice->setCurrentIndex(index);
    // A previous directory without a record was in the combo only because it was current, so its
    // entry goes. Moving from "a/" with no record to "b/" replaces "a/" with "b/" in the list.
    if (!previous.isEmpty() && previous != path &&
        d.job.dirFilters.Find(previous.toStdString()) == nullptr) {
        const int old = d.directories->findText(previous);
        if (old >= 0)
            d.directories->removeItem(old);
    }
    InsertSorted(d.directories, path);
    d.directories->setCurrentIndex(d.directories->findText(path));
    d.updating = false;
    d.ChoiceChanged(index);
}

bool CSettingsFiltersPage::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the four list boxes are taken. Returning true consumes the key, so the
    // box itself never sees Insert, Delete or Enter. Every other event goes to QWidget's handler.
    if (event->type() == QEvent::KeyPress) {
        if (FilterListControls* list = impl_->ListOf(watched)) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
                case Qt::Key_Insert:
                    impl_->Add(*list);
                    return true;
                case Qt::Key_Delete:
                    impl_->Remove(*list);
                    return true;
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    impl_->EditSelected(*list);
                    return true;
                default:
                    break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vm

#include "moc_settings_filters_page.cpp"
