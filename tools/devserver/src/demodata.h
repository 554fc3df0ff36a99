#pragma once
// Deterministic demo data for a new store.

#include <QString>

namespace devserver {

class Store;

// Demo log-ins (also in README.md).
constexpr const char *kDemoAdminUser = "demo";
constexpr const char *kDemoAdminPassword = "demo";
constexpr const char *kDemoClerkUser = "clerk";
constexpr const char *kDemoClerkPassword = "clerk";
constexpr const char *kDemoOAuthClientId = "ravel-desktop";
constexpr const char *kDemoOAuthClientSecret = "ravel-desktop-secret";

// Runs inside the caller's transaction.
bool createDemoData(Store &store, QString *error);

} // namespace devserver
