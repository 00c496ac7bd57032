/*
 * Turns text written to a named pipe into calls of the handlers set on this object. listen() opens
 * the pipe and gives its descriptor to a notifier, whose signal runs readAvailable() from the
 * event loop. That gathers bytes in m_pending and passes complete lines to handleLine(), which
 * picks a handler by the first word. Commands that ask for a position get their reply through
 * answer(), in the file named on the line.
 */
#include "app/DebugControl.h"

#include "app/AppLog.h"

#include <QFile>
#include <QSaveFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillbox {

DebugControl::DebugControl(Chooser chooser, QObject *parent)
    : QObject(parent)
    , m_chooser(std::move(chooser))
{ }

DebugControl::~DebugControl()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool DebugControl::listen(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // A pipe that already exists is used again. EEXIST says nothing about the file's type, which
    // is checked once it is open.
    if (::mkfifo(native.constData(), 0600) != 0 && errno != EEXIST) {
        qCWarning(lcApp) << "cannot create the control pipe" << path << ":" << std::strerror(errno);
        return false;
    }
    // Opened for writing too, so the pipe never reports end of file when a
    // writer goes away and the next writer is heard as well.
    m_fd = ::open(native.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        qCWarning(lcApp) << "cannot open the control pipe" << path << ":" << std::strerror(errno);
        return false;
    }
    // A plain file left at the path would read as endless end-of-file.
    struct stat status
    {
    };
    // Asking the descriptor instead of the path checks the very file that was opened.
    if (::fstat(m_fd, &status) != 0 || !S_ISFIFO(status.st_mode)) {
        qCWarning(lcApp) << "the control pipe" << path << "is not a named pipe";
        ::close(m_fd);
        // Keeps the destructor from closing the descriptor a second time.
        m_fd = -1;
        return false;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DebugControl::readAvailable);
    qCInfo(lcApp) << "listening for test commands on" << path;
    return true;
}

void DebugControl::readAvailable()
{
    char buffer[4096];
    // Drains the pipe; with O_NONBLOCK the read on an empty pipe returns -1 instead of stalling
    // the event loop.
    for (;;) {
        const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        if (count <= 0)
            break;
        m_pending.append(buffer, static_cast<qsizetype>(count));
    }
    qsizetype end = 0;
    // An unfinished line waits for its newline: "locate 3 a" plus newline plus "choo" runs the
    // first and keeps "choo". Decoding whole lines also keeps UTF-8 characters split between reads
    // intact.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
        m_pending.remove(0, end + 1);
        if (!line.isEmpty())
            handleLine(line);
    }
}

void DebugControl::handleLine(const QString &line)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    bool numeric = false;
    // For "choose 2 Some Name" this gives 2, and the rest of the line, spaces included, becomes
    // the function.
    const int index = line.section(QLatin1Char(' '), 1, 1).toInt(&numeric);
    const QString function = line.section(QLatin1Char(' '), 2);
    if (command == u"menu") {
        const QString file = line.section(QLatin1Char(' '), 1, 1);
        const QString path = line.section(QLatin1Char(' '), 2);
        if (!file.isEmpty()) {
            // Splitting an empty string would give one empty title, not an empty list.
            const QStringList titles = path.isEmpty() ? QStringList() : path.split(QLatin1Char('>'));
            answer(m_menuLocator ? m_menuLocator(titles) : std::nullopt, file);
            return;
        }
    }
    if (command == u"encryption" && m_encryption) {
        m_encryption(line.section(QLatin1Char(' '), 1, 1));
        return;
    }
    if (command == u"widget" && !function.isEmpty()) {
        const QString file = line.section(QLatin1Char(' '), 1, 1);
        answer(m_widgetLocator ? m_widgetLocator(function) : std::nullopt, file);
        return;
    }
    if (command == u"report" && m_reportSender) {
        m_reportSender(line.section(QLatin1Char(' '), 1, 1));
        return;
    }
    if (command == u"locate" && numeric && !function.isEmpty()) {
        locate(index, function);
        return;
    }
    // Known commands whose conditions failed above also end here, such as "locate x file".
    if (command != u"choose" || !numeric || function.isEmpty()) {
        qCWarning(lcApp) << "unknown test command" << line;
        return;
    }
    qCInfo(lcApp) << "test command: choose" << index << function;
    m_chooser(index, function);
}

void DebugControl::locate(int cell, const QString &file) const
{
    answer(m_locator ? m_locator(cell) : std::nullopt, file);
}

void DebugControl::answer(const std::optional<QPoint> &point, const QString &file)
{
    const QByteArray answer = point ? QByteArray::number(point->x()) + ' ' + QByteArray::number(point->y()) + '\n'
                                    : QByteArrayLiteral("none\n");
    // Written whole and renamed, so a reader never sees half an answer.
    QSaveFile out(file);
    // Without a successful commit() the file at the target path stays as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(answer) != answer.size() || !out.commit())
        qCWarning(lcApp) << "cannot write the position to" << file;
}

} // namespace quillbox
