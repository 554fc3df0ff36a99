#pragma once
// The platform's protected credential store (the desktop secret service on
// Linux, the credential vault on Windows). Secrets never go to QSettings.

#include <QString>

namespace CredentialStore {

// Service name under which the program's secrets are kept ("Ravel").
QString service();
// Another service name, so that parallel test processes keep apart.
void setService(const QString &name);

// Each call waits for the store (bounded); false when the store is
// unavailable or refused. An unavailable store is reported once in the log.
bool write(const QString &key, const QString &secret);
QString read(const QString &key, bool *ok = nullptr);
bool remove(const QString &key);

// Whether the last call reached a working store.
bool available();

// How long each call waits for the store (5 s); 0 sends the request and
// does not wait for its answer.
void setTimeout(int ms);

// False while a request whose wait ended is still unanswered: calls then
// fail at once, and the last write or removal of each key asked meanwhile
// is made when the store has answered.
bool answering();

} // namespace CredentialStore
