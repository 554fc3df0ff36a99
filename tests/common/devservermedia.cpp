// The local server's media routes, with the body readers they use, for the
// tests that serve them on loopback without starting the server program.
#include "tools/devserver/src/connections.cpp"
#include "tools/devserver/src/media_routes.cpp"
#include "tools/devserver/src/picturecost.cpp"
