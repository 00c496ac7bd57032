/*
 * Brings stored rule entries to one key layout and derives from them the lists that are looked up
 * by application name. The conversion of a single entry is shared: normaliseEntries() writes its
 * result back to the array, while deriveLists() applies it to a local copy, so it accepts older
 * entries without altering the stored ones. followSetChanges() works on the set keys alone and
 * does not convert anything. Reading a map out of the array yields a copy, so an edit takes effect
 * only once the map is assigned back to its index.
 */
#include "core/preferences/ApplicationRules.h"

#include "core/preferences/PreferenceValues.h"

#include <QFileInfo>
#include <QStringList>

#include <utility>

namespace quillbox::ApplicationRules {

namespace {

// What older entries held instead of "ignore" and "paste", and of "appPath".
const QString kPreference = QStringLiteral("preference");
const QString kPath = QStringLiteral("path");

// Rule numbers were written as integers, but be lenient with any number.
qint64 integerOf(const QCborValue &value)
{
    if (value.isInteger())
        return value.toInteger();
    // The fraction is cut off, so 2.9 counts as 2.
    if (value.isDouble())
        return static_cast<qint64>(value.toDouble());
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    // Text that is not a whole number gives 0, the same as a missing key, and 0 means "not
    // specified" for both the capture and the paste rule.
    if (value.isString())
        return value.toString().trimmed().toLongLong();
    return 0;
}

// What the debugging report says of a rule's application: what its desktop
// entry names, the values it lacks left out.
QString describeApplication(const QString &appPath, const std::optional<ApplicationBundle> &bundle)
{
    if (!bundle)
        return QStringLiteral("\n\nApplication rule for %1: no such application is installed").arg(appPath);
    QStringList parts;
    const std::pair<const char *, QString> values[] = {{"window class", bundle->bundleIdentifier},
        {"name", bundle->bundleName}, {"program", bundle->executableName}, {"display name", bundle->displayName}};
    for (const auto &[what, value] : values) {
        if (!value.isEmpty())
            parts.append(QString::fromLatin1(what) + QLatin1Char(' ') + value);
    }
    return QStringLiteral("\n\nApplication rule for %1: %2").arg(appPath, parts.join(QStringLiteral(", ")));
}

void addNames(QStringList &list, const QString &fileName, const std::optional<ApplicationBundle> &bundle)
{
    // The file name goes in even without a bundle. The list is shared by the rules walked so far,
    // so the check below also keeps out names that another rule has already added.
    list.append(fileName);
    if (!bundle)
        return;
    for (const QString &name : {bundle->bundleName, bundle->executableName, bundle->displayName}) {
        if (!name.isEmpty() && !list.contains(name))
            list.append(name);
    }
}

} // namespace

// The presence of "ignore" marks an entry as already converted. Running this again on its own
// result changes nothing and returns false.
bool normaliseEntry(QCborMap &entry)
{
    bool changed = false;
    if (!entry.contains(Key::Ignore)) {
        // The old single number held either a paste rule or, as 0, the wish not to save. A
        // preference of 2 becomes "ignore" 0 and "paste" 2 (Unformatted); 0 or a missing
        // preference becomes "ignore" 1 (DoNotSave) and "paste" 0.
        const qint64 preference = integerOf(entry.value(kPreference));
        entry.remove(kPreference);
        if (preference != 0) {
            entry.insert(Key::Ignore, 0);
            entry.insert(Key::Paste, preference);
        } else {
            entry.insert(Key::Ignore, DoNotSave);
            entry.insert(Key::Paste, PasteNotSpecified);
        }
        changed = true;
    }
    if (entry.contains(kPath)) {
        // Taking the value removes the old key in the same step. If both keys are present, the old
        // one's value replaces "appPath".
        entry.insert(Key::AppPath, entry.take(kPath));
        changed = true;
    }
    const QCborValue icon = entry.value(Key::AppIcon);
    if (!icon.isString() || icon.toString().isEmpty()) {
        entry.insert(Key::AppIcon, QStringLiteral("1"));
        changed = true;
    }
    return changed;
}

bool normaliseEntries(QCborArray &rules)
{
    bool changed = false;
    for (qsizetype i = rules.size() - 1; i >= 0; --i) {
        if (!rules.at(i).isMap())
            continue;
        QCborMap entry = rules.at(i).toMap();
        if (normaliseEntry(entry)) {
            // Only a changed entry is written back, and to its own index, so the order of the
            // rules is kept.
            rules[i] = entry;
            changed = true;
        }
    }
    return changed;
}

void deriveLists(const QCborArray &rules, const ApplicationBundleReader &readBundle, PreferenceValues &values)
{
    // The loop below only appends and inserts, so without clearing first a second call would add
    // to the results of the previous one.
    values.debugInfo.clear();
    values.exclusionArray.clear();
    values.ignoreArray.clear();
    values.alwaysArray.clear();
    values.pasteUnformattedArray.clear();
    values.pasteFormattedArray.clear();
    values.applicationSetDictionary.clear();

    for (qsizetype i = rules.size() - 1; i >= 0; --i) {
        if (!rules.at(i).isMap())
            continue;
        QCborMap entry = rules.at(i).toMap();
        normaliseEntry(entry);
        const QString appPath = entry.value(Key::AppPath).toString();
        // Without a reader or a path there is no bundle. The rule then has no identifiers and adds
        // nothing to the capture lists or the set dictionary, but its file name can still reach a
        // paste list.
        const std::optional<ApplicationBundle> bundle =
            (readBundle && !appPath.isEmpty()) ? readBundle(appPath) : std::nullopt;
        const QString identifier = bundle ? bundle->bundleIdentifier : QString();
        const QString fileName = QFileInfo(appPath).completeBaseName();

        values.debugInfo += describeApplication(appPath, bundle);

        // A window answers to its class and to its desktop entry's id
        // (ApplicationInfo::identities()); the rule is listed under both.
        const QStringList identifiers = bundle ? bundle->identifiers() : QStringList();
        // The capture and paste rules are independent, so one entry can add to a list in each
        // switch. A value outside the named ones adds to neither kind.
        switch (integerOf(entry.value(Key::Ignore))) {
        case DoNotSave:
            values.exclusionArray.append(identifiers);
            break;
        case Ignore:
            values.ignoreArray.append(identifiers);
            break;
        case Always:
            values.alwaysArray.append(identifiers);
            break;
        default:
            break;
        }

        switch (integerOf(entry.value(Key::Paste))) {
        case Unformatted:
            addNames(values.pasteUnformattedArray, fileName, bundle);
            break;
        case Formatted:
            addNames(values.pasteFormattedArray, fileName, bundle);
            break;
        default:
            break;
        }

        // The set is taken from its name; the number under "set" is not consulted here. Rules
        // nearer the start of the array are inserted later, which matters when two rules share an
        // identifier.
        const QCborValue setName = entry.value(Key::SetName);
        if (setName.isString()) {
            for (const QString &name : identifiers)
                values.applicationSetDictionary.insert(name, setName.toString());
        }
    }
}

// With "Work" renamed to "Office" and the sets now "Home" and "Office", a rule on "Work" ends with
// "setName" "Office" and "set" 2. Rules without a set name are left untouched, including their
// number.
QStringList followSetChanges(
    QCborArray &rules, const QHash<QString, QString> &renamed, const QStringList &deleted, const QStringList &setNames)
{
    QStringList dropped;
    for (qsizetype i = 0; i < rules.size(); ++i) {
        if (!rules.at(i).isMap())
            continue;
        QCborMap entry = rules.at(i).toMap();
        const QCborValue setName = entry.value(Key::SetName);
        if (!setName.isString())
            continue;
        QString name = setName.toString();
        // A set renamed in the editor is not the set that now carries its former name.
        if (renamed.contains(name)) {
            // The name is looked up once and not followed further, so exchanging two names, A to B
            // and B to A, comes out right.
            name = renamed.value(name);
        } else if (deleted.contains(name)) {
            // Several rules may name the same deleted set, but it is reported once.
            if (!dropped.contains(name))
                dropped.append(name);
            entry.remove(Key::SetName);
            entry.insert(Key::Set, 0);
            rules[i] = entry;
            continue;
        }
        const qsizetype at = setNames.indexOf(name);
        entry.insert(Key::SetName, name);
        // Places count from 1 because 0 stands for no set. A name that is neither deleted nor in
        // the list loses its "setName" below and is not reported in the result.
        entry.insert(Key::Set, at < 0 ? 0 : at + 1);
        if (at < 0)
            entry.remove(Key::SetName);
        rules[i] = entry;
    }
    return dropped;
}

} // namespace quillbox::ApplicationRules
