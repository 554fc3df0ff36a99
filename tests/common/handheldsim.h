#pragma once
// The handheld reader for tests of the touch front end: its tags come from
// the simulated reader's field (NurSim), its trigger, barcode scanner and
// battery go through the reader controller's setters, as the handheld
// host's side panel drives them.
//
//   HandheldSim sim(dir.path() + "/field.json");   // before the first reader use
//   sim.setTags({"E280..."});
//   HandheldSim::pullTrigger(controller, [&] { return model->property("total") == 3; });

#include "platform/nurapi/nursim.h"
#include "readers/ravelcontroller.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QtTest/QtTest>

class HandheldSim
{
public:
    // Points the simulated reader at a field file holding no tags; call it
    // before the reader library's first use, which installs the field.
    explicit HandheldSim(const QString &fieldFile)
        : m_field(fieldFile)
    {
        qputenv("RAVEL_SIMULATED_READER", "1");
        qputenv("RAVEL_SIMULATED_READER_FILE", m_field.toUtf8());
        setTags({});
    }

    // The tags in the reader's field.
    bool setTags(const QStringList &epcs)
    {
        QJsonArray tags;
        for (const QString &epc : epcs)
            tags.append(QJsonObject{{"epc", epc}, {"antenna", 1}, {"rssi", -40}});
        const QJsonObject reader{{"connection", "serial"}, {"port", "/dev/ttyUSB0"}, {"serial", "HAND0001"},
                                 {"name", "NUR-10W"}, {"antennas", 1}, {"tags", tags}};
        const QJsonObject field{{"interval", 100}, {"readers", QJsonArray{reader}}};
        QFile file(m_field);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(QJsonDocument(field).toJson());
        file.close();
        NurSim::checkFieldFile();
        return true;
    }

    // Holds the trigger until `found` holds (the reader polls the field
    // meanwhile), then lets go; false when it never held.
    template <typename Found>
    static bool pullTrigger(RavelController *reader, Found found, int timeoutMs = 30000)
    {
        reader->setTriggerState(true);
        const bool held = QTest::qWaitFor(found, timeoutMs);
        reader->setTriggerState(false);
        QCoreApplication::processEvents();
        return held;
    }

    static void scanBarcode(RavelController *reader, const QString &code) { reader->setBarcode(code); }
    static void setBattery(RavelController *reader, int percent) { reader->setBatteryLevel(percent); }

private:
    QString m_field;
};
