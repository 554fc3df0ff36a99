#pragma once
// The product master list of the local Ravel server:
//   GET catalogaccess.php?searchstring=<keyword>
// answers {"results": [{"sku","manufacturer","brand","category","title","image"}, ...]}
// with the live products whose SKU, GTIN, title or classification titles
// contain every word of the keyword (at most 100 rows, by title).

#include "authorise.h"

#include <mutex>

struct sqlite3;

namespace httplib {
class Server;
}

namespace devserver {

// Registers the route; `db` is used under `dbMutex`. The route answers only
// when `authorise` lets it (no check when it is empty).
void registerMasterListRoutes(httplib::Server &server, sqlite3 *db, std::mutex &dbMutex, const Authorise &authorise = {});

} // namespace devserver
