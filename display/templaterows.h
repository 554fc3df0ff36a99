#pragma once
// Writes to a stored template row shared by the template builder and the
// template record: each runs its statements logged and says what failed.

#include <QString>

namespace TemplateRows {

// Marks the template deleted (status 1).
bool trash(int template_id, int user, QString *error);
// Makes the template the only default one, in one transaction.
bool makeDefault(int template_id, int user, QString *error);

} // namespace TemplateRows
