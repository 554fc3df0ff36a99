// The server's record of column writes (what a column held before another
// device wrote it) is pruned as downloads go by: a write stays while a
// device's downloads may start before it, and the newest stays always, so
// that a write made after a pruning is never taken for one that a device's
// download had brought.

#include "common/devserverprocess.h"
#include "common/testenv.h"
#include "common/timetext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest/QtTest>

class TestColumnWrites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writeAfterADownloadStartIsKept();
    void writeAfterAPruningIsNotTakenForADownloadedOne();

private:
    QJsonObject send(const QString &path, const QJsonObject &message);
    QJsonObject message(qint64 device, const QString &lastsync, const QString &thissync) const;
    // A device of its own at location 1.
    qint64 placedDevice(const QString &title);
    // A single-message sync: the product's description as `description`
    // (nothing when empty), then the download.
    QString sync(qint64 device, const QString &lastsync, const QString &thissync, const QString &description);
    // The product whole, with a new title and `description`, in an
    // upload's pages.
    QString uploadPages(qint64 device, const QString &lastsync, const QString &thissync, const QString &title,
                        const QString &description);
    // As if the column writes stored so far had been made `seconds` earlier.
    bool ageWrites(int seconds);
    QString description() const;

    QTemporaryDir m_dir;
    DevServerProcess m_srv;
    QString m_product;
    QString m_created;
};

void TestColumnWrites::initTestCase()
{
    if (!DevServerProcess::available())
        QSKIP("ravel-devserver is not built");
    QVERIFY2(m_srv.start(m_dir.path(), {"--demo-products", "10"}), qPrintable(m_srv.errorString()));
    m_product = m_srv.storeRows("SELECT product_id FROM products ORDER BY product_id LIMIT 1").value(0);
    m_created = m_srv.storeRows("SELECT created FROM products WHERE product_id=?", {m_product}).value(0);
    QVERIFY(!m_product.isEmpty() && !m_created.isEmpty());
}

QJsonObject TestColumnWrites::send(const QString &path, const QJsonObject &message)
{
    QByteArray body;
    m_srv.request("POST", path, QJsonDocument(message).toJson(), &body);
    return QJsonDocument::fromJson(body).object();
}

QJsonObject TestColumnWrites::message(qint64 device, const QString &lastsync, const QString &thissync) const
{
    return QJsonObject{{"username", "demo"}, {"password", "demo"}, {"device_id", device}, {"app_version", "1.3.31"},
                       {"app_build", "2112061759"}, {"app_platform", "windows"}, {"lastsyncdate", lastsync},
                       {"thissyncdate", thissync}};
}

qint64 TestColumnWrites::placedDevice(const QString &title)
{
    QJsonObject copy = message(0, "0000-00-00 00:00:00", nowText());
    copy.insert("task", "clean_copy");
    copy.insert("location_id", 1);
    copy.insert("device_title", title);
    return send(QString(), copy).value("device_id").toVariant().toLongLong();
}

QString TestColumnWrites::sync(qint64 device, const QString &lastsync, const QString &thissync, const QString &description)
{
    QJsonObject m = message(device, lastsync, thissync);
    m.insert("task", "sync");
    QJsonObject data;
    if (!description.isEmpty())
        data.insert("products", QJsonArray{QJsonObject{{"product_id", m_product.toLongLong()}, {"title", "Frame"},
                                                       {"description", description}, {"created", m_created},
                                                       {"modified", nowText()}}});
    m.insert("syncdata", data);
    return send(QString(), m).value("result").toString();
}

QString TestColumnWrites::uploadPages(qint64 device, const QString &lastsync, const QString &thissync,
                                      const QString &title, const QString &description)
{
    const QJsonObject m = message(device, lastsync, thissync);
    QJsonObject start = m;
    start.insert("dbtotals", QJsonObject{{"products", 1}});
    const qint64 upload = send("syncapi/syncupload", start).value("sync_id").toVariant().toLongLong();
    QJsonObject page = m;
    page.insert("syncdata", QJsonObject{{"products", QJsonArray{QJsonObject{
        {"product_id", m_product.toLongLong()}, {"title", title}, {"description", description},
        {"created", m_created}, {"modified", nowText()}}}}});
    const QString stored = send(QStringLiteral("syncapi/syncupload/%1").arg(upload), page).value("result").toString();
    return stored == "success" ? send(QStringLiteral("syncapi/synccomplete/%1").arg(upload), m).value("result").toString()
                               : stored;
}

bool TestColumnWrites::ageWrites(int seconds)
{
    return m_srv.storeExec("UPDATE srv_columnwrites SET written=datetime(written, ?)",
                           {QStringLiteral("-%1 seconds").arg(seconds)});
}

QString TestColumnWrites::description() const
{
    return m_srv.storeRows("SELECT title || '|' || IFNULL(description, '') FROM products WHERE product_id=?",
                           {m_product}).value(0);
}

void TestColumnWrites::writeAfterADownloadStartIsKept()
{
    // This device's downloads start an hour back; another device described
    // the product ten minutes ago, and wrote something else since, so that
    // this write is not the newest. A pruning keeps it: the device, sending
    // the product as it had it an hour ago, keeps the later description.
    const QString original = m_srv.storeRows("SELECT IFNULL(description, '') FROM products WHERE product_id=?",
                                             {m_product}).value(0);
    const qint64 self = placedDevice("Late");
    const qint64 other = placedDevice("Describer");
    QVERIFY(self > 0 && other > 0);
    const QString hourAgo = nowText(-3600);
    QCOMPARE(sync(self, hourAgo, nowText(), QString()), QString("success"));
    QCOMPARE(sync(other, nowText(-60), nowText(), "Described elsewhere"), QString("success"));
    QCOMPARE(sync(other, nowText(-60), nowText(), "Described again"), QString("success"));
    QVERIFY(ageWrites(600));
    QCOMPARE(sync(other, nowText(-60), nowText(), QString()), QString("success")); // a download prunes

    QCOMPARE(uploadPages(self, hourAgo, nowText(1), "Retitled", original), QString("success"));
    QCOMPARE(description(), QString("Retitled|Described again"));
}

void TestColumnWrites::writeAfterAPruningIsNotTakenForADownloadedOne()
{
    // This device's sync brings another device's description and marks the
    // writes it brought; a pruning then leaves only the newest write. The
    // other device describes the product again, and this device, in the
    // same operation, sends the product with the description it had: the
    // later description stays.
    const qint64 self = placedDevice("Marked");
    const qint64 other = placedDevice("Redescriber");
    QVERIFY(self > 0 && other > 0);
    QCOMPARE(sync(other, nowText(-60), nowText(), "First description"), QString("success"));
    QVERIFY(ageWrites(2 * 24 * 3600));
    const QString lastsync = nowText(-60);
    const QString operation = nowText();
    QCOMPARE(sync(self, lastsync, operation, QString()), QString("success")); // brings it, and prunes
    QCOMPARE(m_srv.storeRows("SELECT COUNT(*) FROM srv_columnwrites"), QStringList{"1"});

    QCOMPARE(sync(other, nowText(-60), nowText(), "Second description"), QString("success"));
    QCOMPARE(uploadPages(self, lastsync, operation, "Retitled here", "First description"), QString("success"));
    QCOMPARE(description(), QString("Retitled here|Second description"));
}

RAVEL_TEST_MAIN(TestColumnWrites)
#include "tst_columnwrites.moc"
