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
constexpr const char *kDemoKeeperUser = "keeper";
constexpr const char *kDemoKeeperPassword = "keeper";
constexpr const char *kDemoOAuthClientId = "7b1e03f5a92c48d06e3f1a8b5c09d274";
constexpr const char *kDemoOAuthClientSecret = "3fa81c07d6e2b5940c7e19a2f6d38b05";

// Runs inside the caller's transaction.
bool createDemoData(Store &store, int products, QString *error);

} // namespace devserver
