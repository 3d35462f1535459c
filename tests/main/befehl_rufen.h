/*
 * Sends a named command with its argument text through befehl_verteilen and turns the callback's
 * answer into a return value. The callback fills a shared slot under a mutex and wakes the caller,
 * which waits up to 20 seconds. An unhandled command or a missing answer records a test failure
 * and gives nullopt, so callers test the result before using it.
 */
#pragma once
// Calls a command through the dispatcher with a reply channel that records
// the one answer, and waits for it (asynchronous commands answer later).
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "huelle/app.h"
#include "huelle/aufruf.h"
#include "main/befehle.h"

namespace zuvo::test {

struct Antwort {
    bool ok = false;
    std::string text;
};

inline std::optional<Antwort> befehl_rufen(huelle::App& app, const std::string& befehl,
                                           const std::string& argumente) {
    struct Kanal {
        std::mutex sperre;
        std::condition_variable signal;
        std::optional<Antwort> antwort;
        int anzahl = 0;
    };
    // Shared ownership keeps the slot alive for an answer that comes after the wait has timed out
    // and this function has returned.
    auto kanal = std::make_shared<Kanal>();
    auto weg = huelle::antwortweg(befehl, [kanal](bool ok, std::string text) {
        std::lock_guard l(kanal->sperre);
        ++kanal->anzahl;
        kanal->antwort = Antwort{ok, std::move(text)};
        kanal->signal.notify_all();
    });
    if (!befehl_verteilen(huelle::Aufruf{befehl, argumente, false, weg, &app})) {
        ADD_FAILURE() << befehl << " nicht behandelt";
        return std::nullopt;
    }
    std::unique_lock l(kanal->sperre);
    if (!kanal->signal.wait_for(l, std::chrono::seconds(20), [&] { return kanal->antwort.has_value(); })) {
        ADD_FAILURE() << befehl << " ohne Antwort";
        return std::nullopt;
    }
    EXPECT_EQ(kanal->anzahl, 1) << befehl;
    return kanal->antwort;
}

}  // namespace zuvo::test
