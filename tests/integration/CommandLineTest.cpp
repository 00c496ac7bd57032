// The command line's commands for scripts against a real instance socket:
// what they send, what they print and the statuses they end with.
#include "app/instance/CommandLine.h"

#include "app/instance/InstanceAddress.h"
#include "app/instance/InstanceProtocol.h"
#include "app/instance/InstanceServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>

namespace quillbox::test {
namespace {

using namespace std::chrono_literals;

/// A stream over \a bytes, or one to write into; read back with text().
class Stream
{
public:
    // Uses an unnamed temporary file that vanishes when closed. The rewind lets the command read
    // the bytes from the start; with no bytes the stream is simply empty.
    explicit Stream(const QByteArray &bytes = {})
        : m_file(std::tmpfile())
    {
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), m_file);
        std::rewind(m_file);
    }
    ~Stream() { std::fclose(m_file); }
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;
    std::FILE *get() const { return m_file; }
    // Returns all that was written since the stream was made, so the output of several runs adds
    // up. Reading stops at the end of the file, where C allows writing to go on without a seek, so
    // a later run appends.
    QByteArray text() const
    {
        std::fflush(m_file);
        std::rewind(m_file);
        QByteArray bytes;
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            bytes.append(buffer, static_cast<qsizetype>(got));
        return bytes;
    }

private:
    std::FILE *m_file;
};

// Pairs a real InstanceServer with command lines that run in a second thread. The server's
// callback notes each request in heard and returns answer, which a test sets before the run.
class CommandLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        address =
            InstanceAddress {runtime.filePath(QStringLiteral("lock")), runtime.filePath(QStringLiteral("socket"))};
        // Captures this, so the server returns whatever answer holds when the request comes in.
        server = std::make_unique<InstanceServer>([this](const InstanceProtocol::Request &request) {
            heard.append(request);
            return answer;
        });
        ASSERT_TRUE(server->listen(address->socketPath));
    }

    /// Runs `quillbox <words>` with \a options while the server answers.
    int run(const QStringList &words, CommandLine::Options options = {}, const QByteArray &input = {})
    {
        // Declared before result, so it outlives the thread that reads from it.
        Stream in(input);
        // The server does its work in this thread's event loop, so the command needs a thread of
        // its own: run here, it would wait for an answer that nobody could send.
        auto result = std::async(std::launch::async,
            [&] { return CommandLine(address, options, in.get(), out.get(), err.get()).run(words); });
        const QDeadlineTimer deadline(30s);
        // wait_for(0ms) only asks whether the command has ended. Between the questions the server
        // gets its events, up to 20 ms at a time, to accept the connection, read the request and
        // answer.
        while (result.wait_for(0ms) != std::future_status::ready && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return result.get();
    }

    // Declared before the server, so the folder is removed only after the server is gone.
    QTemporaryDir runtime;
    std::optional<InstanceAddress> address;
    std::unique_ptr<InstanceServer> server;
    // Requests in order of arrival; a test sees from the size whether a run sent anything.
    QList<InstanceProtocol::Request> heard;
    QByteArray answer = InstanceProtocol::ok(QJsonObject {{QStringLiteral("message"), QStringLiteral("done")}});
    // Shared by all runs of a test, so a later check also sees what earlier runs printed.
    Stream out;
    Stream err;
};

TEST_F(CommandLineTest, WrongWordsEndWithStatusTwoAndSendNothing)
{
    // The options are JSON output, set and type, in that order. An index must be a number from 1
    // up, so x, 0 and -1 are refused. The last two rows are sound commands with an option they do
    // not take: a type for list and a set for read.
    const struct
    {
        QStringList words;
        CommandLine::Options options;
    } cases[] = {
        {{QStringLiteral("frob")}, {}},
        {{QStringLiteral("read")}, {}},
        {{QStringLiteral("read"), QStringLiteral("x")}, {}},
        {{QStringLiteral("read"), QStringLiteral("0")}, {}},
        {{QStringLiteral("paste"), QStringLiteral("-1")}, {}},
        {{QStringLiteral("add")}, {}},
        {{QStringLiteral("add"), QString()}, {}},
        {{QStringLiteral("sets"), QStringLiteral("extra")}, {}},
        {{QStringLiteral("select-set")}, {}},
        {{QStringLiteral("list")}, {false, {}, QStringLiteral("public.html")}},
        {{QStringLiteral("read"), QStringLiteral("1")}, {false, QStringLiteral("Main"), {}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        EXPECT_EQ(run(c.words, c.options), 2);
    }
    // Checked once after all the cases, as heard and the streams keep what each run left: a single
    // request or a single byte on standard output from one of them fails here.
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_TRUE(out.text().isEmpty());
    EXPECT_TRUE(err.text().startsWith("quillbox: "));
}

TEST_F(CommandLineTest, AddSendsStandardInputWhole)
{
    // The line breaks, the tab and the two-byte UTF-8 letter would show input that was cut at a
    // line or encoded anew.
    const QByteArray text = "first line\nsecond line\twith a tab\n\xc3\xa9";
    EXPECT_EQ(run({QStringLiteral("add"), QStringLiteral("-")}, {}, text), 0);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard.first().command, QStringLiteral("add"));
    // The text travels as Base64 inside the JSON request, so it is decoded before the bytes are
    // compared.
    EXPECT_EQ(
        QByteArray::fromBase64(heard.first().arguments.value(QStringLiteral("text")).toString().toLatin1()), text);
    EXPECT_EQ(out.text(), "done\n");

    // More than a request may carry is refused before anything is sent.
    EXPECT_EQ(
        run({QStringLiteral("add"), QStringLiteral("-")}, {}, QByteArray(InstanceProtocol::maxAddBytes + 1, 'a')), 2);
    // The input was one byte over maxAddBytes, and heard still holds only the request of the first
    // run.
    EXPECT_EQ(heard.size(), 1);
}

TEST_F(CommandLineTest, AnswersPrintAsPlainTextOrOneJsonObject)
{
    // The first clipboard has a lock, a label and a text of two lines. The second has neither of
    // the keys locked and label, so the listing must also cope without them.
    const QJsonArray clipboards {
        QJsonObject {{QStringLiteral("index"), 1}, {QStringLiteral("kind"), QStringLiteral("text")},
            {QStringLiteral("text"), QStringLiteral("first line\nsecond")}, {QStringLiteral("locked"), true},
            {QStringLiteral("label"), QStringLiteral("note")}},
        QJsonObject {{QStringLiteral("index"), 2}, {QStringLiteral("kind"), QStringLiteral("image")},
            {QStringLiteral("text"), QString()}},
    };
    answer = InstanceProtocol::ok(
        QJsonObject {{QStringLiteral("set"), QStringLiteral("Main")}, {QStringLiteral("clipboards"), clipboards}});
    EXPECT_EQ(run({QStringLiteral("list")}, {false, QStringLiteral("Main"), {}}), 0);
    EXPECT_EQ(heard.last().arguments.value(QStringLiteral("set")).toString(), QStringLiteral("Main"));
    // Built from the fields in turn: the index 1, (locked), the label in brackets, then the text
    // up to its first line break. The second entry has no lock or label to print, and its kind
    // stands in for the text.
    EXPECT_EQ(out.text(), "1 (locked) [note]: first line\n2: <image>\n");

    EXPECT_EQ(run({QStringLiteral("list")}, {true, {}, {}}), 0);
    // The third line: the two before are the plain listing's.
    const QJsonObject object = QJsonDocument::fromJson(out.text().split('\n').value(2)).object();
    // The answer set above does not name the command, yet the printed object does.
    EXPECT_EQ(object.value(QStringLiteral("command")).toString(), QStringLiteral("list"));
    EXPECT_TRUE(object.value(QStringLiteral("ok")).toBool());
    // JSON output carries the entries unchanged, with both lines of the text.
    EXPECT_EQ(object.value(QStringLiteral("clipboards")).toArray(), clipboards);

    // read writes the bytes exactly, for pipes: no newline is added.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\1", 10);
    // The ten bytes include a zero byte and line-end characters, so output that stopped at the
    // zero or changed line ends would differ.
    answer = InstanceProtocol::ok(QJsonObject {{QStringLiteral("type"), QStringLiteral("public.png")},
        {QStringLiteral("data"), QString::fromLatin1(png.toBase64())}});
    // Needs a stream of its own, because out already holds the two listings and run() prints
    // nowhere else.
    Stream bytes;
    {
        Stream in;
        auto result = std::async(std::launch::async, [&] {
            return CommandLine(address, {false, {}, QStringLiteral("public.png")}, in.get(), bytes.get(), err.get())
                .run({QStringLiteral("read"), QStringLiteral("2")});
        });
        // Keeps the server answering while the command runs, as run() does.
        while (result.wait_for(0ms) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(result.get(), 0);
    }
    EXPECT_EQ(bytes.text(), png);
    // toInt() gives 0 for a JSON string, so this also shows that the word 2 was sent as a number.
    EXPECT_EQ(heard.last().arguments.value(QStringLiteral("index")).toInt(), 2);
    EXPECT_EQ(heard.last().arguments.value(QStringLiteral("type")).toString(), QStringLiteral("public.png"));
}

TEST_F(CommandLineTest, RefusalsAndASilentDisplayEndWithStatusOne)
{
    answer = InstanceProtocol::error(QStringLiteral("there is no clipboard 7 in the current set"));
    // With JSON output a refusal goes to standard output as an object too. The status is 1, as the
    // words were right and the request failed; 2 is kept for wrong words.
    EXPECT_EQ(run({QStringLiteral("paste"), QStringLiteral("7")}, {true, {}, {}}), 1);
    const QJsonObject object = QJsonDocument::fromJson(out.text().trimmed()).object();
    EXPECT_FALSE(object.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(
        object.value(QStringLiteral("error")).toString(), QStringLiteral("there is no clipboard 7 in the current set"));

    // With the server gone nobody listens on the socket, and the command has to say so and end.
    server.reset();
    EXPECT_EQ(run({QStringLiteral("sets")}), 1);
    EXPECT_TRUE(err.text().contains("not running"));
}

TEST(InstanceProtocolTest, RequestsOfScriptsAreCheckedBeforeTheProgramHearsThem)
{
    // These lines go straight to parse(), without a socket. The refused ones lack a needed field,
    // give the index as a string, carry a field the command does not take, name a command that is
    // not accepted, or are an array, cut short or no JSON at all.
    const struct
    {
        const char *line;
        bool accepted;
    } cases[] = {
        {R"({"command":"list"})", true},
        {R"({"command":"list","set":"Work"})", true},
        {R"({"command":"read","index":3,"type":"public.html"})", true},
        {R"({"command":"add","text":"aGk="})", true},
        {R"({"command":"paste","index":1})", true},
        {R"({"command":"sets"})", true},
        {R"({"command":"select-set","name":"Work"})", true},
        {R"({"command":"import","path":"/tmp/a.qbe"})", true},
        {R"({"command":"search","text":"words"})", true},
        {R"({"command":"search"})", false},
        {R"({"command":"read"})", false},
        {R"({"command":"read","index":"3"})", false},
        {R"({"command":"list","set":"Work","path":"/etc/passwd"})", false},
        {R"({"command":"quit"})", false},
        {R"({"command":"rm"})", false},
        {R"(["list"])", false},
        {R"({"command":"list")", false},
        {"list", false},
    };
    for (const auto &c : cases) {
        const InstanceProtocol::Request request = InstanceProtocol::parse(QByteArray(c.line));
        // A refused line comes back with an empty command; the error text is printed if the check
        // fails.
        EXPECT_EQ(!request.command.isEmpty(), c.accepted) << c.line << ": " << request.error.toStdString();
    }
}

} // namespace
} // namespace quillbox::test
