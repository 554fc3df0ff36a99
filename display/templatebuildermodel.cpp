#include "templatebuildermodel.h"

#include "app/ravelhelper.h"

#include <QDebug>
#include <QSqlQuery>

TemplateBuilderModel::TemplateBuilderModel(QQuickItem *parent)
    : QQuickItem(parent)
{
}

QByteArray TemplateBuilderModel::genJSON() const
{
    return m_json.toUtf8();
}

QVariant TemplateBuilderModel::genQML(int product_id) const
{
    return RavelHelper::qmlFromJson(QString::fromUtf8(genJSON()), product_id, true, true, 1);
}

void TemplateBuilderModel::load(int template_id)
{
    qDebug() << "TemplateBuilderModel::load template_id: " << template_id;
    m_template_id = template_id;
    m_title.clear();
    m_json.clear();
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM templates WHERE template_id=:template_id LIMIT 1"));
    q.bindValue(QStringLiteral(":template_id"), template_id);
    if (!q.exec() || !q.next())
        return;
    setTitle(q.value(QStringLiteral("title")).toString());
    setJson(q.value(QStringLiteral("json")).toString());
}

void TemplateBuilderModel::setTemplate_id(int template_id)
{
    if (m_template_id == template_id)
        return;
    load(template_id);
    emit template_idChanged(template_id);
}

void TemplateBuilderModel::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(title);
}

void TemplateBuilderModel::setJson(const QString &json)
{
    if (m_json == json)
        return;
    m_json = json;
    emit jsonChanged(json);
}

void TemplateBuilderModel::setProduct_id(int product_id)
{
    if (m_product_id == product_id)
        return;
    m_product_id = product_id;
    emit product_idChanged(product_id);
}
