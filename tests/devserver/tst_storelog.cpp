// The local Ravel server's store while it runs: the database's log is
// copied back into the database as requests come, so it stays small
// however many uploads there are.

#include "common/devserverprocess.h"
#include "common/testenv.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest/QtTest>

class TestStoreLog : public QObject
{
    Q_OBJECT

private slots:
    void logStaysBoundedOverManyUploads();

private:
    QJsonObject post(DevServerProcess &srv, const QString &path, const QJsonObject &message)
    {
        QByteArray body;
        srv.request("POST", path, QJsonDocument(message).toJson(QJsonDocument::Compact), &body);
        return QJsonDocument::fromJson(body).object();
    }
};

void TestStoreLog::logStaysBoundedOverManyUploads()
{
    if (!DevServerProcess::available())
        QSKIP("ravel-devserver is not built");
    QTemporaryDir dir;
    DevServerProcess srv;
    QVERIFY2(srv.start(dir.path(), {"--demo-products", "40"}), qPrintable(srv.errorString()));
    const QString database = dir.filePath("devserver-store/devserver.db");
    const QString log = database + "-wal";

    // One-row uploads of the demo device, each its own operation; a log
    // that is never copied back grows by tens of kB with each.
    QCOMPARE(post(srv, "syncapi/login", QJsonObject{{"username", "demo"}, {"password", "demo"}, {"device_id", 1}})
                 .value("result").toString(),
             QString("success"));
    constexpr int kUploads = 3000;
    constexpr qint64 kBound = 24ll * 1024 * 1024;
    qint64 largest = 0;
    for (int i = 0; i < kUploads; ++i) {
        const QString now = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
        QJsonObject m{{"username", "demo"}, {"password", "demo"}, {"device_id", 1}, {"thissyncdate", now}};
        QJsonObject open = m;
        open.insert("dbtotals", QJsonObject{{"brands", 1}});
        const qint64 sync_id = post(srv, "syncapi/syncupload", open).value("sync_id").toVariant().toLongLong();
        QVERIFY(sync_id > 0);
        QJsonObject page = m;
        page.insert("syncdata", QJsonObject{{"brands", QJsonArray{QJsonObject{
            {"brand_id", 100000 + i}, {"title", QStringLiteral("Logged %1").arg(i)}, {"created", now}, {"modified", now}}}}});
        QCOMPARE(post(srv, QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page).value("result").toString(),
                 QString("success"));
        QCOMPARE(post(srv, QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), m).value("result").toString(),
                 QString("success"));
        largest = qMax(largest, QFileInfo(log).size());
        QVERIFY2(largest <= kBound, qPrintable(QStringLiteral("the log holds %1 bytes after %2 uploads")
                                                   .arg(largest).arg(i + 1)));
    }
    // The rows went back into the database itself.
    QVERIFY2(QFileInfo(database).size() > 1024 * 1024, qPrintable(QString::number(QFileInfo(database).size())));
    QCOMPARE(srv.storeRows("SELECT COUNT(*) FROM brands WHERE title LIKE 'Logged %'"), QStringList{QString::number(kUploads)});
}

RAVEL_TEST_MAIN(TestStoreLog)
#include "tst_storelog.moc"
