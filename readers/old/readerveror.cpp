/*
 * Finds and rewrites a tag through short sessions of OldNurSession, and reports each outcome by
 * signal. write() runs findTag, then findTaggedProduct, then rewriteTag, and stops at the first
 * step that gives a reason to. No handle or tag is remembered between calls.
 */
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
    // One failure text serves both open and read, so either error ends in the same writingFailed
    // below.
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
    // An empty EPC also follows a failed read, so the caller can then get writingFailed from
    // findTag and noTagsFound from here.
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
    if (OldNurSession::rewriteTag(currentepc, product_id, "ReaderVeror"))
        emit writingComplete();
    else
        emit writingFailed();
}
