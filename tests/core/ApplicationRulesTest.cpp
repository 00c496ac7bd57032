/*
 * Checks how per-application rules, held as CBOR maps, survive changes to the clipboard sets and
 * turn into preference lists. The first test edits an array of rules in place, the second derives
 * the lists from a single rule, and the third lists applications from desktop entries written
 * under a temporary home. The tests share no state, just the two small helper functions.
 */
#include "core/preferences/ApplicationRules.h"

#include "TemporaryHome.h"
#include "core/preferences/ApplicationBundle.h"
#include "core/preferences/InstalledApplications.h"
#include "core/preferences/PreferenceValues.h"

#include <QCborArray>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using test::TemporaryHome;

// Index 5 lies beyond the three sets the test passes in, so an index that was not recalculated
// stays visible. An empty name leaves the key out altogether, which makes a rule without a set.
QCborMap ruleFor(const QString &setName)
{
    QCborMap rule {
        {QStringLiteral("appPath"), QStringLiteral("/apps/%1.desktop").arg(setName)}, {QStringLiteral("set"), 5}};
    if (!setName.isEmpty())
        rule.insert(QStringLiteral("setName"), setName);
    return rule;
}

TEST(ApplicationRulesTest, RulesFollowRenamedSetsAndLoseDeletedOnes)
{
    QCborArray rules {ruleFor(QStringLiteral("Work")), ruleFor(QStringLiteral("Old")), ruleFor(QStringLiteral("Old")),
        ruleFor(QStringLiteral("Home")), ruleFor({})};
    // The new order is Main, Home, Job and the index counts from one: Work becomes Job at 3, Home
    // moves to 2, and a rule that lost its set gets 0.
    const QStringList dropped =
        ApplicationRules::followSetChanges(rules, {{QStringLiteral("Work"), QStringLiteral("Job")}},
            {QStringLiteral("Old")}, {QStringLiteral("Main"), QStringLiteral("Home"), QStringLiteral("Job")});

    EXPECT_EQ(dropped, QStringList {QStringLiteral("Old")}); // once, however many rules named it
    const auto setOf = [&rules](int i) -> QString {
        const QCborMap rule = rules.at(i).toMap();
        return rule.value(QStringLiteral("setName")).toString() + QLatin1Char('@') +
            QString::number(rule.value(QStringLiteral("set")).toInteger());
    };
    EXPECT_EQ(setOf(0), QStringLiteral("Job@3"));
    EXPECT_EQ(setOf(1), QStringLiteral("@0"));
    // The text @0 would look the same for an empty name, so the key's absence needs its own check.
    EXPECT_FALSE(rules.at(1).toMap().contains(QStringLiteral("setName")));
    EXPECT_EQ(setOf(3), QStringLiteral("Home@2")); // the index follows the new order
    EXPECT_EQ(setOf(4), QStringLiteral("@5")); // a rule without a set is left alone
}

TEST(ApplicationRulesTest, AWindowClassRuleMatchesItsWindows)
{
    const QString path = ApplicationBundle::windowClassPath(QStringLiteral("XClipOwner"));
    EXPECT_EQ(ApplicationBundle::windowClassOf(path), QStringLiteral("XClipOwner"));
    EXPECT_TRUE(ApplicationBundle::windowClassOf(QStringLiteral("/usr/share/applications/a.desktop")).isEmpty());

    QCborMap ignore {{QStringLiteral("appPath"), path}, {QStringLiteral("ignore"), 2}, {QStringLiteral("paste"), 2},
        {QStringLiteral("set"), 1}, {QStringLiteral("setName"), QStringLiteral("Owned")}};
    PreferenceValues values;
    ApplicationRules::deriveLists(QCborArray {ignore}, &ApplicationBundle::read, values);
    // One rule feeds three settings, and each is keyed by the window class rather than by the
    // rule's path.
    EXPECT_EQ(values.ignoreArray, QStringList {QStringLiteral("XClipOwner")});
    EXPECT_TRUE(values.pasteUnformattedArray.contains(QStringLiteral("XClipOwner")));
    EXPECT_EQ(values.applicationSetDictionary.value(QStringLiteral("XClipOwner")), QStringLiteral("Owned"));
}

void write(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

TEST(ApplicationRulesTest, InstalledApplicationsComeFromTheirEntriesOnly)
{
    TemporaryHome home;
    const QString user = home.filePath(QStringLiteral("user"));
    const QString system = home.filePath(QStringLiteral("system"));
    // The editor's Exec line would create this file, so its absence at the end shows that listing
    // runs nothing.
    const QString marker = home.filePath(QStringLiteral("ran"));
    write(user + QStringLiteral("/editor.desktop"),
        "[Desktop Entry]\nType=Application\nName=Zed Editor\nIcon=accessories-text-editor\n"
        "StartupWMClass=ZedEd\nExec=touch " +
            marker.toUtf8() + "\n");
    // The same id later in the path is hidden by the user's own entry.
    write(system + QStringLiteral("/editor.desktop"), "[Desktop Entry]\nName=System Editor\n");
    write(system + QStringLiteral("/kde/viewer.desktop"), "[Desktop Entry]\nName=a viewer\nIcon=/nowhere/v.png\n");
    // This entry and the next three must be left out: for being marked NoDisplay, having no Name,
    // being over 300 KiB, and lacking the .desktop suffix.
    write(system + QStringLiteral("/hidden.desktop"), "[Desktop Entry]\nName=Hidden\nNoDisplay=true\n");
    write(system + QStringLiteral("/nameless.desktop"), "[Desktop Entry]\nExec=nothing\n");
    write(system + QStringLiteral("/huge.desktop"), "[Desktop Entry]\nName=Huge\n" + QByteArray(300 * 1024, '#'));
    write(system + QStringLiteral("/notes.txt"), "[Desktop Entry]\nName=Not an entry\n");

    const QList<InstalledApplications::Application> apps = InstalledApplications::list({user, system});
    QStringList names;
    for (const auto &app : apps)
        names.append(app.bundle.bundleName);
    // Plain byte order would put Z before a, so this order shows that sorting ignores case. The
    // viewer also shows that subdirectories are searched and that a missing icon file is no bar.
    EXPECT_EQ(names, QStringList({QStringLiteral("a viewer"), QStringLiteral("Zed Editor")}));
    EXPECT_EQ(apps.at(1).bundle.bundleIdentifier, QStringLiteral("ZedEd"));
    EXPECT_EQ(apps.at(1).bundle.iconName, QStringLiteral("accessories-text-editor"));
    EXPECT_EQ(apps.at(1).path, user + QStringLiteral("/editor.desktop"));
    EXPECT_FALSE(QFileInfo::exists(marker));
}

} // namespace
} // namespace quillbox
