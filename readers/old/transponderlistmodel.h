#pragma once
// An older list of transponders (EPC and title), never created by the
// program. A request to add one may come from any thread: it is queued to
// the model's thread.

#include <QAbstractListModel>
#include <QList>
#include <QMetaType>
#include <QString>

class Transponder
{
public:
    Transponder() = default;
    Transponder(const QString &epc, const QString &title)
        : m_epc(epc)
        , m_title(title)
    {
    }

    QString epc() const { return m_epc; }
    QString title() const { return m_title; }

    bool operator==(const Transponder &other) const { return m_epc == other.m_epc && m_title == other.m_title; }

private:
    QString m_epc;
    QString m_title;
};

Q_DECLARE_METATYPE(Transponder)

class TransponderListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { EpcRole = Qt::UserRole + 1, TitleRole };

    explicit TransponderListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QList<Transponder> transponders() const { return m_transponders; }

signals:
    void transponersUpdated();
    void addTransponderRequested(Transponder transponder);

public slots:
    void doAddTransponder(Transponder transponder);

private:
    QList<Transponder> m_transponders;
};
