// Runs one encryption, decryption or password change on a store, for
// StoreCryptKillTest to kill at random moments.
//
// Usage: store_crypt_client STORE_ROOT OLD_PASSWORD NEW_PASSWORD
// "-" for OLD_PASSWORD: the store is plain (encrypt); "-" for NEW_PASSWORD:
// decrypt. Prints "start" as the operation starts. Exits 0 on success, 1 when
// the operation failed, 2 on bad usage.

#include "core/crypto/VXCrypt.h"
#include "core/encryption/StoreCrypter.h"
#include "platform/fake/FakeKeychain.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using namespace quillbox;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4)
        return 2;
    const QString dash = QStringLiteral("-");
    FakeKeychain keychain;
    // The count the tests seal with; each file records its own.
    VXCrypt crypt(QStringLiteral("Quillbox"), QStringLiteral("Quillbox"), keychain, 1000);
    const bool decrypt = args.at(2) != dash;
    if (decrypt && !crypt.setKeyFrom(args.at(2), false))
        return 2;
    const QString newPassword = args.at(3) == dash ? QString() : args.at(3);
    std::fputs("start\n", stdout);
    std::fflush(stdout);
    return StoreCrypter(crypt, args.at(1)).decryptThenEncryptWith(decrypt, newPassword) ? 0 : 1;
}
