#include "readercontroller.h"

#include "app/core/sqlquerymodel.h"
#include "readers/old/oldnursession.h"
#include "app/core/ravelclock.h"
#include "readers/ravelveror.h"
#include "readers/tagepc.h"

#include <QDebug>
#include <QtConcurrent>

ReaderController::ReaderController(QObject *parent)
    : QObject(parent)
    , m_products(new SqlQueryModel(this))
{
    connect(&m_watcher, &QFutureWatcher<void>::finished, this, &ReaderController::scanComplete);
}

ReaderController::~ReaderController()
{
    m_watcher.disconnect(this);
    m_future.waitForFinished();
    QMutexLocker locker(&m_mutex);
    releaseScanHandle();
}

QStringList ReaderController::epcs() const
{
    QMutexLocker locker(&m_epcsLock);
    return m_epcs;
}

void ReaderController::setConnected(bool connected)
{
    m_connected = connected;
    emit connectedChanged();
}

void ReaderController::setIsWaiting(bool isWaiting)
{
    m_isWaiting = isWaiting;
    emit isWaitingChanged();
}

void ReaderController::setSignalstrength(double arg)
{
    if (m_signalstrength == arg)
        return;
    m_signalstrength = arg;
    emit signalstrengthChanged(arg);
}

void ReaderController::reset()
{
    const QString query = QStringLiteral(
        "SELECT p.product_id, p.title, p.image, c.title AS category, b.title AS brand, m.title AS manufacturer "
        "FROM productinstances AS pi LEFT JOIN transponders AS t ON pi.transponder_id = t.transponder_id "
        "LEFT JOIN products AS p ON pi.product_id = p.product_id "
        "LEFT JOIN categories AS c ON p.category_id = c.category_id "
        "LEFT JOIN brands AS b ON p.brand_id = b.brand_id "
        "LEFT JOIN manufacturers AS m ON p.manufacturer_id = m.manufacturer_id "
        "WHERE t.epc IN () GROUP BY t.epc, p.product_id ORDER BY p.title");
    m_products->setQuery(query);
    qDebug().noquote() << query;
    m_productsfound = m_products->rowCount();
    emit productsfoundChanged();
}

void ReaderController::scan()
{
    qDebug() << "ReaderController::scan called";
    if (m_busy) {
        qDebug() << "ReaderController::scan busy";
        return;
    }
    qDebug() << "ReaderController::scan not busy";
    {
        QMutexLocker locker(&m_mutex);
        m_busy = true;
    }
    m_future = QtConcurrent::run(this, &ReaderController::doScan);
    m_watcher.setFuture(m_future);
}

void ReaderController::scanComplete()
{
    QMutexLocker locker(&m_mutex);
    m_busy = false;
}

void ReaderController::releaseScanHandle()
{
    if (m_scanHandle == NUR_INVALID_HANDLE)
        return;
    NurApiStopInventoryStream(m_scanHandle);
    NurApiFree(m_scanHandle);
    m_scanHandle = NUR_INVALID_HANDLE;
}

void ReaderController::doScan()
{
    QMutexLocker locker(&m_mutex);
    {
        QMutexLocker epcsLocker(&m_epcsLock);
        m_epcs.clear();
    }
    qDebug().noquote() << QStringLiteral("Scan Starting (ReaderController):  %1").arg(RavelClock::nowMs());

    // One stream at a time: the previous scan's goes first.
    releaseScanHandle();

    const NUR_HANDLE h = NurApiCreate();
    if (h == NUR_INVALID_HANDLE) {
        qDebug() << "NurApiCreate failed";
        return;
    }
    NurApiSetNotificationCallback(h, &ReaderController::scanNotification);
    NurApiSetLogLevel(h, 2);
    NurApiSetUsbAutoConnect(h, 1);

    int rc = NurApiIsConnected(h);
    if (rc == NUR_NO_ERROR)
        rc = NurApiPing(h, nullptr);
    if (rc == NUR_NO_ERROR)
        rc = NurApiClearTags(h);
    if (rc != NUR_NO_ERROR) {
        qDebug() << "ReaderController::doScan NUR error" << rc;
        NurApiFree(h);
        return;
    }
    NurApiStartInventoryStream(h, 3, 0, 0);
    m_scanHandle = h;
}

void ReaderController::scanNotification(NUR_HANDLE hApi, uint32_t timestamp, int type, const void *data, int dataLen)
{
    Q_UNUSED(timestamp)
    qDebug() << "NURAPICALLBACK Triggered";
    switch (type) {
    case NUR_NOTIFICATION_LOG: {
        const int units = data && dataLen > 0 ? dataLen / 2 : 0;
        QString text = QString::fromUtf16(static_cast<const char16_t *>(data), units);
        text.remove(QChar(0));
        qDebug().noquote() << "NURAPICALLBACK: LOG: " + text;
        break;
    }
    case NUR_NOTIFICATION_TRDISCONNECTED:
        qDebug() << "NURAPICALLBACK: Transport disconnected";
        break;
    case NUR_NOTIFICATION_MODULEBOOT:
        qDebug() << "NURAPICALLBACK: Module booted";
        break;
    case NUR_NOTIFICATION_TRCONNECTED:
        qDebug() << "NURAPICALLBACK: Transport connected";
        break;
    case NUR_NOTIFICATION_INVENTORYSTREAM: {
        qDebug() << "NURAPICALLBACK: INVENTORYSTREAM_DATA available";
        int count = 0;
        int rc = NurApiGetTagCount(hApi, &count);
        if (rc != NUR_NO_ERROR) {
            qDebug() << "NurApiGetTagCount failed" << rc;
            break;
        }
        qDebug() << "NurApiGetTagCount found tags: " << count;
        for (int i = 0; i < count; ++i) {
            NUR_TAG_DATA tag = {};
            if (NurApiGetTagData(hApi, i, &tag) != NUR_NO_ERROR) {
                qDebug() << "NurApiGetTagData failed idx:" << i;
                continue;
            }
            const int length = qMin<int>(tag.epcLen, NUR_MAX_EPC_LENGTH);
            qDebug().noquote() << "Tag Found: "
                                      + QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(tag.epc), length)
                                                                .toHex()
                                                                .toUpper());
        }
        rc = NurApiClearTags(hApi);
        if (rc == NUR_NO_ERROR)
            qDebug() << "NurApiClearTags worked!";
        else
            qDebug() << "NurApiClearTags failed" << rc;
        break;
    }
    default:
        qDebug() << "NURAPICALLBACK: Unhandled notification: " << type;
        break;
    }
}

QString ReaderController::readTag()
{
    QString failure;
    const NUR_HANDLE h = OldNurSession::open(&failure);
    QString epc;
    if (h != NUR_INVALID_HANDLE)
        epc = OldNurSession::readLastTag(h, true, &failure);
    OldNurSession::close(h);
    if (!failure.isEmpty()) {
        qDebug().noquote() << failure;
        emit writingFailed();
    }
    return epc;
}

int ReaderController::findTaggedProduct(const QString &epc)
{
    return OldNurSession::findTaggedProduct(epc);
}

void ReaderController::write(int product_id)
{
    const QString epc = readTag();
    if (epc.isEmpty()) {
        emit noTagsFound();
        qDebug() << "Should stop as no tags found";
        return;
    }
    const int existing = findTaggedProduct(epc);
    if (existing != 0) {
        emit rewriteConfirmation(epc, existing);
        qDebug() << "Should stop as this tag is already linked";
        return;
    }
    rewriteTag(epc, product_id);
}

void ReaderController::rewriteTag(QString currentepc, int product_id)
{
    if (OldNurSession::rewriteTag(currentepc, product_id, "ReaderController"))
        emit writingComplete();
    else
        emit writingFailed();
}
