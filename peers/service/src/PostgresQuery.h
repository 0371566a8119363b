#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <libpq-fe.h>

// A statement with its parameters, always sent apart from the SQL text (PQexecParams). Text parameters go in text
// form, which ends them at a NUL byte: callers keep NUL bytes out of them (HasNul).
class PostgresQuery {
public:
    explicit PostgresQuery(const char* sql) : sql_(sql) {}
    PostgresQuery& Text(const std::string& value);
    PostgresQuery& Int(std::int64_t value);
    PostgresQuery& Bytes(const std::string& value); // bytea, sent in binary form
    PostgresQuery& Null();
    // Rows come back in binary form: for reading bytea columns.
    PostgresQuery& BinaryResult() {
        binaryResult_ = true;
        return *this;
    }

    struct ResultDeleter {
        void operator()(PGresult* result) const { PQclear(result); }
    };
    using Result = std::unique_ptr<PGresult, ResultDeleter>;
    Result Run(PGconn* connection) const;

private:
    const char* sql_;
    std::vector<std::string> values_;
    std::vector<int> formats_;
    std::vector<bool> nulls_;
    bool binaryResult_ = false;
};

bool HasNul(const std::string& text);
// Whether a result is what the statement should give: rows for a query, completion for a command.
bool Succeeded(const PostgresQuery::Result& result);
// Rows a command changed.
std::int64_t ChangedRows(const PostgresQuery::Result& result);
std::string Value(const PostgresQuery::Result& result, int row, int column);
// A failure that says the database is not there for us now (connection lost, shutting down, overloaded, timed out)
// rather than that the statement was wrong.
bool IsUnavailable(PGconn* connection, const PostgresQuery::Result& result);
