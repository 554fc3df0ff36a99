#pragma once
// The access token of the server's REST interface, fetched with the
// logged-in user's credentials and kept in the credential store.

#include <QString>

namespace ApiToken {

// The REST client credentials (settings with built-in defaults).
QString clientId();
QString clientSecret();

// Fetches a new token for the stored user; false when the server refused
// or did not answer.
bool update();

// Removes both stored tokens; false when the credential store kept one.
bool forget();

} // namespace ApiToken
