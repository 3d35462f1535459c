// The download worker against a stand-in yt-dlp that plays scripted output.
#include "laden/arbeiter.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <limits>

#include "lade_hilfe.h"
#include "main/befehlskoerper.h"
#include "main/start.h"

namespace zuvo {
namespace {

using namespace std::chrono_literals;
using test::Gesehen;
namespace fs = std::filesystem;

Auftrag job(const std::string& id, const std::string& ordner = "") {
    Auftrag a;
    a.id = id;
    a.titel = "Titel " + id;
    a.ordner = ordner;
    return a;
}

// Both build one step of the script that the scripted yt-dlp plays. In the raw string the \n stays
// a JSON escape and becomes a line feed when the script is parsed. The line is inserted as it
// stands, so quotes in it have to arrive already escaped, as in the Merger line further down.
std::string aus(const std::string& zeile) { return R"({"aus":")" + zeile + R"(\n"})"; }
std::string fehler(const std::string& zeile) { return R"({"fehler":")" + zeile + R"(\n"})"; }

// --- the progress step and the error collector, without a process ---------

struct LadenFortschritt : test::LadeUmgebung {
    // The initialiser reads z->arbeit while the fixture is being constructed, so z must exist
    // before SetUp runs. The id has to equal that of the job put in the list below, because
    // updates find their job by it.
    Ladelauf lauf{app, *z->arbeit, "aaaaaaaaaa1", std::chrono::steady_clock::now()};
    void SetUp() override {
        LadeUmgebung::SetUp();
        Auftrag a = job("aaaaaaaaaa1");
        a.stand = "laedt";
        z->arbeit->auftraege = {a};
    }
};

// Moves lauf.uhr, the time of the last accepted update, into the past instead of sleeping. After
// one second back the 30 passes and restarts the interval, so the 31 right behind it falls out,
// while 100 and NaN are not held back.
TEST_F(LadenFortschritt, DrosseltUnterHundertAufEinMalJe250ms) {
    lauf.uhr = std::chrono::steady_clock::now() - 100ms;
    fortschritt_melden(lauf, 40, "frueh");  // 100 ms after the start: dropped
    EXPECT_EQ(auftraege()[0].prozent, 0.0);
    EXPECT_TRUE(alle_ereignisse().empty());

    lauf.uhr = std::chrono::steady_clock::now() - 1s;
    fortschritt_melden(lauf, 30, "a");
    fortschritt_melden(lauf, 31, "b");  // within 250 ms of the 30
    EXPECT_EQ(auftraege()[0].prozent, 30.0);
    fortschritt_melden(lauf, 100, "c");  // 100 always passes
    fortschritt_melden(lauf, std::numeric_limits<double>::quiet_NaN(), "d");  // so does a non-number
    const auto alle = alle_ereignisse();
    // Three of the five calls passed: 30, 100 and NaN. JSON has no NaN and the list writes it as
    // null, so the third value is checked in the job list instead of the event.
    ASSERT_EQ(alle.size(), 3u);
    EXPECT_EQ(alle[0][0].prozent, 30.0);
    EXPECT_EQ(alle[0][0].info, "a");
    EXPECT_EQ(alle[1][0].prozent, 100.0);
    EXPECT_EQ(alle[1][0].info, "c");
    EXPECT_TRUE(std::isnan(auftraege()[0].prozent));
    EXPECT_EQ(auftraege()[0].info, "d");
}

// An update belongs to the job that has the id and is loading. Here one job with the id is stopped
// and the other waits, so neither may take the 55, yet the list is still sent once.
TEST_F(LadenFortschritt, NachDemStoppBleibtDerAuftragAberDasEreignisKommt) {
    z->arbeit->auftraege[0].stand = "abgebrochen";
    z->arbeit->auftraege.push_back(job("aaaaaaaaaa1"));  // a later job with that id waits
    lauf.uhr = std::chrono::steady_clock::now() - 1s;
    fortschritt_melden(lauf, 55, "x");
    ASSERT_EQ(alle_ereignisse().size(), 1u);
    for (const Auftrag& a : auftraege()) EXPECT_EQ(a.prozent, 0.0);
}

TEST(LadenFehlerausgabe, ZeilenMitEinemZeilenvorschubBisZurErstenOhneUtf8) {
    struct Fall {
        std::string eingabe, text;
    };
    // A line feed ends a line and takes one carriage return before it along. A carriage return
    // elsewhere stays, also at the very end as in "ohne\r", and a last line without a feed gets
    // one. The byte 0xff is not valid UTF-8, so of three lines just "eins" is kept.
    const Fall faelle[] = {
        {"", ""},
        {"a\r\nb\n", "a\nb\n"},
        {"a\rb\nletzte", "a\rb\nletzte\n"},
        {"eins\n\xff zwei\ndrei\n", "eins\n"},
        {"ohne\r", "ohne\r\n"},
    };
    for (const Fall& f : faelle) {
        int rohr[2];
        ASSERT_EQ(::pipe(rohr), 0);
        // These inputs fit into the pipe's buffer, so the write returns without a reader. The
        // write end must be closed before the collecting starts, since the reader waits for the
        // end of the input.
        ASSERT_EQ(::write(rohr[1], f.eingabe.data(), f.eingabe.size()), static_cast<ssize_t>(f.eingabe.size()));
        ::close(rohr[1]);
        EXPECT_EQ(fehlerausgabe_sammeln(rohr[0]), f.text) << f.eingabe;
        // The collector owns the read end it is given: asking for a closed descriptor's flags
        // fails with -1. The check has to come before another pipe could reuse the number.
        EXPECT_EQ(::fcntl(rohr[0], F_GETFD), -1) << "pipe left open";
    }
    // A negative descriptor means there is no error output and gives an empty text.
    EXPECT_EQ(fehlerausgabe_sammeln(-1), "");
}

// --- the worker with the stand-in yt-dlp -----------------------------------

using LadenArbeiter = test::LadeUmgebung;

// Follows one job from start to finish through its events, with each kind of output line the
// worker reacts to and one it ignores.
TEST_F(LadenArbeiter, FortschrittZusammensetzenUndLetzteDateizeile) {
    // The wait of 0.4 s carries the 30 % past the 250 ms throttle. The lines after it arrive
    // almost at once, so the 31 % is dropped, 100 % passes regardless and the late 99.8 % is
    // dropped again. The warning on the error output does no harm, as the exit code is 0.
    szenario("aaaaaaaaaa1", "[" + fehler("WARNING: nur eine Warnung") + R"(,{"warte":0.4},)" +
                                aus("ZUVO|  30.0%|  1.00MiB/s|00:05") + "," + aus("ZUVO| 31.0%|1.00MiB/s|00:04") + "," +
                                aus("ZUVO|100.0%|2.00MiB/s|00:00") + "," + aus("[download] anderes") + "," +
                                aus("ZUVO| 99.8%|2.00MiB/s|00:00") + "," +
                                aus(R"([Merger] Merging formats into \"x.mkv\")") + "," +
                                aus("ZUVODATEI|/erste.mkv") + "," + aus("ZUVODATEI| /zweite [x].mkv ") + "]");
    starten({job("aaaaaaaaaa1", "Mein: Ordner")});
    ende_abwarten();

    // The second file line replaces the first, and the blanks around the path stay, since they may
    // belong to a file's name.
    const std::string datei = " /zweite [x].mkv ";
    const std::vector<std::vector<Gesehen>> erwartet = {
        {{"aaaaaaaaaa1", "laedt", "startet …", "", 0}},
        {{"aaaaaaaaaa1", "laedt", "1.00MiB/s · noch 00:05", "", 30}},  // 31 % dropped
        {{"aaaaaaaaaa1", "laedt", "2.00MiB/s · noch 00:00", "", 100}},  // 99.8 % dropped
        {{"aaaaaaaaaa1", "laedt", "setzt Bild und Ton zusammen …", "", 100}},
        {{"aaaaaaaaaa1", "fertig", "", datei, 100}},
        {{"aaaaaaaaaa1", "fertig", "", datei, 100}},  // the worker's last
    };
    EXPECT_EQ(alle_ereignisse(), erwartet);

    // The command as the run saw it: target folder created and cleaned, watch page last.
    const std::string argumente = test::lesen(daten / "argumente-aaaaaaaaaa1.json");
    // The colon of "Mein: Ordner" is gone from the folder name, and the same cleaned path is both
    // created and handed to -P.
    EXPECT_NE(argumente.find("\"-P\", \"" + (daten / "ziel" / "Mein Ordner").string() + "\""), std::string::npos)
        << argumente;
    EXPECT_TRUE(argumente.ends_with("\"https://www.youtube.com/watch?v=aaaaaaaaaa1\"]")) << argumente;
    EXPECT_TRUE(fs::is_directory(daten / "ziel" / "Mein Ordner"));
    // The stored process is cleared after the run, so a later stop has no old pid to signal.
    EXPECT_FALSE(z->arbeit->prozess);
}

// Seven jobs in one queue end in seven ways, and none of them keeps the next from starting.
TEST_F(LadenArbeiter, AusgangJeAuftragUndDerNaechsteFolgt) {
    // Built to be cut: without the "ERROR: [youtube] " prefix, "x: " and 217 of the 230 letters
    // make 220 characters, and " …" follows. The word "cookies" lies behind the cut and so does
    // not turn the message into ANMELDUNG.
    const std::string lang = "ERROR: [youtube] x: " + std::string(230, 'w') + " cookies";
    szenario("bbbbbbbbbb1", "[]");  // exit 0 without a file line
    szenario("bbbbbbbbbb2", "[" + fehler("ERROR: [youtube] bbbbbbbbbb2: Sign in to confirm your age") + R"(,{"ende":1}])");
    szenario("bbbbbbbbbb3", "[" + fehler("ERROR: [youtube] bbbbbbbbbb3: Private video") + R"(,{"ende":1}])");
    szenario("bbbbbbbbbb4", "[" + fehler(lang) + R"(,{"ende":2}])");
    // Progress and a file line do not make a success: exit code 1 decides, and the empty error
    // output leads to the general message. The wait again lets the 55 % through the throttle.
    szenario("bbbbbbbbbb5", R"([{"warte":0.4},)" + aus("ZUVO|55%|NA|NA") + "," + aus("ZUVODATEI|/teil.mkv") +
                                R"(,{"ende":1}])");  // no error output at all
    // Not UTF-8: the reading ends there, so the file line after it is never seen;
    // on the error output the lines after such a line are lost too.
    szenario("bbbbbbbbbb6", "[" + aus(R"(ZUVO|\udcff\nZUVODATEI|/nie.mkv)") + "]");
    szenario("bbbbbbbbbb7", "[" + fehler(R"(ERROR: erste\n\udcfe\nERROR: members only)") + R"(,{"ende":1}])");
    std::vector<Auftrag> neue;
    for (char c = '1'; c <= '7'; ++c) neue.push_back(job(std::string("bbbbbbbbbb") + c));
    starten(neue);
    ende_abwarten();

    // Success sets 100 % even without any progress line, as jobs 1 and 6 show, whereas a failure
    // leaves the percentage where it was.
    const std::vector<Gesehen> erwartet = {
        {"bbbbbbbbbb1", "fertig", "", "", 100},
        {"bbbbbbbbbb2", "fehler", "ANMELDUNG", "", 0},
        {"bbbbbbbbbb3", "fehler", "bbbbbbbbbb3: Private video", "", 0},  // "private" counts in lower case only
        {"bbbbbbbbbb4", "fehler", "x: " + std::string(217, 'w') + " …", "", 0},  // cut before "cookies"
        {"bbbbbbbbbb5", "fehler", "unbekannter Fehler", "/teil.mkv", 55},  // keeps its progress
        {"bbbbbbbbbb6", "fertig", "", "", 100},
        {"bbbbbbbbbb7", "fehler", "erste", "", 0},
    };
    const auto alle = alle_ereignisse();
    ASSERT_FALSE(alle.empty());
    EXPECT_EQ(alle.back(), erwartet);
    // Per job: its start, (one progress for job 5), its end; one more at the end.
    EXPECT_EQ(alle.size(), 7u * 2 + 1 + 1);
}

// Two failures before any download: a target folder that cannot be made and a yt-dlp that cannot
// be started. Both put the system's error text into the job's info.
TEST_F(LadenArbeiter, ZielordnerUnmoeglichUndYtDlpFehlt) {
    // A plain file takes the place of the first job's folder, so creating it fails. The second job
    // goes straight into the target and has to finish all the same.
    test::datei(daten / "ziel" / "Datei", "kein Ordner");
    starten({job("cccccccccc1", "Datei"), job("cccccccccc2")});
    ende_abwarten();
    auto liste = alle_ereignisse().back();
    ASSERT_EQ(liste.size(), 2u);
    EXPECT_EQ(liste[0].stand, "fehler");
    EXPECT_EQ(liste[0].info, "Zielordner: " + (daten / "ziel" / "Datei").string() + ": Not a directory");
    EXPECT_FALSE(fs::exists(daten / "pid-cccccccccc1"));  // never started
    EXPECT_EQ(liste[1].stand, "fertig");

    // Without the program the start itself fails, which must end the job as an error and not leave
    // it loading.
    fs::remove(daten / "werkzeuge" / "yt-dlp");
    {
        std::lock_guard l(sperre);
        ereignisse.clear();
    }
    starten({job("cccccccccc3")});
    ende_abwarten();
    liste = alle_ereignisse().back();
    EXPECT_EQ(liste.back(), (Gesehen{"cccccccccc3", "fehler", "yt-dlp startet nicht: No such file or directory", "", 0}));
}

TEST_F(LadenArbeiter, StoppWaehrendDesLadens) {
    // The script starts a child of its own, waits past the throttle, reports 42 % and then sits
    // for two minutes, so the stop surely comes during the run.
    szenario("dddddddddd1", R"([{"kind":true},{"warte":0.4},)" + aus("ZUVO|42.0%|1.00MiB/s|00:09") + R"(,{"warte":120}])");
    starten({job("dddddddddd1"), job("dddddddddd2"), job("dddddddddd3")});
    auto bei_42 = ereignis_abwarten([](const auto& l) { return l[0].prozent == 42.0; });
    ASSERT_FALSE(bei_42.empty());
    const std::string kind = test::lesen(daten / "kind-dddddddddd1");
    const std::string pid = test::lesen(daten / "pid-dddddddddd1");
    // The child has to be alive now, or finding it gone after the stop would prove nothing.
    ASSERT_FALSE(test::prozess_weg(kind));

    auto antwort = befehl_stoppen(*z);
    ASSERT_TRUE(antwort);
    // The answer holds the list as the stop left it. The loading job and the two waiting ones are
    // all marked, and the first keeps its percentage and info.
    const auto gestoppt = test::liste_lesen(*antwort);
    ende_abwarten();

    for (const auto& g : gestoppt) EXPECT_EQ(g.stand, "abgebrochen") << g;
    EXPECT_EQ(gestoppt[0], (Gesehen{"dddddddddd1", "abgebrochen", "1.00MiB/s · noch 00:09", "", 42}));
    const auto alle = alle_ereignisse();
    EXPECT_EQ(alle.back(), gestoppt);  // the job's end changed nothing
    // The last two events are the end of the killed job and the worker's closing one. Both equal
    // the answer, so the killed process did not turn "abgebrochen" into "fehler".
    EXPECT_EQ(alle[alle.size() - 2], gestoppt);
    // The kill reached the whole group: the stand-in and its own child.
    EXPECT_TRUE(warten_bis([&] { return test::prozess_weg(kind) && test::prozess_weg(pid); }, 10s));
    EXPECT_FALSE(fs::exists(daten / "pid-dddddddddd2"));
}

TEST_F(LadenArbeiter, StoppBevorDerProzessGespeichertIst) {
    szenario("eeeeeeeeee1", R"([{"warte":120}])");
    std::vector<std::vector<Gesehen>> gestoppt;
    {
        // The worker reads the settings after taking the job; holding their
        // lock keeps it between the two, where no process can be killed.
        std::lock_guard einst(z->einst_sperre);
        starten({job("eeeeeeeeee1"), job("eeeeeeeeee2")});
        ASSERT_FALSE(ereignis_abwarten([](const auto& l) { return l[0].stand == "laedt"; }).empty());
        // The stop has to manage without einst_sperre, which this thread is holding. It can merely
        // mark the jobs here, so the worker must look at the mark once it has stored the process.
        auto antwort = befehl_stoppen(*z);
        ASSERT_TRUE(antwort);
    }
    // Killed as soon as it was stored, not after its two minutes.
    const auto anfang = std::chrono::steady_clock::now();
    // The script would run for 120 s, so an end within 20 s can come only from the kill.
    ASSERT_TRUE(warten_bis([&] { return !laeuft(); }, 20s));
    EXPECT_LT(std::chrono::steady_clock::now() - anfang, 20s);
    for (const Auftrag& a : auftraege()) EXPECT_EQ(a.stand, "abgebrochen");
    EXPECT_FALSE(fs::exists(daten / "pid-eeeeeeeeee2"));
    // Killed perhaps before it could note its pid; if it did, it is gone.
    if (const std::string pid = test::lesen(daten / "pid-eeeeeeeeee1"); !pid.empty()) {
        EXPECT_TRUE(test::prozess_weg(pid));
    }
}

// Closing the window ends the running process as a stop does, but leaves no mark on the jobs. The
// killed one therefore counts as failed, and the waiting one stays as it is.
TEST_F(LadenArbeiter, FensterZuToetetUndStartetNichtsMehr) {
    szenario("ffffffffff1", R"([{"kind":true},{"warte":120}])");
    starten({job("ffffffffff1"), job("ffffffffff2")});
    // Waits until the script has noted its child, so that there is a whole process group for the
    // closing window to kill.
    ASSERT_TRUE(warten_bis([&] { return !test::lesen(daten / "kind-ffffffffff1").empty(); }));
    const std::string kind = test::lesen(daten / "kind-ffffffffff1");

    fenster_zerstoert(app);
    ende_abwarten();

    const auto liste = auftraege();
    EXPECT_EQ(liste[0].stand, "fehler");  // killed, not stopped
    EXPECT_EQ(liste[1].stand, "wartet");  // and no further yt-dlp
    EXPECT_FALSE(fs::exists(daten / "pid-ffffffffff2"));
    EXPECT_TRUE(warten_bis([&] { return test::prozess_weg(kind); }, 10s));
}

// --- herunterladen and the worker ------------------------------------------

struct LadenHerunterladen : test::LadeUmgebung {
    // The parser is a member because a simdjson array points into the parser's own memory. A
    // parser local to the helper would also do for one call; a second parse with this one
    // invalidates the array from the first.
    simdjson::dom::parser parser;
    Ergebnis<std::string> herunterladen(const std::string& videos) {
        return befehl_herunterladen(app, *z, parser.parse(videos).get_array().value());
    }
};

TEST_F(LadenHerunterladen, LeereAnfrageStartetEinenArbeiterDerSofortEndet) {
    auto antwort = herunterladen("[]");
    ASSERT_TRUE(antwort);
    EXPECT_EQ(*antwort, "[]");
    ende_abwarten();
    std::lock_guard l(sperre);
    // The worker sends its closing event even when it found no job, so the interface still learns
    // that it has ended.
    EXPECT_EQ(ereignisse, std::vector<std::string>{"[]"});
}

TEST_F(LadenHerunterladen, WaehrendEinArbeiterLaeuftKommtKeinZweiter) {
    // Holds the first job in its run until the file "weiter" appears, so the second request surely
    // meets a busy worker.
    szenario("gggggggggg1", R"([{"bis_datei":"weiter"}])");
    ASSERT_TRUE(herunterladen(R"([["gggggggggg1","t","o"]])"));
    ASSERT_FALSE(ereignis_abwarten([](const auto& l) { return l[0].stand == "laedt"; }).empty());

    auto antwort = herunterladen(R"([["gggggggggg2","t",""],["gggggggggg1","t",""],{"id":"gggggggggg3","titel":"t","ordner":""}])");
    ASSERT_TRUE(antwort);
    auto liste = test::liste_lesen(*antwort);
    ASSERT_EQ(liste.size(), 3u);  // the running id is not queued twice
    EXPECT_EQ(liste[1].stand, "wartet");
    // A second worker, if one had been started, would take the waiting job within this time.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(auftraege()[1].stand, "wartet");
    test::datei(daten / "weiter", "");
    ende_abwarten();

    // One job at a time, in queue order.
    std::vector<std::string> gestartet;
    // Rebuilds the order of the runs from the events. Several events of one running job count
    // once, because an id is added only when it differs from the last one, and no event may show
    // two jobs loading.
    for (const auto& l : alle_ereignisse()) {
        int laedt = 0;
        for (const auto& g : l)
            if (g.stand == "laedt") {
                ++laedt;
                if (gestartet.empty() || gestartet.back() != g.id) gestartet.push_back(g.id);
            }
        EXPECT_LE(laedt, 1);
    }
    EXPECT_EQ(gestartet, (std::vector<std::string>{"gggggggggg1", "gggggggggg2", "gggggggggg3"}));
    for (const Auftrag& a : auftraege()) EXPECT_EQ(a.stand, "fertig");
}

}  // namespace
}  // namespace zuvo
