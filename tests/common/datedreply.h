#pragma once
// An answer of the server whose Date header tells `serverMs`, for the
// device's clock measure (ServerClock::measure).

#include <QDateTime>
#include <QLocale>
#include <QNetworkReply>

class DatedReply : public QNetworkReply
{
public:
    explicit DatedReply(qint64 serverMs)
    {
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(serverMs, Qt::UTC);
        setRawHeader("Date", QLocale::c().toString(t, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1());
        open(QIODevice::ReadOnly);
    }
    void abort() override {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
};
