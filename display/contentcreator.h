#pragma once
// Creates display content (QML text from a template or a campaign) as a child
// of the item that shows it. The text runs in a context of its own in which
// the application-wide objects are null; only the preview product id of
// `appsettings` is offered, as a plain value.

#include <QObject>
#include <QString>
#include <QStringList>

class QQuickItem;

class ContentCreator : public QObject
{
    Q_OBJECT
public:
    explicit ContentCreator(QObject *parent = nullptr);

    // The content object, a child of `parent`; null when the text does not
    // compile (its errors go to the debug output). `name` is the document
    // name, resolved against the parent's document.
    Q_INVOKABLE QObject *create(const QString &qml, QQuickItem *parent, const QString &name);

    // Sets `property` to `value` only when the content declares it; whether
    // it did.
    Q_INVOKABLE static bool setIfDeclared(QObject *content, const QString &property, const QVariant &value);

    // The root-context names the content does not get.
    static QStringList applicationObjectNames();
};
