/*
 * Copies a printer object's properties into the settings store under "printer/" keys and reads
 * them back one at a time. names() drives the saving loop, so a name added there is stored and
 * logged with no further code. The label id travels apart, through a pointer, since save() may
 * replace it.
 */
#include "printersettings.h"

#include "app/core/settingsstore.h"

#include <QDebug>
#include <QSqlQuery>

namespace PrinterSettings {

const QStringList &names()
{
    static const QStringList list = {
        QStringLiteral("labelfirst"),      QStringLiteral("labelsecond"),     QStringLiteral("labelthird"),
        QStringLiteral("labelfourth"),     QStringLiteral("labelbarcode"),    QStringLiteral("labelcurrency"),
        QStringLiteral("labellogo"),       QStringLiteral("labelcustomlogo"), QStringLiteral("labelsize"),
        QStringLiteral("labeldpi"),        QStringLiteral("labelfont"),       QStringLiteral("labelfontwidth"),
        QStringLiteral("labelfontheight"), QStringLiteral("labellineheight"), QStringLiteral("labelxoffset"),
        QStringLiteral("labelyoffset"),    QStringLiteral("labelbarcodeformat"), QStringLiteral("labelbarcodefield"),
    };
    return list;
}

QVariant stored(const QString &name)
{
    return SettingsStore::read(QStringLiteral("printer/") + name);
}

void save(const QObject *printer, int *label_id)
{
    SettingsStore store;
    QStringList lines;
    for (const QString &name : names()) {
        const QString key = QStringLiteral("printer/") + name;
        // Looked up by name at run time: a name the object has no property for yields an invalid
        // value, logged as empty text.
        const QVariant value = printer->property(name.toLatin1().constData());
        store.setValue(key, value);
        lines << key + QStringLiteral(": ") + value.toString();
    }
    // A label that is gone or deleted is no choice: the first live label
    // prints, as the label chooser shows it.
    if (*label_id != 0) {
        // An id of 7 whose row has status 1 finds nothing, drops to 0 and so enters the next
        // block; a failed query does the same.
        QSqlQuery live;
        live.prepare(QStringLiteral("SELECT 1 FROM labels WHERE label_id=:label_id AND status=0"));
        live.bindValue(QStringLiteral(":label_id"), *label_id);
        if (!live.exec() || !live.next())
            *label_id = 0;
    }
    // With no live label the id stays 0, and 0 is stored; the caller's variable holds the final id
    // either way.
    if (*label_id == 0) {
        QSqlQuery query;
        if (query.exec(QStringLiteral("SELECT label_id FROM labels WHERE status=0 LIMIT 1")) && query.next())
            *label_id = query.value(0).toInt();
    }
    store.setValue(QStringLiteral("printer/label_id"), *label_id);
    lines << QStringLiteral("printer/label_id: ") + QString::number(*label_id);
    for (const QString &line : qAsConst(lines))
        qDebug().noquote() << line;
}

} // namespace PrinterSettings
