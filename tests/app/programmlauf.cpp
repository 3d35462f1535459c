/*
 * Starts a program as a child process and watches it from two threads. The calling thread polls
 * for its exit, asks its window to close and enforces the deadline, while a reader thread drains
 * both pipes. They share two atomic flags, one to stop the reader and one by which it reports that
 * both pipes reached their end. The collected error text belongs to the reader until it is joined.
 */
#include "programmlauf.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "system/prozess.h"

extern char** environ;

namespace zuvo::test {

namespace {

using Uhr = std::chrono::steady_clock;

bool beendet(pid_t pid) {
    // waitid also returns 0 when nothing has exited yet; the zeroed si_pid then differs from pid,
    // so the result is false.
    siginfo_t info{};
    // WNOWAIT: the exit stays to be collected, so the group id stays ours.
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// Drains both outputs until every writer has closed them (the web processes
// inherit them, so this also waits for them) or until `halt` is set.
void lesen(int ausgabe, int fehler, std::string& text, std::atomic<bool>& halt,
           std::atomic<bool>& fertig) {
    pollfd rohre[2] = {{ausgabe, POLLIN, 0}, {fehler, POLLIN, 0}};
    int offen = 2;
    char puffer[8192];
    while (offen > 0 && !halt) {
        // The 50 ms timeout lets the loop notice `halt` even when no output arrives.
        if (poll(rohre, 2, 50) <= 0) continue;
        for (auto& r : rohre) {
            if (r.fd < 0 || !(r.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(r.fd, puffer, sizeof puffer);
            if (n > 0) {
                // Standard output is read but dropped: left unread, a full pipe would block the
                // program.
                if (r.fd == fehler) text.append(puffer, static_cast<std::size_t>(n));
                continue;
            }
            // End of file or a read error ends this pipe. poll skips entries with a negative
            // descriptor, so the other pipe can go on alone.
            close(r.fd);
            r.fd = -1;
            --offen;
        }
    }
    for (auto& r : rohre)
        if (r.fd >= 0) close(r.fd);
    // Stays false when `halt` cut the reading short with a pipe still open.
    fertig = offen == 0;
}

}  // namespace

std::vector<std::string> umgebung_mit(const std::vector<std::string>& entfernen,
                                      const std::vector<std::string>& setzen) {
    std::vector<std::string> ergebnis;
    for (char** e = environ; *e; ++e) {
        std::string eintrag = *e;
        std::string name = eintrag.substr(0, eintrag.find('='));
        bool weg = false;
        for (const auto& n : entfernen) weg = weg || n == name;
        // A variable about to be set loses its inherited entry, so its name does not appear twice.
        // Only the text before the first "=" counts: "A=b=c" has the name "A".
        for (const auto& s : setzen) weg = weg || s.substr(0, s.find('=')) == name;
        if (!weg) ergebnis.push_back(std::move(eintrag));
    }
    ergebnis.insert(ergebnis.end(), setzen.begin(), setzen.end());
    return ergebnis;
}

Ergebnis<Ausgang> laufen(const std::string& programm, const std::vector<std::string>& umgebung,
                         bool schliessen, std::chrono::milliseconds frist) {
    X_anzeige anzeige;
    if (schliessen) {
        anzeige = anzeige_oeffnen();
        if (!anzeige) return Ergebnis<Ausgang>::falsch("die Anzeige des Tests lässt sich nicht öffnen");
    }
    system::Startangaben angaben;
    angaben.argumente = {programm};
    angaben.umgebung = umgebung;
    auto gestartet = system::prozess_starten(angaben);
    if (!gestartet) return Ergebnis<Ausgang>::falsch("Start: " + gestartet.fehler);
    system::Prozess p = std::move(*gestartet);
    const auto ende = Uhr::now() + frist;

    Ausgang aus;
    std::atomic<bool> halt = false, alles_gelesen = false;
    int ausgabe = p.ausgabe, fehler = p.fehler;
    // The reader thread closes both descriptors, so the process record gives them up here.
    p.ausgabe = p.fehler = -1;
    std::thread leser(lesen, ausgabe, fehler, std::ref(aus.fehlerausgabe), std::ref(halt),
                      std::ref(alles_gelesen));

    std::string problem;
    bool gebeten = false;
    while (!beendet(p.pid)) {
        if (Uhr::now() > ende) {
            // The text names the stage that was reached: close request sent, still waiting for a
            // window, or a run without any window.
            problem = gebeten ? "das Programm endete nach der Schließbitte nicht"
                              : (schliessen ? "kein Fenster erschienen" : "das Programm endete nicht");
            break;
        }
        if (schliessen && !gebeten) {
            if (auto f = fenster_des_prozesses(*anzeige, p.pid)) {
                aus.fenster = f;
                schliessen_bitten(*anzeige, f->id);
                gebeten = true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (problem.empty() && schliessen && !gebeten) problem = "das Programm endete ohne Fenster";
    // Killing must come before the wait below, which would otherwise hang on a program that
    // ignores its deadline.
    if (!problem.empty()) system::prozess_toeten(p);
    (void)system::prozess_warten(p);
    auto code = system::prozess_ernten(p);

    // The children end with the program; until then they hold its outputs.
    while (!alles_gelesen && Uhr::now() < ende && problem.empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Ends a reader still held up by open pipes; joining it makes the error text complete and free
    // to read here.
    halt = true;
    leser.join();
    if (problem.empty() && !alles_gelesen) problem = "Kindprozesse leben nach dem Programmende weiter";
    // An earlier problem keeps precedence over a failure to collect the exit code.
    if (!code) problem = problem.empty() ? "Ernten: " + code.fehler : problem;
    if (!problem.empty())
        return Ergebnis<Ausgang>::falsch(problem + "\nFehlerausgabe:\n" + aus.fehlerausgabe);
    aus.code = *code;
    return Ergebnis<Ausgang>::ok(std::move(aus));
}

}  // namespace zuvo::test
