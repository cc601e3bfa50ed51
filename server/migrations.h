#pragma once
// The store's schema: migration files (server/migrations/NNN_name.sql), applied in order,
// each once, inside one transaction with its row in schema_migrations.
#include <string>
#include <vector>

struct Migration {
    const char* name;  // file name; its leading number is the schema version it brings
    const char* sql;
};

const std::vector<Migration>& migrations();
// The leading number of a migration's file name.
int migrationVersion(const Migration& m);
// The statements of a migration, split at semicolons that end a line; for SQLite the one
// spelling that differs is rewritten (see 001_init.sql).
std::vector<std::string> migrationStatements(const Migration& m, bool sqlite);
