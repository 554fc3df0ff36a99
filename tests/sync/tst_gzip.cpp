/*
 * Checks the program's gzip framing from both sides: what it compresses must satisfy zlib and
 * match Qt's own deflate output, and what it inflates must respect a size limit and report damage.
 * In the inflate and reply rows an empty error text means success is expected; otherwise the
 * output must be empty and the message must contain that text. The reply test sends its body
 * through a scripted HTTP server and a real network manager, so inflation by Qt's network layer is
 * covered too.
 */
#include "sync/gzipframing.h"
#include "common/gunzip.h"
#include "common/gzippedzeros.h"
#include "common/scriptedserver.h"
#include "common/testenv.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>

namespace {

// The bytes come from the global generator, so they differ from run to run, and a failing row
// cannot be repeated from its name alone.
QByteArray randomBytes(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
}

} // namespace

class TestGzip : public QObject
{
    Q_OBJECT

private slots:
    void roundTripsThroughZlib_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("x");
        QTest::newRow("json message") << QByteArray("{\n    \"username\": \"anna\",\n    \"device_id\": 3\n}\n");
        QTest::newRow("repetitive 1 MB") << QByteArray(1 << 20, 'a');
        QTest::newRow("random 100 kB") << randomBytes(100000);
        QTest::newRow("utf-8") << QStringLiteral("Größe ÅØ 日本").toUtf8();
    }

    void roundTripsThroughZlib()
    {
        QFETCH(QByteArray, input);
        const QByteArray member = GzipFraming::gzipCompress(input);
        QByteArray back;
        QVERIFY2(zlibGunzip(member, &back), "zlib rejected the member");
        QCOMPARE(back, input);

        // Fixed header, then CRC-32 and length little-endian at the end.
        QCOMPARE(member.left(10).toHex(), QByteArray("1f8b080000000000000b"));
        // The bytes are read as unsigned, since a plain char of 0x80 or more could be negative and
        // would spread its sign over the result. The top byte is widened before its shift because
        // 0x80 << 24 does not fit an int.
        const auto *tail = reinterpret_cast<const uchar *>(member.constData() + member.size() - 8);
        const quint32 crc = tail[0] | (tail[1] << 8) | (tail[2] << 16) | (quint32(tail[3]) << 24);
        const quint32 size = tail[4] | (tail[5] << 8) | (tail[6] << 16) | (quint32(tail[7]) << 24);
        // The leading :: picks zlib's function; without it the name would resolve to this class's
        // own crc32() slot.
        QCOMPARE(crc, quint32(::crc32(0L, reinterpret_cast<const Bytef *>(input.constData()), uInt(input.size()))));
        QCOMPARE(size, quint32(input.size()));
    }

    void lengthTrailerOf300Bytes()
    {
        const QByteArray member = GzipFraming::gzipCompress(QByteArray(300, 'q'));
        // 300 is 0x012c, so least significant byte first gives 2c 01 00 00. The two low bytes
        // differ, so a swapped order would show.
        QCOMPARE(member.right(4).toHex(), QByteArray("2c010000"));
    }

    void deflateStreamMatchesQCompress()
    {
        const QByteArray input = QByteArray("synchronisation message ").repeated(200);
        const QByteArray zlib = qCompress(input, -1);
        const QByteArray member = GzipFraming::gzipCompress(input);
        // Both wrappers are cut away to compare the bare deflate streams. The member has 10 bytes
        // of header and 8 of trailer, 18 in all. qCompress() puts a 4-byte length and a 2-byte
        // zlib header in front and a 4-byte Adler-32 behind, so 6 bytes are skipped and 10 come
        // off the size.
        QCOMPARE(member.mid(10, member.size() - 18), zlib.mid(6, zlib.size() - 10));
    }

    void crc32_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("empty") << QByteArray() << quint32(0);
        QTest::newRow("check value") << QByteArray("123456789") << quint32(0xCBF43926u);
        QTest::newRow("quick fox") << QByteArray("The quick brown fox jumps over the lazy dog") << quint32(0x414FA339u);
    }

    void crc32()
    {
        QFETCH(QByteArray, input);
        QFETCH(quint32, expected);
        QCOMPARE(GzipFraming::crc32(input), expected);
    }

    void inflate_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("error");
        const QByteArray text = QByteArray("{\"result\":\"success\"}").repeated(1000);
        const QByteArray member = GzipFraming::gzipCompress(text);
        QTest::newRow("within the limit") << member << qint64(1 << 20) << text << QString();
        // The text is 20 bytes repeated 1000 times: a limit of 20000 must pass and 19999 must
        // fail, so the limit is inclusive.
        QTest::newRow("exactly the limit") << member << qint64(text.size()) << text << QString();
        QTest::newRow("one byte past the limit") << member << qint64(text.size() - 1) << QByteArray() << "more than";
        QTest::newRow("cut short") << member.left(member.size() / 2) << qint64(1 << 20) << QByteArray() << "damaged";
        // The length 20000 is stored as 20 4e 00 00, and its last byte becomes 7f. The trailer
        // then claims about 2 GB, far past the limit, yet the error expected is damage: the
        // claimed length alone must not decide.
        QTest::newRow("wrong length trailer") << member.left(member.size() - 1) + '\x7f' << qint64(1 << 20) << QByteArray()
                                              << "damaged";
        QTest::newRow("not gzip") << text << qint64(1 << 20) << QByteArray() << "damaged";
        // Past a few megabytes the body is measured before it is kept.
        const QByteArray large = QByteArray("0123456789abcdef").repeated(20 << 16); // 20 MB
        const QByteArray largeMember = GzipFraming::gzipCompress(large);
        QTest::newRow("large, within the limit") << largeMember << qint64(64 << 20) << large << QString();
        QTest::newRow("large, exactly the limit") << largeMember << qint64(large.size()) << large << QString();
        QTest::newRow("large, one byte past the limit")
            << largeMember << qint64(large.size() - 1) << QByteArray() << "more than";
        // Only the 4-byte length is missing here; the deflate data and the CRC are whole, and it
        // must still count as damage.
        QTest::newRow("large, cut short") << largeMember.left(largeMember.size() - 4) << qint64(64 << 20) << QByteArray()
                                          << "damaged";
    }

    void inflate()
    {
        QFETCH(QByteArray, member);
        QFETCH(qint64, limit);
        QFETCH(QByteArray, expected);
        QFETCH(QString, error);
        QByteArray out;
        QString message;
        QCOMPARE(GzipFraming::gzipInflate(member, &out, limit, &message), error.isEmpty());
        QCOMPARE(out, expected);
        // An empty error is contained in every string, so the success rows put no demand on the
        // message.
        QVERIFY2(message.contains(error), qPrintable(message));
    }

    // Replies are inflated by the program, up to its cap, whether the
    // server or the HTTP layer compressed them.
    void readReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("gzipEncoded");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("ownInflation");
        const QByteArray json = QByteArray("{\"result\":\"success\",\"dbdata\":[]}");
        QTest::newRow("plain") << json << false << json << QString() << true;
        // A request without acceptGzip(): the network layer inflated it.
        QTest::newRow("inflated by the network layer") << GzipFraming::gzipCompress(json) << true << json << QString()
                                                       << false;
        QTest::newRow("gzip") << GzipFraming::gzipCompress(json) << true << json << QString() << true;
        QTest::newRow("gzip cut short") << GzipFraming::gzipCompress(json).left(10) << true << QByteArray() << "damaged"
                                        << true;
        QTest::newRow("small body past the cap")
            << gzippedZeros(GzipFraming::maxInflatedReply + (1 << 20)) << true << QByteArray() << "more than" << true;
    }

    void readReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, gzipEncoded);
        QFETCH(QByteArray, expected);
        QFETCH(QString, error);
        QFETCH(bool, ownInflation);
        // The zeros of the last row inflate to 1 MB past the cap, but the body that travels must
        // itself stay under 4 MB.
        QVERIFY(body.size() < 4 * 1024 * 1024);
        ScriptedServer server;
        server.on("/reply", [&](const httplib::Request &, httplib::Response &res) {
            if (gzipEncoded)
                res.set_header("Content-Encoding", "gzip");
            // Not a type the HTTP layer compresses on its own.
            res.set_content(body.constData(), size_t(body.size()), "application/octet-stream");
        });
        QVERIFY(server.start() > 0);
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(server.baseUrl() + "reply"));
        // Without this call Qt inflates the body itself, and readReply() has to pass on text that
        // is already plain although the server marked it gzip.
        if (ownInflation)
            GzipFraming::acceptGzip(request);
        QNetworkReply *reply = manager.post(request, QByteArray("{}"));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(30000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QByteArray out;
        QString message;
        QCOMPARE(GzipFraming::readReply(reply, &out, &message), error.isEmpty());
        QCOMPARE(out, expected);
        QVERIFY2(message.contains(error), qPrintable(message));
        delete reply;
    }

    void crc32AgreesWithZlib()
    {
        const QByteArray data = randomBytes(65537);
        QCOMPARE(GzipFraming::crc32(data),
                 quint32(::crc32(0L, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()))));
    }
};

RAVEL_TEST_MAIN(TestGzip)
#include "tst_gzip.moc"
