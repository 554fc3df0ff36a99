#include "display/contentcreator.h"

#include <QDebug>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Compiled content of an engine, by document name and text: a text shown
// again (a miniature scrolled back into view, the same template in many
// rows) is compiled once. Each object still gets a context of its own.
class ComponentCache : public QObject
{
public:
    explicit ComponentCache(QQmlEngine *engine) : QObject(engine), m_engine(engine)
    {
        setObjectName(QStringLiteral("ContentCreatorComponentCache"));
    }

    static ComponentCache *of(QQmlEngine *engine)
    {
        auto *cache = engine->findChild<ComponentCache *>(QStringLiteral("ContentCreatorComponentCache"),
                                                          Qt::FindDirectChildrenOnly);
        return cache ? cache : new ComponentCache(engine);
    }

    // The compiled component, or one that is not ready (the caller logs its
    // errors and it is not kept).
    QQmlComponent *component(const QString &qml, const QUrl &url)
    {
        const QString key = url.toString() + QLatin1Char('\n') + qml;
        if (QQmlComponent *found = m_components.value(key))
            return found;
        auto *component = new QQmlComponent(m_engine, this);
        component->setData(qml.toUtf8(), url);
        if (!component->isReady())
            return component;
        if (m_components.size() >= kLimit) {
            // later: one of them may be creating the object that asked
            for (QQmlComponent *old : qAsConst(m_components))
                old->deleteLater();
            m_components.clear();
        }
        m_components.insert(key, component);
        return component;
    }

private:
    static constexpr int kLimit = 256;
    QQmlEngine *m_engine;
    QHash<QString, QQmlComponent *> m_components;
};

} // namespace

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

    QQmlComponent *component = ComponentCache::of(engine)->component(qml, parentContext->resolvedUrl(QUrl(name)));
    QObject *object = component->isReady() ? component->beginCreate(context) : nullptr;
    if (!object) {
        for (const QQmlError &error : component->errors())
            qWarning().noquote() << "ContentCreator::create" << error.toString();
        if (!component->isReady())
            component->deleteLater();
        delete context;
        return nullptr;
    }
    // the page that shows it destroys it
    QQmlEngine::setObjectOwnership(object, QQmlEngine::JavaScriptOwnership);
    object->setParent(parent);
    if (auto *item = qobject_cast<QQuickItem *>(object))
        item->setParentItem(parent);
    component->completeCreate();
    context->setParent(object);
    return object;
}

bool ContentCreator::setIfDeclared(QObject *content, const QString &property, const QVariant &value)
{
    if (!content || content->metaObject()->indexOfProperty(property.toLatin1().constData()) < 0)
        return false;
    return content->setProperty(property.toLatin1().constData(), value);
}
