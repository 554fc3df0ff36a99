#include "display/contentcreator.h"

#include <QDebug>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>

ContentCreator::ContentCreator(QObject *parent)
    : QObject(parent)
{
}

QStringList ContentCreator::applicationObjectNames()
{
    return {QStringLiteral("appsettings"), QStringLiteral("appstyle"), QStringLiteral("downloader"),
            QStringLiteral("alertmanager"), QStringLiteral("reader"), QStringLiteral("printer")};
}

QObject *ContentCreator::create(const QString &qml, QQuickItem *parent, const QString &name)
{
    if (!parent || qml.isEmpty())
        return nullptr;
    // a window's content item has no context of its own: use the window's
    QObject *contextOwner = parent;
    if (!qmlContext(parent) && parent->window())
        contextOwner = parent->window();
    QQmlEngine *engine = qmlEngine(contextOwner);
    QQmlContext *parentContext = qmlContext(contextOwner);
    if (!engine || !parentContext)
        return nullptr;

    auto *context = new QQmlContext(engine->rootContext());
    for (const QString &object : applicationObjectNames())
        context->setContextProperty(object, QVariant::fromValue<QObject *>(nullptr));
    // generated text reads the preview product of appsettings and nothing else
    auto *settings = new QQmlPropertyMap(context);
    if (auto *appsettings = engine->rootContext()->contextProperty(QStringLiteral("appsettings")).value<QObject *>())
        settings->insert(QStringLiteral("template_product_id"), appsettings->property("template_product_id"));
    else
        settings->insert(QStringLiteral("template_product_id"), 0);
    context->setContextProperty(QStringLiteral("appsettings"), settings);

    QQmlComponent component(engine);
    component.setData(qml.toUtf8(), parentContext->resolvedUrl(QUrl(name)));
    QObject *object = component.isReady() ? component.beginCreate(context) : nullptr;
    if (!object) {
        for (const QQmlError &error : component.errors())
            qWarning().noquote() << "ContentCreator::create" << error.toString();
        delete context;
        return nullptr;
    }
    // the page that shows it destroys it
    QQmlEngine::setObjectOwnership(object, QQmlEngine::JavaScriptOwnership);
    object->setParent(parent);
    if (auto *item = qobject_cast<QQuickItem *>(object))
        item->setParentItem(parent);
    component.completeCreate();
    context->setParent(object);
    return object;
}

bool ContentCreator::setIfDeclared(QObject *content, const QString &property, const QVariant &value)
{
    if (!content || content->metaObject()->indexOfProperty(property.toLatin1().constData()) < 0)
        return false;
    return content->setProperty(property.toLatin1().constData(), value);
}
