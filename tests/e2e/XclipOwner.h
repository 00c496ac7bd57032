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
    /// Offers \a text as UTF8_STRING.
    explicit XclipOwner(const QByteArray &text);
    ~XclipOwner();
    XclipOwner(const XclipOwner &) = delete;
    XclipOwner &operator=(const XclipOwner &) = delete;

private:
    QProcess m_process;
};

} // namespace quillbox::test
