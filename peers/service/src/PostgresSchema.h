#pragma once
#include <string>

#include <libpq-fe.h>

// Brings the database's tables to the version this service knows, in one transaction under an advisory lock, so that
// instances starting together migrate once. Refuses a database of a newer version.
bool MigrateSchema(PGconn* connection, std::string& error);
