// The local server's media routes, compiled into this test so that it can
// serve them on loopback without starting the server program.
#include "tools/devserver/src/media_routes.cpp"
