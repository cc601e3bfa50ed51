#pragma once
// One database connection, as the store needs it from either engine: statements with $N
// parameters, every value bound (never spliced into the text), rows of typed values, and
// transactions. A pool hands a connection to one thread at a time.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string, std::vector<std::uint8_t>>;
using SqlRow = std::vector<SqlValue>;

std::int64_t sqlInt(const SqlValue& v);
double sqlDouble(const SqlValue& v);
std::string sqlText(const SqlValue& v);
std::vector<std::uint8_t> sqlBlob(const SqlValue& v);

class SqlConn {
public:
    virtual ~SqlConn() = default;
    // A write transaction takes the write lock at once (SQLite: BEGIN IMMEDIATE), so two
    // writers never deadlock upgrading their locks.
    virtual void begin(bool write) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual std::vector<SqlRow> exec(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;
    // A statement of a migration: run as it stands, no parameters.
    virtual void script(const std::string& sql) = 0;
    // False once the connection is lost: the pool drops it instead of handing it out again.
    virtual bool usable() const { return true; }
};

std::unique_ptr<SqlConn> openSqlite(const std::string& path);
std::unique_ptr<SqlConn> openPostgres(const std::string& url);

// Connections made on demand up to a bound; a thread waits for one when all are in use.
class SqlPool {
public:
    SqlPool(std::function<std::unique_ptr<SqlConn>()> open, int size) : open_(std::move(open)), size_(size) {}
    class Lease {
    public:
        Lease(SqlPool& p, std::unique_ptr<SqlConn> c) : pool_(p), conn_(std::move(c)) {}
        ~Lease() { pool_.giveBack(std::move(conn_), broken_); }
        Lease(const Lease&) = delete;
        SqlConn* operator->() { return conn_.get(); }
        void broken() { broken_ = true; }  // dropped instead of reused (a lost connection)
    private:
        SqlPool& pool_;
        std::unique_ptr<SqlConn> conn_;
        bool broken_ = false;
    };
    Lease take();

    // Runs `body` in one transaction: committed when it returns, rolled back when it throws.
    void transact(bool write, const std::function<void(SqlConn&)>& body);

private:
    void giveBack(std::unique_ptr<SqlConn> c, bool broken);
    std::function<std::unique_ptr<SqlConn>()> open_;
    int size_;
    int open_count_ = 0;
    std::vector<std::unique_ptr<SqlConn>> idle_;
    std::mutex m_;
    std::condition_variable cv_;
};
