/*
 * A print request completes within the call itself: saveSettings() runs before printed() is
 * emitted, so directly connected slots run after the settings were saved.
 */
#include "printeremulator.h"

#include <QDebug>

PrinterEmulator::PrinterEmulator(QWidget *parent)
    : LabelPrinter(parent)
{
}

PrinterEmulator::~PrinterEmulator() = default;

void PrinterEmulator::printQueuedLabels()
{
    qDebug() << "printQueuedLabels";
    saveSettings();
    emit printed();
}

void PrinterEmulator::setAddtoinventory(const QString &addtoinventory)
{
    if (m_addtoinventory == addtoinventory)
        return;
    m_addtoinventory = addtoinventory;
    emit addtoinventoryChanged(m_addtoinventory);
}
