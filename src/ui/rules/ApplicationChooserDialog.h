#pragma once

#include "core/preferences/InstalledApplications.h"
#include "platform/ApplicationInfo.h"

#include <QDialog>

class QLineEdit;
class QListWidget;

namespace quillbox {

/// Lets the user choose applications for rules: the applications with a
/// window open now first, then the installed ones, filtered as they type.
/// A window whose class an installed application names is offered as that
/// application; any other by its window class.
class ApplicationChooserDialog final : public QDialog
{
    Q_OBJECT
public:
    ApplicationChooserDialog(const QList<ApplicationInfo> &open,
        const QList<InstalledApplications::Application> &installed, QWidget *parent = nullptr);
    ~ApplicationChooserDialog() override;

    /// The "appPath" of each chosen application, in list order.
    [[nodiscard]] QStringList chosenPaths() const;
    [[nodiscard]] QListWidget *list() const { return m_list; }

    /// The "appPath" an open \a application is listed under: the installed
    /// entry its window was found to belong to, else one whose identifier
    /// is its class (ignoring case), else its class.
    [[nodiscard]] static QString pathForApplication(
        const ApplicationInfo &application, const QList<InstalledApplications::Application> &installed);

private:
    void filter(const QString &text);

    QLineEdit *m_filter = nullptr;
    QListWidget *m_list = nullptr;
};

} // namespace quillbox
