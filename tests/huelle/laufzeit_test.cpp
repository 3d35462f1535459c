/*
 * Checks the two ways the shell runs work off the caller's thread: aufgabe_starten hands over a
 * task and returns, while blockierend and blockierend_ausfuehren wait for the result. The tests
 * cover tasks running side by side, growth of the blocking pool, nested waiting, and exceptions,
 * which have to become error texts or a rejected call without stopping later work. Latches and
 * promises tell the test when the tasks are done.
 */
#include "huelle/laufzeit.h"

#include "huelle/aufruf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace zuvo;
using namespace zuvo::huelle;

TEST(HuelleLaufzeit, VieleAufgabenLaufenAlleGenauEinmal) {
    constexpr int anzahl = 2000;
    std::vector<std::atomic<int>> gelaufen(anzahl);
    std::latch fertig(anzahl);
    for (int i = 0; i < anzahl; ++i)
        ASSERT_TRUE(aufgabe_starten("zaehlen", [&, i] {
            // Counted before count_down, so that the increment is visible once wait returns.
            gelaufen[i]++;
            fertig.count_down();
        }));
    fertig.wait();
    for (int i = 0; i < anzahl; ++i) EXPECT_EQ(gelaufen[i].load(), 1) << i;
}

TEST(HuelleLaufzeit, AufgabenLaufenNebeneinander) {
    // Two tasks that each wait for the other can only finish side by side.
    std::latch beide(2);
    // The promises are set behind the latch, and the five-second limit below reports tasks run one
    // after the other as a failure instead of hanging.
    std::promise<void> a, b;
    ASSERT_TRUE(aufgabe_starten("a", [&] { beide.arrive_and_wait(); a.set_value(); }));
    ASSERT_TRUE(aufgabe_starten("b", [&] { beide.arrive_and_wait(); b.set_value(); }));
    EXPECT_EQ(a.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(b.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

TEST(HuelleLaufzeit, BlockierendeArbeitGibtIhrErgebnis) {
    auto r = blockierend<int>("rechnen", [] { return 6 * 7; });
    ASSERT_TRUE(r) << r.fehler;
    EXPECT_EQ(*r, 42);
    auto text = blockierend<std::string>("text", [] { return std::string("ü"); });
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "ü");
}

TEST(HuelleLaufzeit, AusnahmeWirdZumTextMitNameUndNachricht) {
    struct Fall {
        std::function<void()> arbeit;
        std::string erwartet;
    };
    // Only a std::exception has a message to append; a thrown int leaves just the task name.
    const Fall faelle[] = {
        {[] { throw std::runtime_error("Platte voll"); }, "Aufgabe kanal abgebrochen: Platte voll"},
        {[] { throw 42; }, "Aufgabe kanal abgebrochen"},
    };
    for (const auto& f : faelle) {
        Status s = blockierend_ausfuehren("kanal", f.arbeit);
        ASSERT_FALSE(s);
        EXPECT_EQ(s.fehler, f.erwartet);
    }
    // The pool still works after a failed job.
    EXPECT_TRUE(blockierend_ausfuehren("danach", [] {}));
    // The return type is written out because the body only throws and would otherwise be deduced
    // as void.
    auto r = blockierend<int>("wert", []() -> int { throw std::logic_error("kein Wert"); });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.fehler, "Aufgabe wert abgebrochen: kein Wert");
}

TEST(HuelleLaufzeit, BlockierpoolWaechstFuerGleichzeitigeArbeit) {
    // Every job waits until all are running: passes only when the pool gives
    // each its own thread, far beyond the number of workers.
    constexpr int anzahl = 64;
    std::latch alle(anzahl);
    std::vector<std::thread> rufer;
    std::atomic<int> gelungen{0};
    for (int i = 0; i < anzahl; ++i)
        rufer.emplace_back([&] {
            if (blockierend_ausfuehren("warten", [&] { alle.arrive_and_wait(); })) gelungen++;
        });
    for (auto& t : rufer) t.join();
    EXPECT_EQ(gelungen.load(), anzahl);
}

TEST(HuelleLaufzeit, VerschachteltesBlockierenAusAufgaben) {
    // More tasks than workers, each waiting on blocking work that itself waits
    // on blocking work: all must finish.
    const int anzahl = static_cast<int>(std::max(2u, std::thread::hardware_concurrency())) * 3;
    std::atomic<int> summe{0};
    std::latch fertig(anzahl);
    for (int i = 0; i < anzahl; ++i)
        ASSERT_TRUE(aufgabe_starten("aussen", [&, i] {
            auto r = blockierend<int>("mitte", [i] {
                auto innen = blockierend<int>("innen", [i] { return i; });
                // A failed inner job yields -1000, which spoils the sum and cannot go unnoticed.
                return innen ? *innen + 1 : -1000;
            });
            if (r) summe += *r;
            fertig.count_down();
        }));
    fertig.wait();
    // Each task adds i + 1: six tasks give 15 + 6 = 21.
    EXPECT_EQ(summe.load(), anzahl * (anzahl - 1) / 2 + anzahl);
}

TEST(HuelleLaufzeit, AufgabeMitAusnahmeBeantwortetIhrenAufrufTrotzdem) {
    std::promise<std::pair<bool, std::string>> antwort;
    Aufruf aufruf;
    aufruf.befehl = "stand";
    // The promise accepts one value only, so a second answer would throw here.
    aufruf.weg = antwortweg("stand", [&](bool ok, std::string text) {
        antwort.set_value({ok, std::move(text)});
    });
    // The call is moved into the task, so the test keeps no share of the channel. When the task is
    // let go after the exception, the channel closes unanswered and rejects with the command name.
    ASSERT_TRUE(aufgabe_starten("stand", [a = std::move(aufruf)] {
        (void)a;
        throw std::runtime_error("absichtlich");
    }));
    auto f = antwort.get_future();
    ASSERT_EQ(f.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    auto [ok, text] = f.get();
    EXPECT_FALSE(ok);
    EXPECT_NE(text.find("stand"), std::string::npos) << text;
    // The workers go on after the exception.
    std::promise<void> danach;
    ASSERT_TRUE(aufgabe_starten("danach", [&] { danach.set_value(); }));
    EXPECT_EQ(danach.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}
