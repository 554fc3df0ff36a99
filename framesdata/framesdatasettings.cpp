#include "framesdatasettings.h"

#include <QDebug>

FramesDataSettings::FramesDataSettings(QObject *parent)
    : QObject(parent)
{
}

void FramesDataSettings::save()
{
    updateToken();
}

void FramesDataSettings::updateToken()
{
    qDebug() << "No Frames Data User, or already authorised skipping connection";
}
