// PostgreSQL connections through libpqxx: every statement prepared once per connection and
// run with its parameters bound; values come back typed by their column's type.
#include <pqxx/pqxx>

#include <string>
#include <unordered_map>

#include "sql_conn.h"
#include "store.h"

namespace {

// Type OIDs of the built-in types the schema uses (pg_type.h).
constexpr pqxx::oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701;

// Two hex digits per byte, high half first, after the \x prefix: the bytes 10 and 255 become
// \x0aff.
std::string hexBytea(const std::vector<std::uint8_t>& b) {
    static const char* digits = "0123456789abcdef";
    std::string s = "\\x";
    s.reserve(2 + 2 * b.size());
    for (std::uint8_t c : b) {
        s.push_back(digits[c >> 4]);
        s.push_back(digits[c & 15]);
    }
    return s;
}

class PgConn final : public SqlConn {
public:
    // The try covers the initialiser list, so a failed connect in c_ also reaches callers as a
    // StoreError.
    explicit PgConn(const std::string& url) try : c_(url) {
    } catch (const std::exception& e) {
        throw StoreError(std::string("postgresql: cannot connect: ") + e.what());
    }

    // The write flag has no effect here: no lock is taken up front, so a body that must exclude
    // others locks its table itself, as the store's migrations do.
    void begin(bool) override { guard([&] { tx_ = std::make_unique<pqxx::work>(c_); }); }
    void commit() override {
        guard([&] { tx_->commit(); });
        // Reached only after a successful commit; when commit throws, tx_ is still set and
        // rollback has something to abort.
        tx_.reset();
    }
    void rollback() override {
        if (!tx_) return;
        // Moved out first, so tx_ is empty even if abort throws.
        auto t = std::move(tx_);
        t->abort();
    }

    std::vector<SqlRow> exec(const std::string& sql, const std::vector<SqlValue>& params) override {
        std::vector<SqlRow> rows;
        guard([&] {
            // Names follow the count of statements seen so far: s0 for the first, s1 for the next.
            // A text already in the map keeps its old name and the new one is discarded.
            std::string name(1, 's');
            name += std::to_string(names_.size());
            auto [it, fresh] = names_.try_emplace(sql, std::move(name));
            if (fresh) c_.prepare(it->second, sql);
            // Parameters go as text in PostgreSQL's input syntax (bytea as \x hex), typed by
            // the statement: bound, never part of the statement's text.
            std::vector<std::string> text;
            for (const SqlValue& v : params) {
                if (auto* b = std::get_if<std::vector<std::uint8_t>>(&v)) text.push_back(hexBytea(*b));
                else if (auto* d = std::get_if<double>(&v)) text.push_back(pqxx::to_string(*d));
                else text.push_back(sqlText(v));
            }
            auto run = [&](pqxx::transaction_base& t) { return t.exec_prepared(it->second, pqxx::prepare::make_dynamic_params(text)); };
            pqxx::result r;
            if (tx_) r = run(*tx_);
            else {
                // Outside begin and commit the statement runs on its own, with no transaction
                // block around it.
                pqxx::nontransaction n(c_);
                r = run(n);
            }
            for (const auto& row : r) {
                SqlRow out;
                for (const auto& f : row) {
                    if (f.is_null()) out.emplace_back(std::monostate{});
                    else switch (f.type()) {
                        case kInt2: case kInt4: case kInt8: out.emplace_back(f.as<std::int64_t>()); break;
                        // Booleans become 0 or 1, since SqlValue has no boolean alternative.
                        case kBool: out.emplace_back(static_cast<std::int64_t>(f.as<bool>())); break;
                        case kFloat4: case kFloat8: out.emplace_back(f.as<double>()); break;
                        case kBytea: {
                            // Decodes the server's escaped form back to raw bytes before they are
                            // copied out.
                            const pqxx::binarystring b(f);
                            out.emplace_back(std::vector<std::uint8_t>(b.begin(), b.end()));
                            break;
                        }
                        default: out.emplace_back(f.as<std::string>());
                    }
                }
                rows.push_back(std::move(out));
            }
        });
        return rows;
    }

    void script(const std::string& sql) override {
        guard([&] {
            if (tx_) tx_->exec(sql);
            else pqxx::nontransaction(c_).exec(sql);
        });
    }

    bool usable() const override { return c_.is_open(); }

private:
    // Turns libpqxx's connection and SQL errors into StoreError, the type that the store's
    // migration retry catches. Other exceptions pass through unchanged.
    template <class F>
    void guard(F&& f) {
        try {
            f();
        } catch (const pqxx::broken_connection& e) {
            throw StoreError(std::string("postgresql: connection lost: ") + e.what());
        } catch (const pqxx::sql_error& e) {
            throw StoreError(std::string("postgresql: ") + e.what());
        }
    }

    pqxx::connection c_;
    // Declared after c_ and so destroyed before it: a transaction must not outlive its connection.
    std::unique_ptr<pqxx::work> tx_;
    // Statement text to prepared name. It belongs to this connection because PostgreSQL keeps
    // prepared statements per session.
    std::unordered_map<std::string, std::string> names_;
};

}  // namespace

std::unique_ptr<SqlConn> openPostgres(const std::string& url) { return std::make_unique<PgConn>(url); }
