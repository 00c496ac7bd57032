#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace quillbox {

/// The socket of the running viewer: a later start asks it to show the
/// request ("show") instead of opening a second window, and the program
/// whose book it shows may ask it to quit ("quit"). "where" answers the page
/// shown. Lines are short; anything else is dropped.
class HelpViewerServer : public QObject
{
    Q_OBJECT
public:
    struct Handlers
    {
        std::function<void()> show;
        std::function<void()> quit;
        std::function<QString()> where;
    };

    HelpViewerServer(Handlers handlers, QObject *parent = nullptr);
    ~HelpViewerServer() override;

    /// Listens at \a path, taking the place of a socket nobody listens on.
    bool listen(const QString &path);
    /// Sends \a command to a viewer listening at \a path; false when none does.
    static bool send(const QString &path, const QString &command);

private:
    void readFrom(QLocalSocket *socket);

    Handlers m_handlers;
    QLocalServer *m_server;
};

} // namespace quillbox
