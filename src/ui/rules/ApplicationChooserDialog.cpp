/*
 * Offers the open and the installed applications in one filtered list and answers with the paths
 * of those chosen. Each application row carries its path as item data, while headings carry none,
 * and both the filter and the reading of the choice tell rows apart by that. An open application
 * is first matched to an installed one, so that both of its rows carry the same path. The caller
 * reads chosenPaths() once the dialog is accepted.
 */
#include "ui/rules/ApplicationChooserDialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillbox {

namespace {

constexpr int kPathRole = Qt::UserRole;

QIcon iconOf(const ApplicationBundle &bundle)
{
    QIcon fallback = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    // A name with a slash is a file path, not a theme name, so it gets the generic icon; a plain
    // name such as "editor" is looked up in the theme.
    if (bundle.iconName.isEmpty() || bundle.iconName.contains(QLatin1Char('/')))
        return fallback;
    return QIcon::fromTheme(bundle.iconName, fallback);
}

QListWidgetItem *heading(const QString &text)
{
    auto *item = new QListWidgetItem(text);
    // Without flags the heading can be neither selected nor activated.
    item->setFlags(Qt::NoItemFlags);
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    return item;
}

} // namespace

// Tries the desktop entry id exactly, then the identifier regardless of case, and last makes a
// path from the window class. With id "org.example.Edit" not installed and identifier "Edit", an
// installed entry identified as "edit" still gives its path. The first match in the list wins.
QString ApplicationChooserDialog::pathForApplication(
    const ApplicationInfo &application, const QList<InstalledApplications::Application> &installed)
{
    // An empty id is skipped, since it would equal that of any entry without one.
    if (!application.desktopEntryId.isEmpty()) {
        for (const InstalledApplications::Application &entry : installed) {
            if (entry.bundle.desktopEntryId == application.desktopEntryId)
                return entry.path;
        }
    }
    for (const InstalledApplications::Application &entry : installed) {
        if (entry.bundle.bundleIdentifier.compare(application.bundleIdentifier, Qt::CaseInsensitive) == 0)
            return entry.path;
    }
    return ApplicationBundle::windowClassPath(application.bundleIdentifier);
}

ApplicationChooserDialog::ApplicationChooserDialog(
    const QList<ApplicationInfo> &open, const QList<InstalledApplications::Application> &installed, QWidget *parent)
    : QDialog(parent)
    , m_filter(new QLineEdit(this))
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("applicationChooser"));
    setWindowTitle(tr("Choose Applications"));
    m_filter->setPlaceholderText(tr("Filter"));
    m_filter->setClearButtonEnabled(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setIconSize(QSize(20, 20));

    if (!open.isEmpty()) {
        m_list->addItem(heading(tr("Open now")));
        for (const ApplicationInfo &application : open) {
            const QString path = pathForApplication(application, installed);
            const QString name =
                application.localizedName.isEmpty() ? application.bundleIdentifier : application.localizedName;
            // Constructing the item with the list as parent appends it, so the order of creation
            // is the order shown.
            auto *item = new QListWidgetItem(name, m_list);
            item->setData(kPathRole, path);
            item->setToolTip(tr("Windows of class %1").arg(application.bundleIdentifier));
            // A path that no installed entry has, as one made from the window class may be, gets
            // the generic icon.
            const auto found = std::find_if(installed.cbegin(), installed.cend(),
                [&](const InstalledApplications::Application &a) { return a.path == path; });
            item->setIcon(found != installed.cend() ? iconOf(found->bundle)
                                                    : QIcon::fromTheme(QStringLiteral("application-x-executable")));
        }
    }
    m_list->addItem(heading(tr("Installed applications")));
    for (const InstalledApplications::Application &application : installed) {
        auto *item = new QListWidgetItem(iconOf(application.bundle), application.bundle.bundleName, m_list);
        item->setData(kPathRole, application.path);
        item->setToolTip(QFileInfo(application.path).fileName());
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Choose"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_filter);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(420, 480);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The first click of the pair has already selected the row, so accepting is enough to choose
    // it.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(m_filter, &QLineEdit::textChanged, this, &ApplicationChooserDialog::filter);
}

ApplicationChooserDialog::~ApplicationChooserDialog() = default;

// Paths come in list order, not in the order of clicking. A selected row counts even while the
// filter hides it, and the result is empty when nothing is selected.
QStringList ApplicationChooserDialog::chosenPaths() const
{
    QStringList paths;
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem *item = m_list->item(i);
        const QString path = item->data(kPathRole).toString();
        // An application that is both open and installed has two rows with one path; selecting
        // both gives it once.
        if (item->isSelected() && !path.isEmpty() && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

// Matches the shown name anywhere and regardless of case, so "ed" keeps "Editor"; empty text shows
// every row again.
void ApplicationChooserDialog::filter(const QString &text)
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        // Headings stay visible even when all rows under them are hidden.
        if (item->data(kPathRole).isNull())
            continue;
        item->setHidden(!text.isEmpty() && !item->text().contains(text, Qt::CaseInsensitive));
    }
}

} // namespace quillbox
