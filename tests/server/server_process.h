#pragma once
// The service as its own process for tests: dragrace-server started on 127.0.0.1 with a
// free port (it prints the port it got), its request log kept in a file; and a PostgreSQL
// cluster of Debian's package made in a temporary folder and started as the postgres user.
#include <httplib.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace servertest {

class ServerProcess {
public:
    // `db`: "sqlite:PATH" or a postgresql:// URL; `extra`: more options.
    ServerProcess(const std::string& db, const std::vector<std::string>& extra = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;

    bool up() const { return port_ > 0; }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::unique_ptr<httplib::Client> client(int timeoutSeconds = 30) const;
    void kill(int signal);  // and wait for it
    std::string log() const;
    std::string errors() const;  // its stderr

private:
    pid_t pid_ = -1;
    int port_ = -1;
    std::string dir_;
};

class Postgres {
public:
    Postgres();  // initdb and pg_ctl start; available() says whether it came up
    ~Postgres();
    bool available() const { return !url_.empty(); }
    const std::string& why() const { return why_; }
    // A fresh database of the cluster, as a URL.
    std::string database(const std::string& name);

private:
    std::string dir_, url_, why_;
    int port_ = 0;
};

std::string tempDir(const std::string& tag);
int freePort();

}  // namespace servertest
