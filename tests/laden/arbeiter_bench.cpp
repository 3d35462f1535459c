// The cost of one accepted progress update with 1,000 jobs in the list: the
// line's evaluation, the JSON of the whole list and the event hand-over.
#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <variant>

#include "huelle/app.h"
#include "laden/arbeiter.h"
#include "laden/zeile.h"
#include "main/zustand.h"

int main() {
    using namespace zuvo;
    using Uhr = std::chrono::steady_clock;
    huelle::App app;
    std::deque<std::string> warteschlange;  // stands in for the shell's queue
    app.ereignis_weg = [&](std::string, std::string json) {
        warteschlange.push_back(std::move(json));
        if (warteschlange.size() > 16) warteschlange.pop_front();
    };
    Arbeit arbeit;
    for (int i = 0; i < 1000; ++i) {
        Auftrag a;
        a.id = "id" + std::to_string(100000000 + i);
        a.titel = "Ein Video mit einem üblichen, etwas längeren Titel \"Nr. " + std::to_string(i) + "\"";
        a.ordner = "Kanalname";
        a.stand = i < 500 ? "fertig" : "wartet";
        a.datei = i < 500 ? "/home/nutzer/Videos/Zuvo/Kanalname/2024-01-01 " + a.titel + " [" + a.id + "].mkv" : "";
        arbeit.auftraege.push_back(a);
    }
    arbeit.auftraege[500].stand = "laedt";
    Ladelauf lauf{app, arbeit, arbeit.auftraege[500].id, Uhr::now()};

    constexpr int runden = 2000;
    std::size_t bytes = 0;
    const auto anfang = Uhr::now();
    for (int i = 0; i < runden; ++i) {
        lauf.uhr = Uhr::time_point{};  // every update is accepted
        Zeileninhalt z = zeile_auswerten("ZUVO| 42.3%|  1.20MiB/s|00:31");
        auto& f = std::get<Fortschritt>(z);
        fortschritt_melden(lauf, f.prozent + i * 1e-3, f.info);
        bytes = warteschlange.back().size();
    }
    const double us = std::chrono::duration<double, std::micro>(Uhr::now() - anfang).count() / runden;
    std::printf("accepted progress update, 1000 jobs: %.1f µs each (payload %zu bytes)\n", us, bytes);
}
