#pragma once
// The lists of display templates: TemplatesModel (live templates, searched,
// with previews) and TemplateListModel (the template picker, filled once,
// first entry the default template, each entry with a QML file).

#include "app/core/sqlquerymodel.h"

#include <QAbstractListModel>
#include <QHash>
#include <QMetaType>
#include <QString>

class TemplatesModel : public SqlQueryModel
{
    Q_OBJECT
    Q_PROPERTY(bool campaigntemplates READ campaigntemplates WRITE setCampaigntemplates NOTIFY campaigntemplatesChanged)
public:
    explicit TemplatesModel(QObject *parent = nullptr);

    bool campaigntemplates() const { return m_campaigntemplates; }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE int count();
    Q_INVOKABLE int indexOf(int template_id);
    Q_INVOKABLE bool hasJson(int row);
    Q_INVOKABLE int getTemplateID(int row);
    // Static preview (cached by template id) or live document of a template.
    Q_INVOKABLE QString getTemplate(int template_id, int product_id = 0, bool preview = true);

signals:
    void campaigntemplatesChanged(bool campaigntemplates);

public slots:
    void reset();
    void refresh();
    void search(QString searchstring);
    void setCampaigntemplates(bool campaigntemplates);

private:
    QString baseQuery() const;
    void run(const QString &query, const QString &searchstring = QString());
    void fetchAll();
    QVariant column(int row, const char *name);

    bool m_campaigntemplates = false;
    QString m_query;
    QString m_searchstring;
    QHash<int, QByteArray> m_roles;
    QHash<int, QString> m_previews;
};

// One entry of the template picker.
struct Template
{
    int template_id = 0;
    QString title;
    QString qml;
    QString json;
    int defaulttemplate = 0;
    QString templateurl;
};
Q_DECLARE_METATYPE(Template)

class TemplateListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { TemplateIdRole = Qt::UserRole + 1, TitleRole, QmlRole, JsonRole, DefaultRole, UrlRole };

    explicit TemplateListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE int getTemplateID(int row);
    Q_INVOKABLE int indexOf(int template_id);
    Q_INVOKABLE QString getTemplate(int template_id);

    // The address of the QML file of a template's preview (id 0 or less:
    // the default template), written into the cache when missing.
    static QString templateFile(int template_id);

signals:
    void transponersUpdated();
    void addTemplateRequested(Template t);

public slots:
    void doAddTemplate(Template t);
    // Lists the entries whose title or QML text contains the text, without
    // regard to case; the default entry stays first; empty: every entry.
    void search(const QString &searchstring);

private:
    bool matches(const Template &t) const;

    QList<Template> m_all;
    QList<Template> m_templates;
    QString m_searchstring;
};
