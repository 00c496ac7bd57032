#pragma once

#include "platform/Paths.h"

#include <QTemporaryDir>

namespace quillbox::test {

/// A throw-away HOME with its XDG folders, exported to the environment for
/// as long as it lives so nothing under test can reach the real user's files.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;

    [[nodiscard]] bool isValid() const { return m_dir.isValid(); }
    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] QString filePath(const QString &relative) const { return m_dir.filePath(relative); }
    [[nodiscard]] const Paths &paths() const { return m_paths; }

private:
    QTemporaryDir m_dir;
    Paths m_paths;
    QByteArrayList m_savedNames;
    QList<QByteArray> m_savedValues;
};

} // namespace quillbox::test
