#pragma once
// The Nordic ID reader of the earlier reader design. Each operation opens a
// NUR API handle of its own (automatic USB connection) and frees it before
// it returns; it never uses a RavelVeror.

#include "readers/old/readergeneral.h"

#include <QString>
#include <QStringList>

class ReaderVeror : public ReaderGeneral
{
    Q_OBJECT
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)
    Q_PROPERTY(QString readermodel READ readermodel CONSTANT)
    Q_PROPERTY(bool isWaiting READ isWaiting WRITE setIsWaiting NOTIFY isWaitingChanged)
    Q_PROPERTY(QStringList epcs READ epcs NOTIFY epcsChanged)
    Q_PROPERTY(double signalstrength READ signalstrength WRITE setSignalstrength NOTIFY signalstrengthChanged)

public:
    explicit ReaderVeror(QObject *parent = nullptr);

    bool connected() const { return m_connected; }
    QString readermodel() const { return QStringLiteral("veror"); }
    bool isWaiting() const { return m_isWaiting; }
    QStringList epcs() const { return m_epcs; }
    double signalstrength() const { return m_signalstrength; }

    void setConnected(bool connected);
    void setIsWaiting(bool isWaiting);

    // The EPC (lower-case hex) of the last tag one inventory lists; empty
    // when none or on a failure (then writingFailed).
    QString findTag();
    // This design links no tags: always 0.
    int findTaggedProduct(const QString &epc);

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
    void epcsChanged(QStringList arg);
    void signalstrengthChanged(double arg);

public slots:
    void reset();
    void write(int product_id);
    void rewriteTag(QString currentepc, int product_id);
    void setSignalstrength(double arg);

private:
    bool m_connected = false;
    bool m_isWaiting = false;
    QStringList m_epcs;
    double m_signalstrength = 0;
};
