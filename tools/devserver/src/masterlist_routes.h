#pragma once
// The product master list of the local Ravel server:
//   GET catalogaccess.php?searchstring=<keyword>
// answers {"results": [{"sku","manufacturer","brand","category","title","image"}, ...]}
// with the live products whose SKU, GTIN, title or classification titles
// contain every word of the keyword (at most 100 rows, by title).

#include <mutex>

struct sqlite3;

namespace httplib {
class Server;
}

namespace devserver {

// Registers the route; `db` is used under `dbMutex`.
void registerMasterListRoutes(httplib::Server &server, sqlite3 *db, std::mutex &dbMutex);

} // namespace devserver
