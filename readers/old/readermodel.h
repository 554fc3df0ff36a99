#pragma once
// A model of the earlier reader design that forwards to one reader: its
// scan() scans with the reader and its epcs follow the reader's.

#include <QObject>
#include <QPointer>
#include <QStringList>

class ReaderGeneral;

class ReaderModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList epcs READ epcs WRITE setEpcs NOTIFY epcsChanged)

public:
    explicit ReaderModel(ReaderGeneral *reader, QObject *parent = nullptr);

    QStringList epcs() const { return m_epcs; }
    ReaderGeneral *reader() const { return m_reader; }

signals:
    void epcsChanged(QStringList arg);

public slots:
    void scan();
    void setEpcs(QStringList arg);

private:
    QPointer<ReaderGeneral> m_reader;
    QStringList m_epcs;
};
