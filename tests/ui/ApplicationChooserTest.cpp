#include "core/preferences/ApplicationBundle.h"
#include "ui/rules/ApplicationChooserDialog.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace quillbox::test {
namespace {

// Windows open now are offered as the installed application of their class
// where there is one, else by their class; the filter hides what does not match.
TEST(ApplicationChooserTest, OpenWindowsMapToInstalledApplicationsOrTheirClass)
{
    InstalledApplications::Application zed {QStringLiteral("/apps/zed.desktop"), {}};
    zed.bundle.bundleIdentifier = QStringLiteral("ZedEd");
    zed.bundle.bundleName = QStringLiteral("Zed Editor");
    InstalledApplications::Application viewer {QStringLiteral("/apps/viewer.desktop"), {}};
    viewer.bundle.bundleIdentifier = QStringLiteral("viewer");
    viewer.bundle.bundleName = QStringLiteral("Viewer");
    // Found by its window's application id, which its class does not say.
    InstalledApplications::Application pad {QStringLiteral("/apps/org.xfce.mousepad.desktop"), {}};
    pad.bundle.bundleIdentifier = pad.bundle.desktopEntryId = QStringLiteral("org.xfce.mousepad");
    pad.bundle.bundleName = QStringLiteral("Mousepad");
    ApplicationInfo padWindow {QStringLiteral("Mousepad"), QStringLiteral("Mousepad"), {}, 7};
    padWindow.desktopEntryId = QStringLiteral("org.xfce.mousepad");
    const QList<ApplicationInfo> open {{QStringLiteral("zeded"), QStringLiteral("Zed Editor"), {}, 5},
        {QStringLiteral("XTerm"), QStringLiteral("XTerm"), {}, 6}, padWindow};

    ApplicationChooserDialog chooser(open, {pad, viewer, zed});
    QListWidget *list = chooser.list();
    for (int i = 0; i < list->count(); ++i) {
        const QString text = list->item(i)->text();
        list->item(i)->setSelected(text == QStringLiteral("Zed Editor") || text == QStringLiteral("XTerm") ||
            text == QStringLiteral("Viewer") || text == QStringLiteral("Mousepad"));
    }
    // The editor is listed twice (open and installed) but chosen once.
    EXPECT_EQ(chooser.chosenPaths(),
        QStringList({QStringLiteral("/apps/zed.desktop"), ApplicationBundle::windowClassPath(QStringLiteral("XTerm")),
            QStringLiteral("/apps/org.xfce.mousepad.desktop"), QStringLiteral("/apps/viewer.desktop")}));
}

} // namespace
} // namespace quillbox::test
