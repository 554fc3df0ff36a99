#pragma once
// CSV and PDF exports of any table or list model, read through its role
// names: column c is the model's c-th user role in ascending order (role
// 257 + c for models numbered from Qt::UserRole + 1).

#include <QString>
#include <functional>

class QAbstractItemModel;

namespace TableExport {

// Asks for the file to save to; returns the empty text when cancelled.
using SaveDialog = std::function<QString(const QString &caption, const QString &name, const QString &filter)>;

// Replaces the save dialog (tests); an empty function restores the standard one.
void setSaveDialog(SaveDialog dialog);

// One CSV field: quoted, with its quotes doubled, when it holds a comma or
// a line break; else as it is.
QString csvField(const QString &text);

// Writes the whole model (every row fetched) as CSV. False when the file
// cannot be written; a write that fails part way removes the file and
// says why in `error` (a file that cannot be opened leaves it empty).
bool writeCsv(QAbstractItemModel *model, const QString &fileName, QString *error = nullptr);

// The HTML table of the rows the model holds, values escaped.
QString buildHtml(QAbstractItemModel *model);

// Prints the HTML table to a PDF file. False for an empty name; a file
// cut short is removed, with why in `error`.
bool writePdf(QAbstractItemModel *model, const QString &fileName, QString *error = nullptr);

// The two slots of the settings object: dialog, then file. The message the
// user is to see of a write that failed; empty when saved or cancelled.
QString saveAsCSV(QAbstractItemModel *model, const QString &name);
QString saveAsPDF(QAbstractItemModel *model, const QString &name);

} // namespace TableExport
