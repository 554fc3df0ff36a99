#include "readerveror.h"

#include "readers/old/oldnursession.h"
#include "readers/ravelveror.h"
#include "readers/tagepc.h"

#include <QDebug>

ReaderVeror::ReaderVeror(QObject *parent)
    : ReaderGeneral(parent)
{
}

void ReaderVeror::setConnected(bool connected)
{
    m_connected = connected;
    emit connectedChanged();
}

void ReaderVeror::setIsWaiting(bool isWaiting)
{
    m_isWaiting = isWaiting;
    emit isWaitingChanged();
}

void ReaderVeror::setSignalstrength(double arg)
{
    if (m_signalstrength == arg)
        return;
    m_signalstrength = arg;
    emit signalstrengthChanged(arg);
}

void ReaderVeror::reset()
{
}

QString ReaderVeror::findTag()
{
    QString failure;
    const NUR_HANDLE h = OldNurSession::open(&failure);
    QString epc;
    if (h != NUR_INVALID_HANDLE)
        epc = OldNurSession::readLastTag(h, false, &failure);
    OldNurSession::close(h);
    if (!failure.isEmpty()) {
        qDebug().noquote() << failure;
        emit writingFailed();
    }
    return epc;
}

int ReaderVeror::findTaggedProduct(const QString &epc)
{
    qDebug() << "findTaggedProduct: " << epc;
    return 0;
}

void ReaderVeror::write(int product_id)
{
    const QString epc = findTag();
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

void ReaderVeror::rewriteTag(QString currentepc, int product_id)
{
    QString failure;
    const NUR_HANDLE h = OldNurSession::open(&failure);
    if (h == NUR_INVALID_HANDLE) {
        qDebug().noquote() << failure;
        emit writingFailed();
        return;
    }

    const QString newepc = TagEpc::next();
    qDebug() << newepc;

    // At the module's current power.
    const int rc = OldNurSession::writeEpc(h, QByteArray::fromHex(currentepc.toLatin1()),
                                           QByteArray::fromHex(newepc.toLatin1()));
    OldNurSession::close(h);
    if (rc != NUR_NO_ERROR) {
        qDebug().noquote() << RavelVeror::nurErrorName(rc) + QStringLiteral("NurApiWriteTagByEPC failed") << rc;
        emit writingFailed();
        return;
    }
    qDebug() << "NurApiWriteTagByEPC succeeded";

    // Complete only once the new EPC leads to its product.
    QString error;
    if (!OldNurSession::recordTag(newepc, product_id, &error)) {
        qDebug() << "ReaderVeror::rewriteTag: the tag was written but not recorded:" << error;
        emit writingFailed();
        return;
    }
    emit writingComplete();
}
