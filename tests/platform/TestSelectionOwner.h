#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace quillbox::test {

/// Another X client that owns CLIPBOARD, written with raw xcb so that tests
/// control exactly what the owner offers and how it answers: it lists
/// \a targets in TARGETS, serves those with data, refuses those without,
/// never answers a request for a silent target, and, when \a answers is
/// false, never answers any request at all. An endless target is an INCR
/// transfer that sends another chunk each time the reader takes one.
class TestSelectionOwner
{
public:
    struct Target
    {
        QByteArray name;
        std::optional<QByteArray> data; // std::nullopt: listed, but the conversion is refused
        bool silent = false; // listed, but a request for it is never answered
        bool endless = false; // served by INCR in chunks that never end
    };

    explicit TestSelectionOwner(QList<Target> targets, bool answers = true);
    ~TestSelectionOwner();
    TestSelectionOwner(const TestSelectionOwner &) = delete;
    TestSelectionOwner &operator=(const TestSelectionOwner &) = delete;

    /// Lists \a count further distinct atoms, bare names nobody reads, after
    /// the targets. Call before takeOwnership().
    void listJunkTargets(int count);
    /// Takes CLIPBOARD ownership; false when there is no X server.
    bool takeOwnership();
    /// Takes the selection named \a selection (CLIPBOARD_MANAGER, for a
    /// desktop daemon that keeps clipboards), answering nothing on it.
    bool takeSelection(const QByteArray &selection);
    /// Hands the clipboard over as a quitting toolkit does: asks the owner
    /// of CLIPBOARD_MANAGER to convert SAVE_TARGETS, naming \a targets (none:
    /// all of them) and waits for the answer. True when the clipboard was
    /// taken, false when refused, std::nullopt without an answer in time.
    std::optional<bool> handOver(const QList<QByteArray> &targets = {}, int timeoutMs = 10000);
    /// The targets other clients asked for, in order.
    [[nodiscard]] QList<QByteArray> requestedTargets() const;
    /// The bytes of endless transfers the readers took so far.
    [[nodiscard]] qint64 endlessBytesSent() const;

    static constexpr qint64 EndlessChunk = 64 * 1024;

private:
    class Client;
    std::unique_ptr<Client> m_client;
};

} // namespace quillbox::test
