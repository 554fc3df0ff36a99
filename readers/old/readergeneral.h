#pragma once
// Base of an earlier reader design, kept beside RavelReader. Nothing in the
// program creates these classes.

#include <QObject>
#include <QStringList>

class ReaderGeneral : public QObject
{
    Q_OBJECT
public:
    explicit ReaderGeneral(QObject *parent = nullptr);

signals:
    void epcsChanged(QStringList arg);

public slots:
    // No reader of this design scans: it does nothing.
    virtual void scan();
};
