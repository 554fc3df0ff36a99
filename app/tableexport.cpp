/*
 * Turns an item model into a CSV file or, by way of an HTML table, into a PDF. The two save
 * functions ask for a file name and hand it to the writers, whose error text becomes the message
 * for the user. Both formats take their columns from the same sorted role list and convert
 * ordinary cells alike, but only the CSV path fetches outstanding rows and replaces role names
 * with titles from the database. Each writer empties the target first and removes it again when
 * the result is incomplete.
 */
#include "tableexport.h"

#include "app/ravelhelper.h"
#include "framesdata/framesdataapi.h"
#include "models/products/productsmodel.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QPrinter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextDocument>
#include <QTextStream>

#include <algorithm>
#include <charconv>
#include <system_error>

namespace TableExport {

namespace {
// Column c reads the model's c-th user role in ascending order: role
// 257 + c for query models, 256 + c for the report tables whose roles start
// at Qt::UserRole. Roles past the column count (extra roles) are left out.
QList<int> columnRoles(QAbstractItemModel *model)
{
    QList<int> roles;
    const QHash<int, QByteArray> names = model->roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        // Built-in roles such as Qt::DisplayRole also appear in roleNames() and are no columns.
        if (it.key() >= Qt::UserRole)
            roles << it.key();
    }
    // The hash has no order of its own; sorting is what ties column c to a fixed role.
    std::sort(roles.begin(), roles.end());
    const int columns = model->columnCount();
    // Roles 257 and 258 with four columns are filled up to 257, 258, 259 and 260. The added roles
    // have no name, so their headings come out empty.
    int next = roles.isEmpty() ? Qt::UserRole + 1 : roles.last() + 1;
    // a model with more columns than user roles reads nothing past them
    while (roles.size() < columns)
        roles << next++;
    return roles.mid(0, columns);
}

SaveDialog &dialogHook()
{
    static SaveDialog hook;
    return hook;
}

QString askFileName(const char *caption, const QString &name, const char *filter)
{
    const QString translatedCaption = QCoreApplication::translate("AppSettings", caption);
    const QString translatedFilter = QCoreApplication::translate("AppSettings", filter);
    // A hook gets the same translated texts as the standard dialog, and its empty answer counts as
    // a cancel in the same way.
    if (dialogHook())
        return dialogHook()(translatedCaption, name, translatedFilter);
    return QFileDialog::getSaveFileName(nullptr, translatedCaption, name, translatedFilter);
}


// Asked for the heading and again for every row: both must skip the same columns, or the fields
// would shift against their headings.
bool leftOutOfCsv(const QString &name)
{
    return name == QLatin1String("Chart Color") || name == QLatin1String("imagesmall")
           || name == QLatin1String("origquantity");
}

// Headings for price-group and custom-field columns, from the live rows.
QHash<QString, QString> columnTitles()
{
    QHash<QString, QString> titles;
    // Passing false keeps this lookup from opening the connection itself. Without an open database
    // the export goes on with the plain role names as headings.
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (!db.isOpen())
        return titles;
    QSqlQuery query(db);
    // Group 3 is stored under the key pricegroup3, which writeCsv looks up by role name. A query
    // that fails just leaves its columns untitled.
    if (query.exec(QStringLiteral("SELECT productpricegroup_id, title FROM productpricegroups WHERE status = 0"))) {
        while (query.next())
            titles.insert(QStringLiteral("pricegroup") + query.value(0).toString(), query.value(1).toString());
    }
    if (query.exec(QStringLiteral("SELECT productfield_id, title FROM productfields WHERE status = 0"))) {
        while (query.next())
            titles.insert(QStringLiteral("productfield") + query.value(0).toString(), query.value(1).toString());
    }
    return titles;
}

// A cell as the table shows it: a float with its own precision (its double
// text would add digits it never held), anything else as its text.
QString cellText(const QVariant &value)
{
    if (value.userType() != QMetaType::Float)
        return value.toString();
    // Fixed notation gives the shortest digits that read back as the same float, without an
    // exponent: 0.1f becomes 0.1. Even the largest float, with 39 digits before the point, fits
    // the buffer.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value.toFloat(), std::chars_format::fixed);
    if (end.ec != std::errc())
        return value.toString();
    // to_chars writes no terminating zero, so the length has to come from the end pointer.
    return QString::fromLatin1(text, int(end.ptr - text));
}

} // namespace

void setSaveDialog(SaveDialog dialog) { dialogHook() = std::move(dialog); }

QString csvField(const QString &text)
{
    const bool needsQuotes = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    });
    if (!needsQuotes)
        return text;
    // Inner quotes are doubled before the outer pair is added, which must stay single: 5" pipe,
    // red becomes "5"" pipe, red".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool writeCsv(QAbstractItemModel *model, const QString &fileName, QString *error)
{
    if (error)
        error->clear();
    if (!model)
        return false;
    // A product list still choosing its rows off the thread is waited for.
    if (auto *products = qobject_cast<ProductsModel *>(model))
        products->count();
    // rowCount() covers only the rows loaded so far, so a lazily loading model is drained before
    // the rows are written.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    const QHash<QString, QString> titles = columnTitles();

    // A cancelled dialog arrives here as an empty name; `error` stays empty, so no message is
    // shown.
    if (fileName.isEmpty())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug() << "saveAsCSV: cannot write " << fileName << file.errorString();
        return false;
    }
    QTextStream out(&file);

    const QList<int> columnRole = columnRoles(model);
    const int columns = columnRole.size();
    const QHash<int, QByteArray> roles = model->roleNames();
    QStringList names;
    QStringList header;
    for (int c = 0; c < columns; ++c) {
        const QString name = QString::fromUtf8(roles.value(columnRole.at(c)));
        // Left-out columns are kept in `names` too, so that index c means the same column here and
        // in `columnRole`.
        names << name;
        if (leftOutOfCsv(name))
            continue;
        header << csvField(titles.value(name, name));
    }
    // The file is opened without QIODevice::Text, which on Windows would turn this line end into
    // two carriage returns and a line feed.
    out << header.join(QLatin1Char(',')) << "\r\n";

    const int rows = model->rowCount();
    for (int r = 0; r < rows; ++r) {
        QStringList fields;
        for (int c = 0; c < columns; ++c) {
            const QString &name = names.at(c);
            if (name == QLatin1String("image")) {
                const QVariant value = model->data(model->index(r, c), columnRole.at(c));
                // a catalogue picture is written in its stored form, without the ticket
                const QString shown = value.toString();
                fields << csvField(FramesDataApi::isImageAddress(shown) ? RavelHelper::storableImage(shown)
                                                                        : RavelHelper::getImageURL(value).toString());
            } else if (!leftOutOfCsv(name)) {
                fields << csvField(cellText(model->data(model->index(r, c), columnRole.at(c))));
            }
        }
        out << fields.join(QLatin1Char(',')) << "\r\n";
    }
    out.flush();
    file.close();
    // The check comes after flush and close because both the stream and the file buffer their
    // data: a full disk may show only when the last bytes are pushed out.
    if (out.status() == QTextStream::Ok && file.error() == QFile::NoError)
        return true;
    // A full disk, say: what was written is not the table.
    const QString reason = file.errorString();
    qWarning() << "saveAsCSV: writing" << fileName << "failed:" << reason;
    // `reason` was copied beforehand, since remove() resets the file's error.
    file.remove();
    if (error)
        *error = QCoreApplication::translate("AppSettings", "The file %1 could not be written (%2); it was not saved.")
                     .arg(QDir::toNativeSeparators(fileName), reason);
    return false;
}

// Reads just the rows the model already holds and uses the bare role names as headings. A null
// model gives a table with one empty row.
QString buildHtml(QAbstractItemModel *model)
{
    QString html = QStringLiteral("<table border=\"1\" style=\"width:100%\"><tr>");
    if (!model)
        return html + QStringLiteral("</tr></table>");
    const QList<int> columnRole = columnRoles(model);
    const QHash<int, QByteArray> roles = model->roleNames();
    const int columns = columnRole.size();
    // Stays -1 when there is no such column, which no index matches. Otherwise the row loop skips
    // the same column as the heading loop.
    int chartColumn = -1;
    for (int c = 0; c < columns; ++c) {
        const QString name = QString::fromUtf8(roles.value(columnRole.at(c)));
        if (name == QLatin1String("Chart Color")) {
            chartColumn = c;
            continue;
        }
        html += QStringLiteral("<td>") + name.toHtmlEscaped() + QStringLiteral("</td>");
    }
    html += QStringLiteral("</tr>");
    const int rows = model->rowCount();
    for (int r = 0; r < rows; ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < columns; ++c) {
            if (c == chartColumn)
                continue;
            // Escaping keeps cell text such as a < b from being read as markup by setHtml().
            html += QStringLiteral("<td>") + cellText(model->data(model->index(r, c), columnRole.at(c))).toHtmlEscaped() + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    return html;
}

bool writePdf(QAbstractItemModel *model, const QString &fileName, QString *error)
{
    if (error)
        error->clear();
    if (!model || fileName.isEmpty())
        return false;
    QFile file(fileName);
    // A file that cannot be opened is left as it is.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug() << "saveAsPDF: cannot write " << fileName << file.errorString();
        return false;
    }
    // The printer opens the file by name, so this handle is closed first. Opening it has also
    // emptied the file, so the trailer of an earlier PDF cannot pass for that of a failed print.
    file.close();
    QTextDocument document;
    document.setHtml(buildHtml(model));
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    document.print(&printer);
    // The PDF writer reports no failed write: a file that does not end in
    // the document's trailer was cut short.
    bool whole = false;
    if (file.open(QIODevice::ReadOnly) && file.size() > 0) {
        // Looks at the last 32 bytes: a file of 1000 bytes is read from 968, one shorter than 32
        // from its start.
        file.seek(qMax<qint64>(0, file.size() - 32));
        whole = file.readAll().contains("%%EOF");
    }
    file.close();
    if (whole)
        return true;
    qWarning() << "saveAsPDF: writing" << fileName << "failed";
    file.remove();
    if (error)
        *error = QCoreApplication::translate("AppSettings", "The file %1 could not be written completely (is the disk "
                                                            "full?); it was not saved.")
                     .arg(QDir::toNativeSeparators(fileName));
    return false;
}

QString saveAsCSV(QAbstractItemModel *model, const QString &name)
{
    const QString fileName = askFileName("Save File", name, "Comma Seperated Value Files (*.csv)");
    QString error;
    // The result is not needed here, as the text in `error` alone decides whether the user is told
    // something.
    writeCsv(model, fileName, &error);
    return error;
}

QString saveAsPDF(QAbstractItemModel *model, const QString &name)
{
    const QString fileName = askFileName("Save File", name, "Text Files (*.pdf)");
    QString error;
    writePdf(model, fileName, &error);
    return error;
}

} // namespace TableExport
