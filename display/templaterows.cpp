/*
 * Marks template rows as deleted or as the default, either for a given user id or for the
 * logged-in user. The two functions for the logged-in user share one helper, which checks
 * permission and login, calls the plain write and turns its error into a translated message.
 * Changing the default takes two updates, which are committed or rolled back together when a
 * transaction could be started.
 */
#include "templaterows.h"

#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"
#include "models/products/productsql.h"

#include <QCoreApplication>
#include <QDebug>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace TemplateRows {

// Keeps the row and only changes its status, so the template can be restored;
// TemplateModel::save() sets the status to 0 again.
bool trash(int template_id, int user, QString *error)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE templates SET status=1, modified=:modified, modifiedby=:modifiedby "
                             "WHERE template_id=:template_id"));
    q.bindValue(QStringLiteral(":modified"), ProductSql::now());
    q.bindValue(QStringLiteral(":modifiedby"), user);
    q.bindValue(QStringLiteral(":template_id"), template_id);
    return ProductSql::exec(q, error);
}

// Clears the old default and then sets the new one. With template 3 as default, a call for 7 first
// sets 3 to 0 and then 7 to 1. In the opposite order the clearing update would also hit the row
// just set.
bool makeDefault(int template_id, int user, QString *error)
{
    const QString now = ProductSql::now();
    QSqlDatabase db = QSqlDatabase::database();
    const bool inTransaction = Database::beginWrite(db);
    QSqlQuery clear;
    clear.prepare(QStringLiteral("UPDATE templates SET defaulttemplate=0, modified=:modified, modifiedby=:modifiedby "
                                 "WHERE defaulttemplate=1"));
    clear.bindValue(QStringLiteral(":modified"), now);
    clear.bindValue(QStringLiteral(":modifiedby"), user);
    bool ok = ProductSql::exec(clear, error);
    // The new default is set only if clearing worked, otherwise two rows could carry the flag.
    if (ok) {
        QSqlQuery set;
        set.prepare(QStringLiteral("UPDATE templates SET defaulttemplate=1, modified=:modified, modifiedby=:modifiedby "
                                   "WHERE template_id=:template_id"));
        set.bindValue(QStringLiteral(":modified"), now);
        set.bindValue(QStringLiteral(":modifiedby"), user);
        set.bindValue(QStringLiteral(":template_id"), template_id);
        ok = ProductSql::exec(set, error);
    }
    // Only a transaction started here is ended here. A failed commit is turned into a failure and
    // rolled back like a failed statement.
    if (inTransaction) {
        if (ok && !db.commit()) {
            ok = false;
            // The error pointer may be null at this point, so the text is stored only when the
            // caller wants it.
            if (error)
                *error = db.lastError().text();
        }
        if (!ok)
            db.rollback();
    }
    return ok;
}

namespace {

using Write = bool (*)(int, int, QString *);

// Runs one of the writes above for the current user. On refusal or failure it fills message, which
// must not be null; on success it leaves message untouched.
bool forCurrentUser(Write write, int template_id, const char *what, const char *noUser, const char *failed,
                    QString *message)
{
    // Permission is checked before the login, so a refusal for missing rights wins over the
    // message that nobody is logged in.
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("templates")); !refused.isEmpty()) {
        *message = refused;
        return false;
    }
    const int user = SessionState::userId();
    // User id 0 means nobody is logged in; without this check the row would be stamped with
    // modifiedby 0.
    if (user == 0) {
        *message = QCoreApplication::translate("TemplateRows", noUser);
        return false;
    }
    QString error;
    const bool ok = write(template_id, user, &error);
    // Logged after the attempt whether or not it succeeded.
    qDebug() << what;
    if (!ok)
        *message = QCoreApplication::translate("TemplateRows", failed).arg(error);
    return ok;
}

} // namespace

bool trashForCurrentUser(int template_id, QString *message)
{
    // QT_TRANSLATE_NOOP only marks the texts for the translation tools; the lookup happens in
    // forCurrentUser(). Its context must stay "TemplateRows" in both places or the translation is
    // not found.
    return forCurrentUser(trash, template_id, "Delete Template Attempted",
                          QT_TRANSLATE_NOOP("TemplateRows", "No user is logged in: the template was not deleted."),
                          QT_TRANSLATE_NOOP("TemplateRows", "The template could not be deleted: %1"), message);
}

bool makeDefaultForCurrentUser(int template_id, QString *message)
{
    // The %1 in the last text is filled with the database error after translation, so translations
    // must keep it.
    return forCurrentUser(makeDefault, template_id, "Make Default Template Attempted",
                          QT_TRANSLATE_NOOP("TemplateRows", "No user is logged in: the default template was not changed."),
                          QT_TRANSLATE_NOOP("TemplateRows", "The default template could not be changed: %1"), message);
}

} // namespace TemplateRows
