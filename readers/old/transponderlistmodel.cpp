/*
 * Holds transponders as rows for a view and appends new ones at the end. A request signal is
 * connected to doAddTransponder as a queued call, so rows change only when the event loop runs it.
 */
#include "transponderlistmodel.h"

#include <QDebug>

namespace {
// A queued connection copies its arguments by meta type, so Transponder has to be registered
// before the first request is emitted.
const int transponderTypeId = qRegisterMetaType<Transponder>("Transponder");
}

TransponderListModel::TransponderListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    Q_UNUSED(transponderTypeId)
    connect(this, &TransponderListModel::addTransponderRequested, this, &TransponderListModel::doAddTransponder,
            Qt::QueuedConnection);
}

int TransponderListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_transponders.size();
}

QVariant TransponderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_transponders.size())
        return QVariant();
    const Transponder &t = m_transponders.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case EpcRole:
        return t.epc();
    case TitleRole:
        return t.title();
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> TransponderListModel::roleNames() const
{
    return {{EpcRole, "epc"}, {TitleRole, "title"}};
}

void TransponderListModel::doAddTransponder(Transponder transponder)
{
    qDebug() << "doAddTransponder";
    const int row = m_transponders.size();
    // Views must hear of the new row before the list grows; with three entries, row 3 is announced
    // and then appended.
    beginInsertRows(QModelIndex(), row, row);
    m_transponders.append(transponder);
    endInsertRows();
    emit transponersUpdated();
}
