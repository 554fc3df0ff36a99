#pragma once
// Writes to a stored template row shared by the template builder and the
// template record: each runs its statements logged and says what failed.

#include <QString>

namespace TemplateRows {

// Marks the template deleted (status 1).
bool trash(int template_id, int user, QString *error);
// Makes the template the only default one, in one transaction.
bool makeDefault(int template_id, int user, QString *error);

// The same for the logged-in user, as the builder and the record offer them:
// false with the message to show when nobody is logged in or the write fails.
bool trashForCurrentUser(int template_id, QString *message);
bool makeDefaultForCurrentUser(int template_id, QString *message);

} // namespace TemplateRows
