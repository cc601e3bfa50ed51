/*
 * Converts the variant cells of query rows to plain types, and runs the connection pool. The
 * converters accept more than one stored type and turn null into zero or an empty value. In the
 * pool, a lease holds a connection until its destructor gives it back, and transact puts a body
 * between begin and commit on such a lease.
 */
#include "sql_conn.h"

#include <cstdio>

std::int64_t sqlInt(const SqlValue& v) {
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    if (auto* s = std::get_if<std::string>(&v)) return std::stoll(*s);
    return 0;
}

double sqlDouble(const SqlValue& v) {
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (auto* s = std::get_if<std::string>(&v)) return std::stod(*s);
    return 0.0;
}

std::string sqlText(const SqlValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    return {};
}

std::vector<std::uint8_t> sqlBlob(const SqlValue& v) {
    if (auto* b = std::get_if<std::vector<std::uint8_t>>(&v)) return *b;
    if (auto* s = std::get_if<std::string>(&v)) return {s->begin(), s->end()};
    return {};
}

SqlPool::Lease SqlPool::take() {
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return !idle_.empty() || open_count_ < size_; });
    if (!idle_.empty()) {
        auto c = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(c));
    }
    // Counted before unlocking, so other threads cannot pass size_ while this one connects without
    // the lock; a failed connect takes the count back and wakes a waiter.
    ++open_count_;
    lock.unlock();
    try {
        return Lease(*this, open_());
    } catch (...) {
        lock.lock();
        --open_count_;
        cv_.notify_one();
        throw;
    }
}

void SqlPool::giveBack(std::unique_ptr<SqlConn> c, bool broken) {
    std::lock_guard lock(m_);
    // Dropping a connection frees its slot, so a waiter woken below may open a new one.
    if (broken || !c || !c->usable()) --open_count_;
    else idle_.push_back(std::move(c));
    cv_.notify_one();
}

void SqlPool::transact(bool write, const std::function<void(SqlConn&)>& body) {
    Lease c = take();
    try {
        c->begin(write);
        body(*c.operator->());
        c->commit();
    } catch (...) {
        try {
            c->rollback();
        } catch (...) {
            // A connection that cannot roll back may still be inside its transaction, so it must
            // not reach the idle list.
            c.broken();
        }
        throw;
    }
}
