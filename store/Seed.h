#pragma once
// Demo data for a new store: master data, price tables, two web services
// with attached rows, photos and received orders. Deterministic.
#include "SecretBox.h"
#include "adapters/sql/SqlConnection.h"

namespace pedweb::store {

void seedDemo(sql::SqlConnection& db, const SecretBox& secrets);

}  // namespace pedweb::store
