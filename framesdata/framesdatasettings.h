#pragma once
// The FramesData catalogue account of this device.

#include <QObject>
#include <QString>

class FramesDataSettings : public QObject
{
    Q_OBJECT
public:
    explicit FramesDataSettings(QObject *parent = nullptr);

public slots:
    void save();
    void updateToken();
};
