#include "printeremulator.h"

#include "labels/printersettings.h"

#include <QDebug>

PrinterEmulator::PrinterEmulator(QWidget *parent)
    : QDialog(parent)
{
    m_queuedproducts = new ProductQuantityTableModel(this);
    loadSettings();
}

PrinterEmulator::~PrinterEmulator() = default;

void PrinterEmulator::loadSettings()
{
    m_labelfirst = PrinterSettings::stored(QStringLiteral("labelfirst")).toString();
    m_labelsecond = PrinterSettings::stored(QStringLiteral("labelsecond")).toString();
    m_labelthird = PrinterSettings::stored(QStringLiteral("labelthird")).toString();
    m_labelfourth = PrinterSettings::stored(QStringLiteral("labelfourth")).toString();
    m_labelbarcode = PrinterSettings::stored(QStringLiteral("labelbarcode")).toBool();
    m_labelcurrency = PrinterSettings::stored(QStringLiteral("labelcurrency")).toString();
    m_labellogo = PrinterSettings::stored(QStringLiteral("labellogo")).toString();
    m_labelcustomlogo = PrinterSettings::stored(QStringLiteral("labelcustomlogo")).toString();
    m_labelsize = PrinterSettings::stored(QStringLiteral("labelsize")).toString();
    m_labeldpi = PrinterSettings::stored(QStringLiteral("labeldpi")).toString();
    m_labelfont = PrinterSettings::stored(QStringLiteral("labelfont")).toString();
    m_labelfontwidth = PrinterSettings::stored(QStringLiteral("labelfontwidth")).toString();
    m_labelfontheight = PrinterSettings::stored(QStringLiteral("labelfontheight")).toString();
    m_labellineheight = PrinterSettings::stored(QStringLiteral("labellineheight")).toString();
    m_labelxoffset = PrinterSettings::stored(QStringLiteral("labelxoffset")).toString();
    m_labelyoffset = PrinterSettings::stored(QStringLiteral("labelyoffset")).toString();
    m_labelbarcodeformat = PrinterSettings::stored(QStringLiteral("labelbarcodeformat")).toString();
    m_labelbarcodefield = PrinterSettings::stored(QStringLiteral("labelbarcodefield")).toString();
    m_label_id = PrinterSettings::stored(QStringLiteral("label_id")).toInt();}

void PrinterEmulator::saveSettings()
{
    PrinterSettings::save(this, &m_label_id);
}

void PrinterEmulator::printQueuedLabels()
{
    qDebug() << "printQueuedLabels";
    saveSettings();
    emit printed();
}

void PrinterEmulator::setLabelfirst(const QString &labelfirst)
{
    if (m_labelfirst == labelfirst)
        return;
    m_labelfirst = labelfirst;
    emit labelfirstChanged(m_labelfirst);
}

void PrinterEmulator::setLabelsecond(const QString &labelsecond)
{
    if (m_labelsecond == labelsecond)
        return;
    m_labelsecond = labelsecond;
    emit labelsecondChanged(m_labelsecond);
}

void PrinterEmulator::setLabelthird(const QString &labelthird)
{
    if (m_labelthird == labelthird)
        return;
    m_labelthird = labelthird;
    emit labelthirdChanged(m_labelthird);
}

void PrinterEmulator::setLabelfourth(const QString &labelfourth)
{
    if (m_labelfourth == labelfourth)
        return;
    m_labelfourth = labelfourth;
    emit labelfourthChanged(m_labelfourth);
}

void PrinterEmulator::setLabelbarcode(bool labelbarcode)
{
    if (m_labelbarcode == labelbarcode)
        return;
    m_labelbarcode = labelbarcode;
    emit labelbarcodeChanged(m_labelbarcode);
}

void PrinterEmulator::setLabelcurrency(const QString &labelcurrency)
{
    if (m_labelcurrency == labelcurrency)
        return;
    m_labelcurrency = labelcurrency;
    emit labelcurrencyChanged(m_labelcurrency);
}

void PrinterEmulator::setLabellogo(const QString &labellogo)
{
    if (m_labellogo == labellogo)
        return;
    m_labellogo = labellogo;
    emit labellogoChanged(m_labellogo);
}

void PrinterEmulator::setLabelcustomlogo(const QString &labelcustomlogo)
{
    if (m_labelcustomlogo == labelcustomlogo)
        return;
    m_labelcustomlogo = labelcustomlogo;
    emit labelcustomlogoChanged(m_labelcustomlogo);
}

void PrinterEmulator::setLabelsize(const QString &labelsize)
{
    if (m_labelsize == labelsize)
        return;
    m_labelsize = labelsize;
    emit labelsizeChanged(m_labelsize);
}

void PrinterEmulator::setLabelfont(const QString &labelfont)
{
    if (m_labelfont == labelfont)
        return;
    m_labelfont = labelfont;
    emit labelfontChanged(m_labelfont);
}

void PrinterEmulator::setLabelfontwidth(const QString &labelfontwidth)
{
    if (m_labelfontwidth == labelfontwidth)
        return;
    m_labelfontwidth = labelfontwidth;
    emit labelfontwidthChanged(m_labelfontwidth);
}

void PrinterEmulator::setLabelfontheight(const QString &labelfontheight)
{
    if (m_labelfontheight == labelfontheight)
        return;
    m_labelfontheight = labelfontheight;
    emit labelfontheightChanged(m_labelfontheight);
}

void PrinterEmulator::setLabellineheight(const QString &labellineheight)
{
    if (m_labellineheight == labellineheight)
        return;
    m_labellineheight = labellineheight;
    emit labellineheightChanged(m_labellineheight);
}

void PrinterEmulator::setLabelbarcodeformat(const QString &labelbarcodeformat)
{
    if (m_labelbarcodeformat == labelbarcodeformat)
        return;
    m_labelbarcodeformat = labelbarcodeformat;
    emit labelbarcodeformatChanged(m_labelbarcodeformat);
}

void PrinterEmulator::setLabelbarcodefield(const QString &labelbarcodefield)
{
    if (m_labelbarcodefield == labelbarcodefield)
        return;
    m_labelbarcodefield = labelbarcodefield;
    emit labelbarcodefieldChanged(m_labelbarcodefield);
}

void PrinterEmulator::setAddtoinventory(const QString &addtoinventory)
{
    if (m_addtoinventory == addtoinventory)
        return;
    m_addtoinventory = addtoinventory;
    emit addtoinventoryChanged(m_addtoinventory);
}

void PrinterEmulator::setLabelxoffset(const QString &labelxoffset)
{
    if (m_labelxoffset == labelxoffset)
        return;
    m_labelxoffset = labelxoffset;
    emit labelxoffsetChanged(m_labelxoffset);
}

void PrinterEmulator::setLabelyoffset(const QString &labelyoffset)
{
    if (m_labelyoffset == labelyoffset)
        return;
    m_labelyoffset = labelyoffset;
    emit labelyoffsetChanged(m_labelyoffset);
}

void PrinterEmulator::setLabeldpi(const QString &labeldpi)
{
    if (m_labeldpi == labeldpi)
        return;
    m_labeldpi = labeldpi;
    emit labeldpiChanged(m_labeldpi);
}

void PrinterEmulator::setLabel_id(int label_id)
{
    if (m_label_id == label_id)
        return;
    m_label_id = label_id;
    emit label_idChanged(m_label_id);
}
