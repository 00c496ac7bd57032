#pragma once

#include "core/preferences/ApplicationBundle.h"
#include "ui/lists/ListTableColumn.h"
#include "ui/lists/ListTableDelegate.h"

#include <QHash>

#include <functional>
#include <optional>

namespace quillbox {

/// What the application-rules table decides: applications are added through
/// a chooser (never typed), each shows its name and icon, the set pop-up's
/// choice is kept as "setName", and every change is stored at once.
class ApplicationRulesDelegate final : public ListTableDelegate
{
public:
    static const QString kAlreadyListed; ///< "Error: \"%1\" is already in the application list."
    static const QString
        kSeveralAlreadyListed; ///< "Error: Multiple applications you chose are already in the application list."

    /// The columns "appIcon", "appPath", "ignore", "paste", "set"; the set
    /// column offers \a setTitles ("Not Specified" first, or "Clipboards" alone).
    [[nodiscard]] static QList<ListTableColumn> columns(const QStringList &setTitles);

    /// Asks the user for applications; answers their "appPath"s, none when cancelled.
    std::function<QStringList()> chooseApplications;
    /// Stores the rules after each change.
    std::function<void(const QList<QCborValue> &rules)> store;
    QStringList setTitles;

    /// The name the rule's application is shown with.
    [[nodiscard]] QString applicationName(const QString &appPath);

    /// Rules are never typed in: the add button asks for applications.
    [[nodiscard]] bool addsEntries() const override { return true; }
    void addEntry(ListTableModel &table) override;
    void editedEntry(ListTableModel &table, const QCborValue &oldEntry, int row) override;
    void changed(ListTableModel &table) override;
    std::optional<QVariant> displayValue(const ListTableModel &table, int column, int row) override;
    QIcon icon(const ListTableModel &table, int column, int row) override;
    QString toolTip(const ListTableModel &table, int column, int row) override;

private:
    [[nodiscard]] const std::optional<ApplicationBundle> &bundleFor(const QString &appPath);
    QHash<QString, std::optional<ApplicationBundle>> m_bundles;
};

} // namespace quillbox
