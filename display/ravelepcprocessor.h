#pragma once
// The tag-trigger engine of display mode. Runs on a worker thread of the
// reader controller, receives every accepted tag batch and decides which
// products were picked up ("On Pickup") or came within reach ("In Range"),
// and when they were put back or timed out.

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <atomic>

class DisplayModeSettings;

class RavelEpcProcessor : public QObject
{
    Q_OBJECT

public:
    // The product map is empty until updateProductMap runs: the controller
    // queues that as the first task of the worker's thread.
    explicit RavelEpcProcessor(QObject *parent = nullptr);

    // Keeps the engine's settings in step with `settings` (the controller's
    // instance, which the settings page edits) while the program runs.
    void followSettings(const DisplayModeSettings *settings);

    // Called from any thread as a reload is queued: of the reloads queued
    // together only the last one reads, the others would read the same rows.
    void noteQueuedReload() { ++m_queuedReloads; }

signals:
    void resultReady(QString result);
    void loadProduct(int product_id);
    void removeProduct(int product_id);
    void updateCurrentProducts(int);

public slots:
    void doWork(QStringList epcs);
    // Reloads the map; a thread asked to stop ends the load early.
    void updateProductMap();
    // Empties the tag maps and the products announced (not the product map).
    void forgetTags();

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
    std::atomic<int> m_queuedReloads{0};
};
