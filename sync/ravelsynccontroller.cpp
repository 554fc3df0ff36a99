#include "ravelsynccontroller.h"

#include <QDebug>

RavelSyncController::RavelSyncController(QObject *parent)
    : QObject(parent)
{
}

#define RAVEL_PLAIN_SETTER(Name, member, Type)         \
    void RavelSyncController::set##Name(Type value)     \
    {                                                   \
        if (m_##member == value)                        \
            return;                                     \
        m_##member = value;                             \
        emit member##Changed(value);                    \
    }

RAVEL_PLAIN_SETTER(OperationStarted, operationStarted, const QDateTime &)
RAVEL_PLAIN_SETTER(Processing, processing, bool)
RAVEL_PLAIN_SETTER(Username, username, const QString &)
RAVEL_PLAIN_SETTER(Password, password, const QString &)
RAVEL_PLAIN_SETTER(User_id, user_id, int)
RAVEL_PLAIN_SETTER(Location_id, location_id, int)
RAVEL_PLAIN_SETTER(Displayunit, displayunit, bool)
#undef RAVEL_PLAIN_SETTER

void RavelSyncController::setOperation(const QString &value)
{
    if (m_operation == value)
        return;
    const QString old = m_operation;
    if (!old.isEmpty() && value.isEmpty())
        emit operationComplete(old);
    m_operation = value;
    emit operationChanged(value);
}

void RavelSyncController::setErrormsg(const QString &value)
{
    qDebug() << "RavelSyncController::setErrormsg: " << value;
    if (m_errormsg == value)
        return;
    m_errormsg = value;
    emit errormsgChanged(value);
}

void RavelSyncController::setDevice_id(int value)
{
    qDebug() << "RavelSyncController::setDevice_id: " << value;
    if (m_device_id == value)
        return;
    m_device_id = value;
    emit device_idChanged(value);
}

void RavelSyncController::setProcessingmessage(const QString &value)
{
    qDebug() << "RavelSyncController::setProcessingmessage: " << value;
    if (m_processingmessage == value)
        return;
    m_processingmessage = value;
    emit processingmessageChanged(value);
}
