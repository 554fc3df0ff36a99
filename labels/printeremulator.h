#pragma once
// A stand-in for the label printer that stores its settings and prints nothing.

#include "labels/labelprinter.h"

class PrinterEmulator : public LabelPrinter
{
    Q_OBJECT
    Q_PROPERTY(QString addtoinventory READ addtoinventory WRITE setAddtoinventory NOTIFY addtoinventoryChanged)

public:
    explicit PrinterEmulator(QWidget *parent = nullptr);
    ~PrinterEmulator() override;

    QString addtoinventory() const { return m_addtoinventory; }

signals:
    void addtoinventoryChanged(QString addtoinventory);

public slots:
    void printQueuedLabels();
    void setAddtoinventory(const QString &addtoinventory);

private:
    QString m_addtoinventory;
};
