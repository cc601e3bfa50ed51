/*
 * Turns a migration's SQL text into separate statements by gathering lines until one ends in a
 * semicolon, leaving out blank and comment lines.
 */
#include "migrations.h"

#include <cstdlib>

// atoi stops at the first character that is no digit, so "001_init.sql" gives 1.
int migrationVersion(const Migration& m) { return std::atoi(m.name); }

std::vector<std::string> migrationStatements(const Migration& m, bool sqlite) {
    std::string sql = m.sql;
    if (sqlite) {
        const std::string from = "BIGSERIAL PRIMARY KEY", to = "INTEGER PRIMARY KEY";
        for (std::size_t at; (at = sql.find(from)) != std::string::npos;) sql.replace(at, from.size(), to);
    }
    std::vector<std::string> out;
    std::string current;
    std::size_t start = 0;
    while (start < sql.size()) {
        std::size_t end = sql.find('\n', start);
        if (end == std::string::npos) end = sql.size();
        std::string line = sql.substr(start, end - start);
        start = end + 1;
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, 2, "--") == 0) continue;
        current += line + "\n";
        const auto last = line.find_last_not_of(" \t\r");
        // A semicolon earlier in the line, or one followed by a comment, does not split.
        if (line[last] == ';') {
            out.push_back(current);
            current.clear();
        }
    }
    // Keeps a last statement without its semicolon.
    if (current.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(current);
    return out;
}
