#include "PostgresQuery.h"

#include <cstdlib>
#include <cstring>

PostgresQuery& PostgresQuery::Text(const std::string& value) {
    values_.push_back(value);
    formats_.push_back(0);
    nulls_.push_back(false);
    return *this;
}

PostgresQuery& PostgresQuery::Null() {
    Text(std::string());
    nulls_.back() = true;
    return *this;
}

PostgresQuery& PostgresQuery::Int(std::int64_t value) {
    return Text(std::to_string(value));
}

PostgresQuery& PostgresQuery::Bytes(const std::string& value) {
    values_.push_back(value);
    formats_.push_back(1);
    nulls_.push_back(false);
    return *this;
}

PostgresQuery::Result PostgresQuery::Run(PGconn* connection) const {
    // Without parameters the simple protocol, which also takes several statements (the schema's migrations).
    if (values_.empty() && !binaryResult_)
        return Result(PQexec(connection, sql_));
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        values.push_back(nulls_[i] ? nullptr : values_[i].c_str());
        lengths.push_back(static_cast<int>(values_[i].size()));
    }
    return Result(PQexecParams(connection, sql_, static_cast<int>(values.size()), nullptr, values.data(),
                               lengths.data(), formats_.data(), binaryResult_ ? 1 : 0));
}

bool HasNul(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

bool Succeeded(const PostgresQuery::Result& result) {
    ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

std::int64_t ChangedRows(const PostgresQuery::Result& result) {
    const char* rows = result ? PQcmdTuples(result.get()) : "";
    return *rows ? std::strtoll(rows, nullptr, 10) : 0;
}

std::string Value(const PostgresQuery::Result& result, int row, int column) {
    return std::string(PQgetvalue(result.get(), row, column),
                       static_cast<size_t>(PQgetlength(result.get(), row, column)));
}

bool IsUnavailable(PGconn* connection, const PostgresQuery::Result& result) {
    if (PQstatus(connection) != CONNECTION_OK || !result)
        return true;
    const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
    if (!state)
        return PQresultStatus(result.get()) == PGRES_FATAL_ERROR;
    // 08: connection exception, 53: insufficient resources, 57: operator intervention (shutdown, cancelled by
    // statement_timeout), 55P03: lock not available (lock_timeout).
    return std::strncmp(state, "08", 2) == 0 || std::strncmp(state, "53", 2) == 0 ||
           std::strncmp(state, "57", 2) == 0 || std::strcmp(state, "55P03") == 0;
}
