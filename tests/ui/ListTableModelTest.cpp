/*
 * Drives ListTableModel the way its table view and its owner would: start() hands over the
 * entries, the columns and an optional delegate, edits follow, and ok() or cancel() gives back the
 * resulting list. Entries are either bare strings, for a column without a key, or maps read
 * through the column's key. The column's identifier carries the rules for ordering and uniqueness,
 * so many tests differ in little more than that string. A recording delegate shows which actions
 * reach the owner and can refuse deletions. The last test runs the same model with the delegate of
 * the application rules, whose rows come from a chooser and not from typing.
 */
#include "ui/lists/ListTableModel.h"

#include "ui/lists/ListTableDelegate.h"
#include "ui/rules/ApplicationRulesDelegate.h"

#include <QCborMap>

#include <gtest/gtest.h>

namespace quillbox::test {
namespace {

// Makes entries that are bare strings, to be paired with a column that has no key.
QList<QCborValue> strings(const QStringList &list)
{
    QList<QCborValue> out;
    for (const QString &s : list)
        out.append(s);
    return out;
}

// Turns entries back into text for comparing. Without a key each entry is read as a string; with
// one, the value under that key is read. An entry lacking the key gives an empty string, so the
// result has as many items as the list.
QStringList texts(const QList<QCborValue> &list, const QString &key = {})
{
    QStringList out;
    for (const QCborValue &v : list)
        out.append(key.isEmpty() ? v.toString() : v.toMap().value(key).toString());
    return out;
}

// Records what the table tells its owner and refuses what it is told to.
struct RecordingDelegate : ListTableDelegate
{
    QString editEntryError(ListTableModel &, const std::optional<QCborValue> &newEntry, const QCborValue &old) override
    {
        // An edit without a new entry is a deletion. Only deletions named in refusedDeletion are
        // turned down; the empty string returned otherwise means there is no objection.
        if (!newEntry && refusedDeletion.contains(old.toString()))
            return QStringLiteral("refused ") + old.toString();
        return {};
    }
    void editedEntry(ListTableModel &, const QCborValue &, int) override { ++edited; }
    void changed(ListTableModel &) override { ++changes; }
    // When true, the model calls addEntry() in place of appending a blank row of its own.
    [[nodiscard]] bool addsEntries() const override { return addsItself; }
    void addEntry(ListTableModel &) override { ++adds; }

    // Texts of the entries that must not be deleted; empty by default, so nothing is refused.
    QStringList refusedDeletion;
    bool addsItself = false;
    int adds = 0;
    int edited = 0;
    int changes = 0;
};

// The title is the same throughout because these tests do not look at it. What matters is the key,
// empty for string lists, and the identifier.
ListTableColumn column(const QString &identifier, const QString &key = {})
{
    return ListTableColumn {QStringLiteral("Name"), key, identifier, ListTableColumn::Kind::Text, {}};
}

struct OrderCase
{
    // Becomes part of the generated test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char *name;
    const char *identifier;
    // The expected entries, joined with spaces.
    const char *after;
};

class ListTableOrderTest : public ::testing::TestWithParam<OrderCase>
{
};

// A row typed into a string list finds its place ignoring case, unless the list keeps its order.
TEST_P(ListTableOrderTest, NewEntryTakesItsPlace)
{
    ListTableModel model;
    RecordingDelegate delegate;
    model.start(
        strings({QStringLiteral("A"), QStringLiteral("b")}), {column(QLatin1String(GetParam().identifier))}, &delegate);
    // The blank row goes to the end, after "A" and "b", and takes its place only once it has a
    // value.
    const int row = model.addEntryToTable();
    EXPECT_EQ(row, 2);
    // In the ordered list "a" equals "A" when case is ignored, goes behind it and before "b",
    // which gives "A a b". In the other list it stays in row 2.
    EXPECT_TRUE(model.setCellValue(row, 0, QStringLiteral("a")));
    EXPECT_EQ(texts(model.entries()).join(QLatin1Char(' ')), QLatin1String(GetParam().after));
    // Adding the blank row and filling it count as one change, so the owner does not hear of a row
    // that is still empty.
    EXPECT_EQ(delegate.changes, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, ListTableOrderTest,
    ::testing::Values(
        OrderCase {"Alphabetized", "name", "A a b"}, OrderCase {"Nonalphabetized", "nameNonalphabetized", "A b a"}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(ListTableModelTest, RenamingTheOrderingKeyMovesTheEntryAndKeepsItSelected)
{
    ListTableModel model;
    const QString key = QStringLiteral("Name");
    model.start({QCborMap {{key, QStringLiteral("Apple")}}, QCborMap {{key, QStringLiteral("Kiwi")}},
                    QCborMap {{key, QStringLiteral("Pear")}}},
        {column(QStringLiteral("name"), key)}, nullptr);
    // "Quince" sorts behind "Pear", so the entry moves from row 0 to row 2. The selection has to
    // follow it, or the user's next action would hit "Kiwi", which is now in row 0.
    EXPECT_TRUE(model.setCellValue(0, 0, QStringLiteral("Quince")));
    EXPECT_EQ(texts(model.entries(), key),
        QStringList({QStringLiteral("Kiwi"), QStringLiteral("Pear"), QStringLiteral("Quince")}));
    EXPECT_EQ(model.selectedRows(), QList<int> {2});
}

TEST(ListTableModelTest, TheSameValueChangesNothingAndTellsNobody)
{
    ListTableModel model;
    RecordingDelegate delegate;
    // The column is unique and already holds "one", but in the very cell being edited. Writing it
    // again is therefore no duplicate: the call returns false without an error.
    model.start(strings({QStringLiteral("one")}), {column(QStringLiteral("Unique"))}, &delegate);
    EXPECT_FALSE(model.setCellValue(0, 0, QStringLiteral("one")));
    EXPECT_TRUE(model.errorText().isEmpty());
    // Neither counter ever goes down, so a sum of zero means that both are zero.
    EXPECT_EQ(delegate.edited + delegate.changes, 0);
}

struct UniqueCase
{
    const char *name;
    const char *identifier;
    const char *value;
    // Whether setCellValue() takes the value; the error is expected to be empty exactly when it
    // does.
    bool accepted;
    const char *error;
};

class ListTableUniqueTest : public ::testing::TestWithParam<UniqueCase>
{
};

TEST_P(ListTableUniqueTest, UniqueColumnsRefuseWhatTheyHold)
{
    const UniqueCase &c = GetParam();
    ListTableModel model;
    model.start(
        strings({QStringLiteral("Home"), QStringLiteral("Work")}), {column(QLatin1String(c.identifier))}, nullptr);
    // The edited cell is row 1, which holds "Work", so "Home" is the other entry in each case.
    EXPECT_EQ(model.setCellValue(1, 0, QLatin1String(c.value)), c.accepted);
    EXPECT_EQ(model.errorText(), QLatin1String(c.error));
    // "Work" stays unless the edit was taken.
    EXPECT_EQ(model.entries().contains(QCborValue(QStringLiteral("Work"))), !c.accepted);
}

// "work" differs from the edited entry only in case. The caseless column refuses it, even though
// the match is the cell's own old value, while the exact column sees a new value and accepts it.
// Without a uniqueness marker in the identifier the list may hold "Home" twice.
INSTANTIATE_TEST_SUITE_P(Table, ListTableUniqueTest,
    ::testing::Values(UniqueCase {"CaseOnlyInCaselessColumn", "UniqueI", "work", false,
                          "Error: Entry already exists (case insensitive)."},
        UniqueCase {"CaseOnlyInExactColumn", "Unique", "work", true, ""},
        UniqueCase {"OtherEntryInExactColumn", "Unique", "Home", false, "Error: Entry already exists."},
        UniqueCase {
            "OtherEntryInCaselessColumn", "UniqueI", "HOME", false, "Error: Entry already exists (case insensitive)."},
        UniqueCase {"NoMarker", "name", "Home", true, ""}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(ListTableModelTest, BlankRowsGoWhenAnotherRowIsEditedAndAtOk)
{
    ListTableModel model;
    model.start(strings({QStringLiteral("a"), QStringLiteral("b")}), {column(QStringLiteral("name"))}, nullptr);
    model.addEntryToTable();
    model.addEntryToTable();
    // Adding the second blank row must not remove the first, otherwise the edit below would have
    // just one to clear away.
    ASSERT_EQ(model.entries().size(), 4);
    // Blank rows are dropped when another row is edited: a, b and two blanks become a and c.
    EXPECT_TRUE(model.setCellValue(1, 0, QStringLiteral("c")));
    EXPECT_EQ(texts(model.entries()), QStringList({QStringLiteral("a"), QStringLiteral("c")}));

    model.addEntryToTable();
    EXPECT_EQ(texts(model.ok()), QStringList({QStringLiteral("a"), QStringLiteral("c")}));

    // An owner that adds entries itself keeps whatever it put in.
    RecordingDelegate delegate;
    // From here the model runs with an owner that adds its own entries. The empty string in the
    // list is then the owner's data and not a row the user left unfilled, so ok() has to return
    // both entries.
    delegate.addsItself = true;
    model.start(strings({QStringLiteral("a"), QString()}), {column(QStringLiteral("name"))}, &delegate);
    // The model made no row itself, so there is no row number to return and the request goes to
    // the delegate.
    EXPECT_EQ(model.addEntryToTable(), -1);
    EXPECT_EQ(delegate.adds, 1);
    EXPECT_EQ(model.ok().size(), 2);
    EXPECT_EQ(delegate.adds, 1) << "ending the editing adds nothing";
}

TEST(ListTableModelTest, ARefusedDeletionStopsThereAndKeepsWhatWentBefore)
{
    ListTableModel model;
    RecordingDelegate delegate;
    delegate.refusedDeletion = {QStringLiteral("r2")};
    model.start(strings({QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3"),
                    QStringLiteral("r4"), QStringLiteral("r5")}),
        {column(QStringLiteral("nameNonalphabetized"))}, &delegate);
    // Deleting runs from the highest row down, so the row numbers still to be handled stay valid.
    // Row 5 goes first, then r2 is refused and the run ends. r5 remains deleted, yet the owner is
    // not told of a change.
    model.setSelectedRows({2, 5});
    model.deleteSelectedEntries();
    EXPECT_EQ(texts(model.entries()),
        QStringList({QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3"),
            QStringLiteral("r4")}));
    EXPECT_EQ(model.errorText(), QStringLiteral("refused r2"));
    EXPECT_EQ(delegate.changes, 0);

    // Any action of the user hides the error; a deletion selects the row that took the place.
    model.setSelectedRows({1, 3});
    EXPECT_TRUE(model.errorText().isEmpty());
    model.deleteSelectedEntries();
    EXPECT_EQ(texts(model.entries()), QStringList({QStringLiteral("r0"), QStringLiteral("r2"), QStringLiteral("r4")}));
    // Of r0 to r4, rows 1 and 3 are gone. Row 1 now holds r2, which moved up into the place of r1.
    EXPECT_EQ(model.selectedRows(), QList<int> {1});
    EXPECT_EQ(delegate.changes, 1);
}

TEST(ListTableModelTest, CancelRestoresTheListAsItStarted)
{
    ListTableModel model;
    model.start(strings({QStringLiteral("x"), QStringLiteral("y")}), {column(QStringLiteral("name"))}, nullptr);
    // Mixes an edit that also reorders, an added row and a deletion, so cancel() cannot succeed by
    // undoing just the last step. It must return the starting list and also show it again in the
    // model.
    model.setCellValue(0, 0, QStringLiteral("z"));
    model.addEntryToTable();
    model.setSelectedRows({0});
    model.deleteSelectedEntries();
    EXPECT_EQ(texts(model.cancel()), QStringList({QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(model.rowCount(), 2);
}

struct MoveCase
{
    const char *name;
    int from;
    // The row to drop in front of, counted before the entry is taken out. The row count itself
    // means the end of the list.
    int to;
    const char *after;
};

class ListTableMoveTest : public ::testing::TestWithParam<MoveCase>
{
};

TEST_P(ListTableMoveTest, MovesBeforeTheDropRow)
{
    // The column keeps the order as given, so what is seen afterwards is the move alone and no
    // sorting.
    ListTableModel model;
    model.start(strings({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}),
        {column(QStringLiteral("nameNonalphabetized"))}, nullptr);
    model.moveEntry(GetParam().from, GetParam().to);
    EXPECT_EQ(texts(model.entries()).join(QString()), QLatin1String(GetParam().after));
}

// Moving "a" from 0 to 2 puts it in front of "c", and as its own removal shifts the rest up it
// ends in row 1: "bacd". A target beyond the end is treated as the end, so "d" stays last for a
// target of 9.
INSTANTIATE_TEST_SUITE_P(Table, ListTableMoveTest,
    ::testing::Values(MoveCase {"Up", 2, 0, "cabd"}, MoveCase {"Down", 0, 2, "bacd"},
        MoveCase {"ToTheEnd", 0, 4, "bcda"}, MoveCase {"OntoItself", 1, 1, "abcd"},
        MoveCase {"PastTheEnd", 3, 9, "abcd"}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(ListTableModelTest, CellsShowTheirKind)
{
    ListTableModel model;
    // The titles "Locked" and "Delete" differ from the keys "setLocked" and "option", so a cell
    // that looked up its value by title would come out empty.
    const QList<ListTableColumn> columns {column(QStringLiteral("nameNonalphabetized"), QStringLiteral("Name")),
        {QStringLiteral("Locked"), QStringLiteral("setLocked"), QString(), ListTableColumn::Kind::Check, {}},
        {QStringLiteral("Delete"), QStringLiteral("option"), QString(), ListTableColumn::Kind::Choice,
            {QStringLiteral("Never"), QStringLiteral("Soon")}}};
    model.start({QCborMap {{QStringLiteral("Name"), QStringLiteral("n")}, {QStringLiteral("setLocked"), true},
                    {QStringLiteral("option"), 1}}},
        columns, nullptr);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::CheckStateRole).toInt(), Qt::Checked);
    // A choice is stored as its position in the column's list: 1 stands for "Soon".
    EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("Soon"));
    EXPECT_TRUE(model.setData(model.index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(model.setData(model.index(0, 2), 0, Qt::EditRole));
    // The check state must be stored as a boolean. QCborValue(false) and QCborValue(0) have
    // different types and are not equal, so a stored number would fail here.
    EXPECT_EQ(model.entries().first().toMap().value(QStringLiteral("setLocked")), QCborValue(false));
    EXPECT_EQ(model.entries().first().toMap().value(QStringLiteral("option")), QCborValue(0));
}

// The rules table adds only what the chooser gave and is not listed yet.
TEST(ApplicationRulesTableTest, ChosenApplicationsAlreadyListedAreNamedOrCounted)
{
    const QString a = QStringLiteral("/apps/a.desktop");
    const QString b = QStringLiteral("/apps/b.desktop");
    const QString c = QStringLiteral("/apps/c.desktop");
    ApplicationRulesDelegate delegate;
    // Counts how often the rules are written, which should happen once for each addition and not
    // once for each application.
    int stores = 0;
    delegate.store = [&stores](const QList<QCborValue> &) { ++stores; };
    ListTableModel model;
    // Builds a rule with just an icon and a path; the path is what identifies an application as
    // already listed.
    const auto listed = [](const QString &path) {
        return QCborMap {{QStringLiteral("appIcon"), QStringLiteral("1")}, {QStringLiteral("appPath"), path}};
    };

    delegate.chooseApplications = [&] { return QStringList {a, b, c}; };
    // b is there already, so a and c are added, making three rows. The message names the single
    // duplicate by its file name without folder and suffix.
    model.start({listed(b)}, ApplicationRulesDelegate::columns({QStringLiteral("Clipboards")}), &delegate);
    model.addEntryToTable();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.errorText(), ApplicationRulesDelegate::kAlreadyListed.arg(QStringLiteral("b")));
    EXPECT_EQ(stores, 1);

    // With two duplicates only c is new. The message is then a fixed text without names.
    model.start({listed(a), listed(b)}, ApplicationRulesDelegate::columns({QStringLiteral("Clipboards")}), &delegate);
    model.addEntryToTable();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.errorText(), ApplicationRulesDelegate::kSeveralAlreadyListed);

    // Ending the editing neither opens the chooser nor adds what it would
    // give; rules are never typed in, so no blank row is dropped either.
    int chosen = 0;
    const QString d = QStringLiteral("/apps/d.desktop");
    delegate.chooseApplications = [&] {
        ++chosen;
        return QStringList {d};
    };
    EXPECT_EQ(model.ok().size(), 3);
    EXPECT_EQ(chosen, 0) << "ok() opened the application chooser";
    // One store came from each of the two additions above; ok() adds no third.
    EXPECT_EQ(stores, 2);
}

} // namespace
} // namespace quillbox::test
