#pragma once
// The user's rights: the level stored for each section of the program
// ("permissions/<section>" in the settings store, written at login), the
// tables each section guards, and the refusal shown for a change the user
// may not make. Every test reads the store at the call, so a level stored
// by a login or a permission raise takes effect at once.

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace Permissions {

// The section names, in the order of the permissions data.
const QStringList &sections();

// Whether the user holds `level` ("read" or "write") in `section`, the
// settings key ("permissions/" + section name); `id` is the location or
// product a restricted level is tested against.
bool secureAccess(const QString &section, const QString &level, int id = 0);

// Whether the location matches one of the filter entries.
bool locationWithinFilter(const QVariantList &location_filters, int location_id);

// Whether the current user (the one whose levels are stored) created that
// live product.
bool productCheckCreator(int product_id);

// The sections whose "write" level lets the user change a synchronised
// table (any one suffices); empty for a table no section guards.
QStringList writeSections(const QString &table);

// Stores the levels of `userId` from the local users table (the group's
// when the user has one, with the user's own location filters; "write"
// for a section the permissions do not name). Without the user's row no
// level is known: none is stored, so every test refuses. `name` gets the
// user's name. False when the row is not there.
bool loadLevels(int userId, QString *name = nullptr);

// The user whose levels the last loadLevels stored in this run (0: none
// yet, or that user's row was missing).
int levelsOwner();

// Empty when the user may change `table` (a restricted level is tested
// against the location or product `id`); otherwise the refusal to show.
QString writeRefusal(const QString &table, int id = 0);

} // namespace Permissions
