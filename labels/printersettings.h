#pragma once
// The label printer settings ("printer/..." in the settings store) shared
// by the printer object and its stand-in.

#include <QObject>
#include <QStringList>
#include <QVariant>

namespace PrinterSettings {

// The persisted properties except label_id, in the order they are written.
const QStringList &names();

// The stored value of a persisted property, or its default.
QVariant stored(const QString &name);

// Writes every persisted property of `printer` (read by name), makes a
// `label_id` of 0 the first live label, writes it, and logs each key with
// its value.
void save(const QObject *printer, int *label_id);

} // namespace PrinterSettings
