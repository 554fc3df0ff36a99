// The local Ravel server under load: a refused body is answered, not reset,
// on every route; a media upload goes to disk whole; a large body on a slow
// link arrives while a trickle is cut off; bodies that send nothing give way
// to new connections at the cap without harm to the others.

#include "common/devserverprocess.h"
#include "common/testenv.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

QByteArray basic(const QByteArray &user, const QByteArray &password)
{
    return "Basic " + (user + ':' + password).toBase64();
}

// A user's media folder, named as the device names it.
QString mediaFolder(const QByteArray &user)
{
    return QString::fromLatin1(QCryptographicHash::hash(user.toLower() + "+wimbrPEAT", QCryptographicHash::Md5).toHex());
}

QByteArray multipart(const QByteArray &filename, const QByteArray &content)
{
    return "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + filename
           + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n--XyZ--\r\n";
}

QByteArray loginWithPad(int padBytes)
{
    return R"({"username":"demo","password":"demo","pad":")" + QByteArray(padBytes, 'x') + "\"}";
}

// A request whose body the test sends as it likes; its answer once the
// server has given it.
class SlowRequest
{
public:
    SlowRequest(int port, const QByteArray &path, const QByteArray &body) : m_body(body)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        if (!m_socket.waitForConnected(5000))
            return;
        m_socket.write("POST /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                       "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                       + "\r\n\r\n");
        m_socket.waitForBytesWritten(5000);
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_answer += m_socket.readAll(); });
    }
    // Sends the next `bytes` of the body (all that is left when -1).
    void send(int bytes = -1)
    {
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            return;
        const QByteArray piece = m_body.mid(m_sent, bytes);
        m_sent += piece.size();
        m_socket.write(piece);
        m_socket.flush();
    }
    bool allSent() const { return m_sent == m_body.size(); }
    bool closed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    // The answer's status (0 while there is none) and body.
    int status() const
    {
        const QList<QByteArray> line = m_answer.left(m_answer.indexOf("\r\n")).split(' ');
        return line.size() > 1 && m_answer.contains("\r\n\r\n") ? line[1].toInt() : 0;
    }
    QJsonObject reply() const { return QJsonDocument::fromJson(m_answer.mid(m_answer.indexOf("\r\n\r\n") + 4)).object(); }

private:
    QTcpSocket m_socket;
    QByteArray m_body;
    int m_sent = 0;
    QByteArray m_answer;
};

} // namespace

class TestDevServerLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedBodiesAreAnswered_data();
    void refusedBodiesAreAnswered();
    void uploadIsStoredWhole();
    void slowBodyIsBoundedByItsRate();
    void slowBodiesGiveWayAtTheCap();
    void tricklingBodiesGiveWayToANewConnection();

private:
    bool loginWorks();

    QTemporaryDir m_dir;
    DevServerProcess m_srv;
};

void TestDevServerLoad::initTestCase()
{
    if (!DevServerProcess::available())
        QSKIP("ravel-devserver is not built");
    QVERIFY(m_dir.isValid());
    // A budget smaller than the refused bodies below (what a body's parse
    // takes counts too: three times a long string's length).
    QVERIFY2(m_srv.start(m_dir.path(), {"--demo-products", "5", "--body-budget", QString::number(4 * 1024 * 1024)}),
             qPrintable(m_srv.errorString()));
}

bool TestDevServerLoad::loginWorks()
{
    QByteArray reply;
    return m_srv.request("POST", "syncapi/login", R"({"username":"demo","password":"demo"})", &reply) == 200
           && QJsonDocument::fromJson(reply).object().value("task").toString() == "login";
}

void TestDevServerLoad::refusedBodiesAreAnswered_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errormsg");

    // Each body is larger than the budget and than what sockets buffer: the
    // client is still sending when the server refuses it.
    const QByteArray large(6 * 1024 * 1024, 'x');
    const QByteArray upload = multipart("a.bin", large);
    const QString demoFolder = "imagecache/" + mediaFolder("demo") + "/products/";
    const QPair<QByteArray, QByteArray> form{"Content-Type", "multipart/form-data; boundary=XyZ"};
    QTest::newRow("unknown address") << QByteArray("POST") << "no/such/route" << Headers() << large << 404
                                     << "Unknown address";
    QTest::newRow("method without a route") << QByteArray("PUT") << "syncapi/login" << Headers() << large << 404
                                            << "Unknown address";
    QTest::newRow("body on a request that takes none") << QByteArray("GET") << "health" << Headers() << large << 413
                                                       << "not accepted";
    QTest::newRow("upload without credentials") << QByteArray("POST") << demoFolder << Headers{form} << upload << 401
                                                << "Incorrect username or password";
    QTest::newRow("upload, wrong password") << QByteArray("POST") << demoFolder
                                            << Headers{form, {"Authorization", basic("demo", "clerk")}} << upload << 401
                                            << "Incorrect username or password";
    QTest::newRow("upload into another's folder") << QByteArray("POST") << demoFolder
                                                  << Headers{form, {"Authorization", basic("clerk", "clerk")}} << upload
                                                  << 403 << "right to store files";
    QTest::newRow("sync body over the budget") << QByteArray("POST") << "syncapi/login" << Headers()
                                               << loginWithPad(large.size()) << 503 << "busy";
    QTest::newRow("control body over its cap") << QByteArray("POST") << "__control/fail" << Headers() << large << 413
                                               << "larger than";
}

void TestDevServerLoad::refusedBodiesAreAnswered()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(Headers, headers);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, errormsg);
    QByteArray reply;
    QCOMPARE(m_srv.request(method, path, body, &reply, headers), status);
    QVERIFY2(QJsonDocument::fromJson(reply).object().value("errormsg").toString().contains(errormsg), reply.constData());
    // Nothing of it is held, and the server goes on serving.
    QByteArray figures;
    QCOMPARE(m_srv.request("GET", "__control/budget", QByteArray(), &figures), 200);
    QCOMPARE(QJsonDocument::fromJson(figures).object().value("inuse").toDouble(), 0.0);
    QVERIFY(loginWorks());
}

void TestDevServerLoad::uploadIsStoredWhole()
{
    // Several megabytes with the start of the form's boundary inside.
    QByteArray content;
    QRandomGenerator random(7);
    while (content.size() < 5 * 1024 * 1024) {
        const quint32 word = random.generate();
        content.append(reinterpret_cast<const char *>(&word), sizeof word);
        if (content.size() % 65536 == 0)
            content += "\r\n--Xy\r\n-";
    }
    QByteArray other = content;
    other[other.size() / 2] = char(other[other.size() / 2] ^ 1);

    const QString folder = "imagecache/" + mediaFolder("demo");
    const Headers headers{{"Content-Type", "multipart/form-data; boundary=XyZ"}, {"Authorization", basic("demo", "demo")}};
    auto upload = [&](const QByteArray &data) {
        QByteArray reply;
        const int status = m_srv.request("POST", folder + "/products/", multipart("big.bin", data), &reply, headers);
        if (status != 200)
            return QStringLiteral("%1 %2").arg(status).arg(QString::fromUtf8(reply));
        return QJsonDocument::fromJson(reply).object().value("success").toObject().value("filename").toString();
    };
    // The same content is the same file; other content takes a name of its own.
    QCOMPARE(upload(content), QString("ravel://products/source/big.bin"));
    QCOMPARE(upload(content), QString("ravel://products/source/big.bin"));
    QCOMPARE(upload(other), QString("ravel://products/source/big-1.bin"));

    QByteArray stored;
    QCOMPARE(m_srv.request("GET", folder + "/products/source/big.bin", QByteArray(), &stored, {headers[1]}), 200);
    QVERIFY(stored == content);
    QCOMPARE(m_srv.request("GET", folder + "/products/source/big-1.bin", QByteArray(), &stored, {headers[1]}), 200);
    QVERIFY(stored == other);
    // The folder lists those two and nothing half written.
    QByteArray list;
    QCOMPARE(m_srv.request("GET", folder + "/", QByteArray(), &list, {headers[1]}), 200);
    const QStringList names = QJsonDocument::fromJson(list).object().keys();
    QCOMPARE(names, (QStringList{"ravel://products/source/big-1.bin", "ravel://products/source/big.bin"}));
}

void TestDevServerLoad::slowBodyIsBoundedByItsRate()
{
    // A large body on a slow but steady link, sent for longer than any
    // fixed bound on a read, arrives whole; a body that trickles a byte at
    // a time is cut off, while the first still goes on.
    SlowRequest steady(m_srv.port(), "syncapi/login", loginWithPad(1200 * 1024));
    SlowRequest trickle(m_srv.port(), "syncapi/login", loginWithPad(1000));
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        steady.send(24 * 1024);
        trickle.send(1);
    });
    pace.start(250);
    QTRY_VERIFY_WITH_TIMEOUT(trickle.closed(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(steady.allSent(), 60000);
    pace.stop();
    QTRY_VERIFY_WITH_TIMEOUT(steady.status() != 0, 30000);
    QCOMPARE(steady.status(), 200);
    QCOMPARE(steady.reply().value("task").toString(), QString("login"));
}

void TestDevServerLoad::slowBodiesGiveWayAtTheCap()
{
    // One body that keeps coming, then as many that send nothing after
    // their first byte as fill the connections one address may hold.
    SlowRequest steady(m_srv.port(), "syncapi/login", loginWithPad(1024 * 1024));
    steady.send(1);
    std::vector<std::unique_ptr<SlowRequest>> slow;
    for (int i = 0; i < 127; ++i) {
        slow.push_back(std::make_unique<SlowRequest>(m_srv.port(), "syncapi/login", loginWithPad(1000)));
        slow.back()->send(1);
    }
    int pieces = 0;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        steady.send(4096);
        ++pieces;
    });
    pace.start(100);
    QTRY_VERIFY(pieces >= 3);

    // New requests are served: the quiet bodies make room for them.
    QByteArray reply;
    QCOMPARE(m_srv.request("GET", "health", QByteArray(), &reply), 200);
    QVERIFY(loginWorks());
    QTRY_VERIFY(std::any_of(slow.begin(), slow.end(), [](const std::unique_ptr<SlowRequest> &r) { return r->closed(); }));
    // The body that kept coming goes on to its answer.
    pace.stop();
    QVERIFY(!steady.closed());
    steady.send();
    QTRY_VERIFY_WITH_TIMEOUT(steady.status() != 0, 30000);
    QCOMPARE(steady.status(), 200);
    QCOMPARE(steady.reply().value("task").toString(), QString("login"));
}

void TestDevServerLoad::tricklingBodiesGiveWayToANewConnection()
{
    // As many bodies as one address may hold, each sending a byte so often
    // that none is ever quiet for long, yet far below the rate floor, for
    // more than a second. A server of its own lets them trickle past the
    // grace however slowly a loaded machine runs this test: the cap decides
    // here, not the rate floor.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DevServerProcess server;
    QVERIFY2(server.start(dir.path(), {"--demo-products", "5", "--body-grace", "600000"}),
             qPrintable(server.errorString()));
    std::vector<std::unique_ptr<SlowRequest>> trickling;
    for (int i = 0; i < 128; ++i) {
        trickling.push_back(std::make_unique<SlowRequest>(server.port(), "syncapi/login", loginWithPad(1000)));
        trickling.back()->send(1);
    }
    int bytes = 1;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        for (const auto &request : trickling)
            request->send(1);
        ++bytes;
    });
    pace.start(100);
    QTRY_VERIFY(bytes >= 15);
    auto closedCount = [&] {
        return std::count_if(trickling.begin(), trickling.end(),
                             [](const std::unique_ptr<SlowRequest> &r) { return r->closed(); });
    };
    // A client connects and has not sent its request yet: one trickle makes
    // room for it.
    QTcpSocket waiting;
    waiting.connectToHost(QStringLiteral("127.0.0.1"), quint16(server.port()));
    QVERIFY(waiting.waitForConnected(5000));
    QTRY_COMPARE(closedCount(), 1l);
    // Another trickle connects: a trickle gives way again, not the client.
    trickling.push_back(std::make_unique<SlowRequest>(server.port(), "syncapi/login", loginWithPad(1000)));
    trickling.back()->send(1);
    QTRY_VERIFY(closedCount() == 2 || waiting.state() != QAbstractSocket::ConnectedState);
    QCOMPARE(waiting.state(), QAbstractSocket::ConnectedState);
    waiting.write("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    while (waiting.waitForReadyRead(10000))
        answer += waiting.readAll();
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
}

RAVEL_TEST_MAIN(TestDevServerLoad)
#include "tst_load.moc"
