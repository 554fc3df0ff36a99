/*
 * Works out which template shows a product and publishes it as QML text with a title. The whole
 * choice is made in setProduct_id(), which looks at the product's own row, then at the running
 * campaigns through m_filter, then at the default template. What it finds goes out through
 * setTemplateqml() and setTitle(), which signal only real changes.
 */
#include "templatedatamodel.h"

#include "app/core/logsafe.h"
#include "app/ravelhelper.h"
#include "models/products/productfiltermodel.h"
#include "app/core/ravelclock.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlQuery>

// The filter model is a child of this item, so Qt deletes the two together. One instance serves
// every campaign: setJson() has to load a campaign's filter before productMatchesFilter() is
// asked.
TemplateDataModel::TemplateDataModel(QQuickItem *parent)
    : QQuickItem(parent)
    , m_filter(new ProductFilterModel(this))
{
}

void TemplateDataModel::setProduct_id(int product_id)
{
    // Setting the current id again does not repeat the lookup. m_product_id starts at 0, so a
    // first call with 0 ends here too.
    if (m_product_id == product_id)
        return;
    m_product_id = product_id;
    // Sent before the lookup, so a handler of this signal still reads the previous product's title
    // and QML.
    emit product_idChanged(product_id);

    QString title;
    // 0 stands for "no template chosen" all the way down; toInt() also gives 0 for a NULL column.
    int template_id = 0;
    QString json;
    const QString now = RavelClock::storedNow();

    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT template_id, json FROM products WHERE product_id=:product_id"));
    q.bindValue(QStringLiteral(":product_id"), product_id);
    if (q.exec() && q.next()) {
        template_id = q.value(0).toInt();
        json = q.value(1).toString();
        if (!json.isEmpty())
            title = QStringLiteral("Custom to Product");
    }

    qDebug() << "get a list of active campaigns";
    q.prepare(QStringLiteral("SELECT * FROM campaigns WHERE (campaign_start <= :campaign_start OR campaign_start = "
                             "'0000-00-00 00:00:00') AND (campaign_end >= :campaign_end OR campaign_end = "
                             "'0000-00-00 00:00:00') AND status=0"));
    q.bindValue(QStringLiteral(":campaign_start"), now);
    q.bindValue(QStringLiteral(":campaign_end"), now);
    if (q.exec()) {
        while (q.next()) {
            qDebug() << "campaign test: " << q.value(QStringLiteral("campaign_id")).toInt();
            m_filter->setJson(q.value(QStringLiteral("filter")).toString());
            // A campaign applies if its filter accepts the product and it either overrides or
            // finds no template id. With template_id 7, a campaign with product_override 0 is
            // passed over, while one with 1 replaces the 7.
            if (m_filter->productMatchesFilter(product_id)
                && (q.value(QStringLiteral("product_override")).toBool() || template_id == 0)) {
                template_id = q.value(QStringLiteral("template_id")).toInt();
                // Replaces the product's own document even when the campaign's is empty; the
                // campaign's template_id then decides below.
                json = q.value(QStringLiteral("json")).toString();
                title = QStringLiteral("Campaign: %1").arg(q.value(QStringLiteral("title")).toString());
                break;
            }
        }
    }

    bool byDefault = false;
    if (template_id == 0) {
        qDebug() << "no template, check default";
        QSqlQuery d;
        if (d.exec(QStringLiteral("SELECT template_id FROM templates WHERE defaulttemplate=1 LIMIT 1")) && d.next())
            template_id = d.value(0).toInt();
        if (template_id == 0) {
            qDebug() << "no template, check any";
            if (d.exec(QStringLiteral("SELECT template_id FROM templates LIMIT 1")) && d.next())
                template_id = d.value(0).toInt();
        }
        if (template_id == 0) {
            qDebug() << "Panic, there are no templates, will need to notify the user of this at some point";
            return;
        }
        byDefault = true;
    }
    qDebug() << "template chosen: " << template_id;

    if (!json.isEmpty()) {
        setTemplateqml(RavelHelper::qmlFromJson(json, product_id, true, true, 1).toString());
    } else {
        QSqlQuery t;
        t.prepare(QStringLiteral("SELECT * FROM templates WHERE template_id=:template_id LIMIT 1"));
        t.bindValue(QStringLiteral(":template_id"), template_id);
        QString text;
        if (t.exec() && t.next()) {
            const QString rowJson = t.value(QStringLiteral("json")).toString();
            // A campaign title set above is kept, so a campaign "Summer" without a document still
            // reads "Campaign: Summer" and not the template's name.
            if (title.isEmpty())
                title = (byDefault ? QStringLiteral("Default Template: %1") : QStringLiteral("Template: %1"))
                            .arg(t.value(QStringLiteral("title")).toString());
            // A row kept only as QML came from the server as code: it is not
            // run, the error screen stands in for it.
            text = rowJson.isEmpty() ? RavelHelper::errorTemplate(QStringLiteral("Template has no document")).toString()
                                     : RavelHelper::qmlFromJson(rowJson, product_id, true, true, 1).toString();
        }
        setTemplateqml(text);
    }
    // Set after the QML, so a templateqmlChanged handler still sees the old title.
    setTitle(title);
}

void TemplateDataModel::setTemplateqml(QString templateqml)
{
    // Two products that produce identical text cause no signal, so bound views keep what they have
    // loaded.
    if (m_templateqml == templateqml)
        return;
    m_templateqml = templateqml;
    emit templateqmlChanged(m_templateqml);
}

void TemplateDataModel::setTitle(QString title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(m_title);
}

QString TemplateDataModel::loggedTemplateqml() const
{
    return LogSafe::redactedText(m_templateqml);
}
