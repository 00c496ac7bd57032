// Renames and reorders the sets of an existing store under $HOME again and
// again until it is killed: every non-"Main" set takes the name of the next
// one and the order is reversed, so each edit moves every set folder.
// SetsEditTortureTest kills it at random moments and checks that the store
// still opens with every set's clipboards together.
//
// Usage: sets_edit_torture_client
// Prints "open" once the store is open; exits 1 if it cannot open the store.

#include "core/preferences/PreferenceValues.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "platform/Paths.h"
#include "platform/SystemClock.h"
#include "platform/fake/FakeSystemLog.h"

#include <QCoreApplication>

#include <cstdio>

using namespace quillbox;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FakeSystemLog log;
    SystemClock clock;
    StoreFiles files;
    PreferenceValues preferences;
    preferences.saveClipboards = true;
    preferences.saveCount = 50;
    ClipboardSetManager manager(Paths::fromEnvironment(), files, preferences, log, clock);
    if (manager.openStore() != ClipboardSetManager::OpenResult::Opened)
        return 1;
    std::fputs("open\n", stdout);
    std::fflush(stdout);

    for (;;) {
        const QList<ClipboardSet> sets = manager.gClipboardSets();
        QList<EditedSet> edited;
        for (qsizetype i = 1; i < sets.size(); ++i) {
            ClipboardSet set = sets.at(i);
            set.name = sets.at(i + 1 < sets.size() ? i + 1 : 1).name;
            edited.prepend(EditedSet {set, sets.at(i).name, false, std::nullopt});
        }
        edited.prepend(EditedSet {sets.at(0), sets.at(0).name, false, std::nullopt});
        if (!manager.applyEditedSets(edited).written)
            return 1;
    }
}
