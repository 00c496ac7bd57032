#include "XclipOwner.h"

namespace quillbox::test {

XclipOwner::XclipOwner(const QString &target, const QByteArray &data)
{
    // -quiet keeps xclip in the foreground, so the test can end it.
    m_process.start(QStringLiteral("xclip"),
        {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
            target, QStringLiteral("-i")});
    m_process.waitForStarted();
    m_process.write(data);
    m_process.closeWriteChannel();
}

XclipOwner::~XclipOwner()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

} // namespace quillbox::test
