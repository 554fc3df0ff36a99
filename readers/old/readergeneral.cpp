/*
 * Provides a default scan that only logs a debug line.
 */
#include "readergeneral.h"

#include <QDebug>

ReaderGeneral::ReaderGeneral(QObject *parent)
    : QObject(parent)
{
}

void ReaderGeneral::scan()
{
    qDebug() << "ReaderGeneral::scan";
}
