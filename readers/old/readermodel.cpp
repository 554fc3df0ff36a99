/*
 * Passes scan requests to the wrapped reader and republishes its EPC list, with a signal only when
 * the list differs.
 */
#include "readermodel.h"

#include "readers/old/readergeneral.h"

ReaderModel::ReaderModel(ReaderGeneral *reader, QObject *parent)
    : QObject(parent)
    , m_reader(reader)
{
    if (reader)
        connect(reader, &ReaderGeneral::epcsChanged, this, &ReaderModel::setEpcs);
}

void ReaderModel::scan()
{
    // The QPointer turns null once the reader is destroyed, so a late scan does nothing.
    if (m_reader)
        m_reader->scan();
}

void ReaderModel::setEpcs(QStringList arg)
{
    if (m_epcs == arg)
        return;
    m_epcs = arg;
    emit epcsChanged(arg);
}
