#pragma once
// The live label documents of the table "labels", for the label list and
// the label choosers.

#include <QHash>
#include <QJSValue>
#include "app/core/sqlquerymodel.h"

class LabelsModel : public SqlListModel
{
    Q_OBJECT
public:
    explicit LabelsModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE int count();
    Q_INVOKABLE int label_id(int index);
    Q_INVOKABLE int indexOf(int label_id);
    Q_INVOKABLE QJSValue get(int index);

public slots:
    void reset();
    void refresh();
    void search(QString searchstring);

private:
    void runQuery(const QString &query, const QString &searchstring);

    QString m_query;
    QString m_search;
    QHash<int, QByteArray> m_roles;
};
