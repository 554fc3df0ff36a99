#pragma once
// Stands in for the handheld camera and gallery components on the desktop.

#include <QQuickItem>

class DummyObject : public QQuickItem
{
    Q_OBJECT
public:
    DummyObject() = default;

signals:
    void imagePathChanged();
};
