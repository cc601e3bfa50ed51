/*
 * Gives each test its own open preference store. The log is emptied before the store opens, so the
 * error and warning counts include what opening it reported.
 */
#pragma once
// A fresh preference store per test in a temporary folder, with the log captured quietly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

class FreshStore : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setEcho(false);
        engine::Log::clearCaptured();
        char tmpl[] = "/tmp/dragrace-progress-XXXXXX";
        dir_ = mkdtemp(tmpl);
        engine::Prefs::open(dir_ + "/store.db");
    }
    void TearDown() override {
        engine::Prefs::close();
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        engine::Log::setEcho(true);
    }
    static int errors() { return engine::Log::count(engine::LogLevel::Error); }
    static int warnings() { return engine::Log::count(engine::LogLevel::Warning); }

private:
    std::string dir_;
};
