#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace quillbox::test {

/// Another application owning CLIPBOARD through xclip, for as long as it lives.
class XclipOwner
{
public:
    /// Offers \a data as the target \a target.
    XclipOwner(const QString &target, const QByteArray &data);
    ~XclipOwner();
    XclipOwner(const XclipOwner &) = delete;
    XclipOwner &operator=(const XclipOwner &) = delete;

private:
    QProcess m_process;
};

} // namespace quillbox::test
