// The local server's master-list route, compiled into this test so that it
// can serve it on loopback without starting the server program.
#include "tools/devserver/src/masterlist_routes.cpp"
