#pragma once
// An earlier controller for one Nordic ID reader on USB, kept beside
// RavelController; nothing in the program creates it. It runs a background
// scan that starts an inventory stream and logs what the reader reports,
// and a blocking tag write that gives a tag a new EPC linked to a product.

#include "platform/nurapi/nurapi.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QMutex>
#include <QObject>
#include <QStringList>

class SqlQueryModel;

class ReaderController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)
    Q_PROPERTY(QString readermodel READ readermodel CONSTANT)
    Q_PROPERTY(bool isWaiting READ isWaiting WRITE setIsWaiting NOTIFY isWaitingChanged)
    Q_PROPERTY(SqlQueryModel *products READ products CONSTANT)
    Q_PROPERTY(int productsfound READ productsfound NOTIFY productsfoundChanged)
    Q_PROPERTY(QStringList epcs READ epcs NOTIFY epcsChanged)
    Q_PROPERTY(double signalstrength READ signalstrength WRITE setSignalstrength NOTIFY signalstrengthChanged)

public:
    explicit ReaderController(QObject *parent = nullptr);
    // Waits for a running scan, then stops its stream and frees its handle.
    ~ReaderController() override;

    bool connected() const { return m_connected; }
    QString readermodel() const { return QStringLiteral("veror"); }
    bool isWaiting() const { return m_isWaiting; }
    SqlQueryModel *products() const { return m_products; }
    int productsfound() const { return m_productsfound; }
    QStringList epcs() const;
    double signalstrength() const { return m_signalstrength; }
    bool busy() const { return m_busy; }

    void setConnected(bool connected);
    void setIsWaiting(bool isWaiting);

    // The product linked to a live transponder with this EPC, 0 for none.
    int findTaggedProduct(const QString &epc);
    // The running scan task (tests wait for it).
    QFuture<void> scanFuture() const { return m_future; }

signals:
    void connectedChanged();
    void findingTag();
    void noTagsFound();
    void rewriteConfirmation(QString currentepc, int product_id);
    void writingTag();
    void writingFailed();
    void writingComplete();
    void isWaitingChanged();
    void productsfoundChanged();
    void epcsChanged();
    void signalstrengthChanged(double arg);

public slots:
    void reset();
    void scan();
    void doScan();
    void scanComplete();
    void write(int product_id);
    void rewriteTag(QString currentepc, int product_id);
    void setSignalstrength(double arg);

private:
    static void scanNotification(NUR_HANDLE hApi, uint32_t timestamp, int type, const void *data, int dataLen);
    // Stops the stream of the previous scan and frees its handle (under m_mutex).
    void releaseScanHandle();
    // The EPC (upper-case hex) of the last tag one inventory lists; empty on
    // none or a failure (then writingFailed).
    QString readTag();

    bool m_connected = false;
    bool m_isWaiting = false;
    SqlQueryModel *m_products = nullptr;
    int m_productsfound = 0;
    QStringList m_epcs;
    mutable QMutex m_epcsLock;
    double m_signalstrength = 0;

    bool m_busy = false;
    QMutex m_mutex;
    QFuture<void> m_future;
    QFutureWatcher<void> m_watcher;
    NUR_HANDLE m_scanHandle = NUR_INVALID_HANDLE;
};
