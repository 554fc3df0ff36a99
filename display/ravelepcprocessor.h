#pragma once
// The tag-trigger engine of display mode. Runs on a worker thread of the
// reader controller, receives every accepted tag batch and decides which
// products were picked up ("On Pickup") or came within reach ("In Range"),
// and when they were put back or timed out.

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

class DisplayModeSettings;

class RavelEpcProcessor : public QObject
{
    Q_OBJECT

public:
    explicit RavelEpcProcessor(QObject *parent = nullptr);

    // Keeps the engine's settings in step with `settings` (the controller's
    // instance, which the settings page edits) while the program runs.
    void followSettings(const DisplayModeSettings *settings);

signals:
    void resultReady(QString result);
    void loadProduct(int product_id);
    void removeProduct(int product_id);
    void updateCurrentProducts(int);

public slots:
    void doWork(QStringList epcs);
    void updateProductMap();

private:
    void onPickup(const QStringList &epcs, qint64 now);
    void inRange(const QStringList &epcs, qint64 now);
    int productOf(const QString &epc) const { return m_productmap.value(epc, 0); }

    DisplayModeSettings *m_displaymode = nullptr;
    QMap<QString, int> m_productmap;
    QMap<QString, qint64> m_expected;
    QMap<QString, qint64> m_pickedup;
    QList<int> m_activeproducts;
    QMap<QString, int> m_rangecount;
    QMap<QString, qint64> m_inrange;
};
