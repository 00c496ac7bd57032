#pragma once

#include "FakeClock.h"
#include "core/preferences/PreferenceValues.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "platform/Paths.h"
#include "platform/fake/FakeSystemLog.h"

namespace quillbox::test {

/// Runs \a use on the store of \a paths (or the one at \a root) as the
/// program with saving on opens it, through \a cipher when the store is
/// sealed; \a use gets the set manager and its files.
template<typename Use>
auto withStore(const Paths &paths, Use &&use, const QString &root = {}, const DataCipher *cipher = nullptr)
{
    StoreFiles files;
    if (cipher)
        files.setCipher(cipher);
    PreferenceValues values;
    values.saveClipboards = true;
    FakeSystemLog log;
    FakeClock clock;
    ClipboardSetManager manager(paths, files, values, log, clock);
    if (!root.isEmpty())
        manager.setStoreRoot(root);
    return use(manager, files);
}

} // namespace quillbox::test
