/*
 * Keeps passwords in a hash, one entry for each pair of service and account; while the store is
 * unavailable, reads, writes and deletes fail and leave the entries alone.
 */
#include "platform/fake/FakeKeychain.h"

namespace quillbox {

namespace {
// The null character keeps pairs apart: "ab" with "c" and "a" with "bc" would otherwise share a
// key.
QString itemKey(const QString &service, const QString &account)
{
    return service + QChar(0) + account;
}
} // namespace

std::optional<QString> FakeKeychain::readPassword(const QString &service, const QString &account)
{
    const auto it = m_items.constFind(itemKey(service, account));
    if (m_unavailable || it == m_items.cend())
        return std::nullopt;
    return *it;
}

bool FakeKeychain::writePassword(const QString &service, const QString &account, const QString &password)
{
    if (m_unavailable)
        return false;
    m_items.insert(itemKey(service, account), password);
    return true;
}

bool FakeKeychain::deletePassword(const QString &service, const QString &account)
{
    // False too when no such item was stored.
    return !m_unavailable && m_items.remove(itemKey(service, account)) > 0;
}

} // namespace quillbox
