/*
 * Declares Qt models for lists of stock reasons and a record object for a single custom reason,
 * with properties and invokable methods that QML can bind to. The two table models keep their rows
 * in memory as maps next to a role table, and hand out a row through get(). The custom reasons
 * list builds on SqlListModel instead and keeps its query text. The record object announces each
 * field through its own change signal and reports the outcome of a save through two further
 * signals.
 */
#pragma once
// Reasons for stock that leaves or enters a location outside the tracked
// movements: fixed reasons plus the custom reasons of stockcustomreasons.

#include <QAbstractTableModel>
#include "app/core/sqlquerymodel.h"
#include <QVariantMap>

class StockReasonsTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(Direction direction READ direction WRITE setDirection NOTIFY directionChanged)

public:
    // Q_ENUM registers the names with the meta-object system, so QML can refer to a direction by
    // name as well as by its number.
    enum Direction { Markdown = 0, Markup = 1 };
    Q_ENUM(Direction)

    explicit StockReasonsTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Direction direction() const { return m_direction; }

    Q_INVOKABLE QVariantMap get(int index);

signals:
    void directionChanged(Direction direction);

public slots:
    void reset();
    void setDirection(Direction direction);

private:
    QHash<int, QByteArray> m_roles;
    // One map per row; roles are numbers while map keys are strings, hence the separate role
    // table.
    QList<QVariantMap> m_entries;
    Direction m_direction = Markdown;
};

class HistoryReasonsTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit HistoryReasonsTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QVariantMap get(int index);

public slots:
    void reset();

private:
    QHash<int, QByteArray> m_roles;
    QList<QVariantMap> m_entries;
};

class StockCustomReasonModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int stockcustomreason_id READ stockcustomreason_id WRITE setStockcustomreason_id NOTIFY stockcustomreason_idChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)

public:
    explicit StockCustomReasonModel(QObject *parent = nullptr);

    int stockcustomreason_id() const { return m_stockcustomreason_id; }
    QString title() const { return m_title; }
    QString type() const { return m_type; }

signals:
    void saveSuccessful();
    void saveFailed(QString message);
    void stockcustomreason_idChanged(int stockcustomreason_id);
    void titleChanged(QString title);
    void typeChanged(QString type);

public slots:
    void load(int stockcustomreason_id);
    void save();
    void trash();
    void refresh();
    void setStockcustomreason_id(int stockcustomreason_id);
    void setTitle(QString title);
    void setType(QString type);

private:
    // An id of 0 is the state of a record that has neither been loaded nor given an id.
    int m_stockcustomreason_id = 0;
    QString m_title;
    // The type is text here, whereas StockReasonsTableModel expresses its direction as an enum, so
    // comparing the two needs a conversion. A new record starts as a markdown.
    QString m_type = QStringLiteral("MARKDOWN");
};

class StockCustomReasonsModel : public SqlListModel
{
    Q_OBJECT

public:
    explicit StockCustomReasonsModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE int count();

public slots:
    void search(QString searchstring);
    void reset();

private:
    void run(const QString &text);

    QString m_query;
    QHash<int, QByteArray> m_roles;
};
