// Child processes: start, outputs, exit codes, kill and the readers.
#include "system/prozess.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <simdjson.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>

extern char** environ;

namespace zuvo::system {
namespace {

using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAreArray;

Startangaben shell(const std::string& skript, std::vector<std::string> weitere = {}) {
    Startangaben a;
    a.argumente = {"/bin/sh", "-c", skript, "sh"};
    a.argumente.insert(a.argumente.end(), weitere.begin(), weitere.end());
    return a;
}

// The alarm ends a child that we fail to drain: a stall becomes a failure.
Startangaben python(const std::string& skript) {
    Startangaben a;
    a.argumente = {"/usr/bin/python3", "-c", "import signal; signal.alarm(30)\n" + skript};
    return a;
}

Lauf laufen(const Startangaben& a) {
    auto l = ausfuehren_und_sammeln(a);
    EXPECT_TRUE(l) << l.fehler;
    return l ? *l : Lauf{};
}

std::vector<std::string> teilen(const std::string& text, char trenner) {
    std::vector<std::string> teile;
    std::string::size_type anfang = 0;
    for (auto i = text.find(trenner); i != std::string::npos; i = text.find(trenner, anfang)) {
        teile.push_back(text.substr(anfang, i - anfang));
        anfang = i + 1;
    }
    EXPECT_EQ(anfang, text.size()) << "text does not end with the separator";
    return teile;
}

// Dead, or a zombie that nobody has collected yet (PID 1 may not reap).
bool beendet(pid_t pid) {
    if (kill(pid, 0) != 0) return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string inhalt((std::istreambuf_iterator<char>(stat)), {});
    const auto klammer = inhalt.rfind(')');
    return klammer == std::string::npos || inhalt.substr(klammer + 2, 1) == "Z";
}

bool wird_beendet(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
        if (beendet(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool laeuft_noch(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

TEST(SystemProzess, ArgumenteKommenBytegenauAn) {
    const std::vector<std::string> argumente = {
        "zwei Worte", "\"doppelt\"", "'einfach'", "$(x)", "`y`", "", "*", "a\\b",
        "zeilen\numbruch", "\xff\xfe ungueltig", "\xc3\xa4", "-n", " "};
    const auto l = laufen(shell("printf '%s\\0' \"$@\"", argumente));
    EXPECT_EQ(l.code, 0);
    EXPECT_THAT(teilen(l.ausgabe, '\0'), ElementsAreArray(argumente));
}

TEST(SystemProzess, UmgebungIstGenauDieGegebene) {
    Startangaben a;
    a.argumente = {"/usr/bin/env", "-0"};
    a.umgebung = std::vector<std::string>{"A=1", "LEER=", "B=zwei Worte; $(x)", "C=\xff"};
    const auto l = laufen(a);
    EXPECT_EQ(l.code, 0);
    EXPECT_THAT(teilen(l.ausgabe, '\0'), UnorderedElementsAreArray(*a.umgebung));
}

TEST(SystemProzess, LeereUmgebungHatKeinenPath) {
    Startangaben a;
    a.argumente = {"/usr/bin/env", "-0"};
    a.umgebung = std::vector<std::string>{};
    const auto l = laufen(a);
    EXPECT_EQ(l.code, 0);
    EXPECT_EQ(l.ausgabe, "");
}

TEST(SystemProzess, OhneUmgebungErbtDasKindUnsere) {
    ASSERT_EQ(setenv("ZUVO_PROBE", "geerbt wert", 1), 0);
    Startangaben a;
    a.argumente = {"/usr/bin/env", "-0"};
    const auto l = laufen(a);
    std::vector<std::string> unsere;
    for (char** e = environ; *e; ++e) unsere.emplace_back(*e);
    unsetenv("ZUVO_PROBE");
    EXPECT_THAT(teilen(l.ausgabe, '\0'), UnorderedElementsAreArray(unsere));
    EXPECT_THAT(unsere, ::testing::Contains("ZUVO_PROBE=geerbt wert"));
}

TEST(SystemProzess, EingabeIstDasNullgeraet) {
    const auto l = laufen(shell("readlink /proc/self/fd/0; cat; echo ende"));
    EXPECT_EQ(l.ausgabe, "/dev/null\nende\n");
}

// Only 0/1/2 reach the child, also from fds opened without close-on-exec.
TEST(SystemProzess, KindErbtNurDieDreiStandardkanaele) {
    const int offen = open("/dev/null", O_RDONLY);
    int rohr[2];
    ASSERT_GE(offen, 0);
    ASSERT_EQ(pipe(rohr), 0);
    // Probes each number instead of listing the folder, which would open an fd.
    const auto l = laufen(shell(
        "n=0; while [ $n -lt 1024 ]; do [ -e /proc/$$/fd/$n ] && echo $n; n=$((n+1)); done"));
    close(offen);
    close(rohr[0]);
    close(rohr[1]);
    EXPECT_EQ(l.ausgabe, "0\n1\n2\n");
}

// Signals our threads block or ignore are the default again in the child:
// an ignored SIGPIPE would let a writer spin on a closed pipe. (The C
// library keeps its two internal signals above 31 to itself.)
TEST(SystemProzess, KindHatStandardSignale) {
    sigset_t block, vorher;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &block, &vorher), 0);
    auto* alt = signal(SIGPIPE, SIG_IGN);
    const auto l = laufen(shell("grep -E '^Sig(Blk|Ign)' /proc/$$/status | cut -f2"));
    signal(SIGPIPE, alt);
    pthread_sigmask(SIG_SETMASK, &vorher, nullptr);
    const auto masken = teilen(l.ausgabe, '\n');
    ASSERT_EQ(masken.size(), 2u) << l.ausgabe;
    EXPECT_EQ(std::stoull(masken[0], nullptr, 16), 0u) << "blocked";
    EXPECT_EQ(std::stoull(masken[1], nullptr, 16) & 0x7fffffffu, 0u) << "ignored";
}

TEST(SystemProzess, GrosseAusgabenAufBeidenRohrenStauenNicht) {
    constexpr int stuecke = 160;
    constexpr int groesse = 65536;  // 160 × 64 KiB = 10 MiB on each pipe
    const auto l = laufen(python(
        "import sys\n"
        "for i in range(160):\n"
        "    sys.stdout.buffer.write(bytes([65 + i % 26]) * 65536); sys.stdout.flush()\n"
        "    sys.stderr.buffer.write(bytes([97 + i % 26]) * 65536); sys.stderr.flush()\n"));
    std::string aus, feh;
    for (int i = 0; i < stuecke; ++i) {
        aus.append(groesse, static_cast<char>('A' + i % 26));
        feh.append(groesse, static_cast<char>('a' + i % 26));
    }
    EXPECT_EQ(l.code, 0);
    EXPECT_EQ(l.ausgabe.size(), aus.size());
    EXPECT_TRUE(l.ausgabe == aus);
    EXPECT_EQ(l.fehler.size(), feh.size());
    EXPECT_TRUE(l.fehler == feh);
}

// The JSON reader reads a child's output where it stands only with its
// padding free behind the end; small, large and empty outputs all keep it.
TEST(SystemProzess, AusgabenHabenRaumFuerDieLeserpolsterung) {
    for (const int laenge : {0, 1, 100, 65536, 65537, 3 * 65536 + 5, 5 * 1000 * 1000}) {
        // Not through laufen: its copy would keep no room.
        const auto gesammelt = ausfuehren_und_sammeln(python(
            "import sys\n"
            "sys.stdout.buffer.write(b'x' * " + std::to_string(laenge) + ")\n"
            "sys.stderr.buffer.write(b'y' * " + std::to_string(laenge) + ")\n"));
        ASSERT_TRUE(gesammelt) << gesammelt.fehler;
        const Lauf& l = *gesammelt;
        EXPECT_EQ(l.code, 0);
        EXPECT_EQ(l.ausgabe, std::string(static_cast<std::size_t>(laenge), 'x'));
        EXPECT_EQ(l.fehler, std::string(static_cast<std::size_t>(laenge), 'y'));
        if (laenge > 0) {
            EXPECT_GE(l.ausgabe.capacity() - l.ausgabe.size(), simdjson::SIMDJSON_PADDING) << laenge;
            EXPECT_GE(l.fehler.capacity() - l.fehler.size(), simdjson::SIMDJSON_PADDING) << laenge;
        }
    }
}

TEST(SystemProzess, FehlendesProgrammScheitertBeimStart) {
    Startangaben a;
    a.argumente = {"/nicht/da/zuvo-fehlt", "--version"};
    const auto p = prozess_starten(a);
    ASSERT_FALSE(p);
    EXPECT_EQ(p.fehler, std::strerror(ENOENT));
    const auto l = ausfuehren_und_sammeln(a);
    ASSERT_FALSE(l);
    EXPECT_EQ(l.fehler, std::strerror(ENOENT));
}

TEST(SystemProzess, NichtAusfuehrbareDateiScheitertBeimStart) {
    char name[] = "/tmp/zuvo-prozess-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "#!/bin/sh\n", 10), 10);
    close(fd);
    Startangaben a;
    a.argumente = {name};
    const auto p = prozess_starten(a);
    unlink(name);
    ASSERT_FALSE(p);
    EXPECT_EQ(p.fehler, std::strerror(EACCES));
}

TEST(SystemProzess, UnbrauchbareAngabenScheitern) {
    Startangaben leer;
    EXPECT_FALSE(prozess_starten(leer));
    // A zero byte would cut the argument short without notice.
    auto mit_null = shell("exit 0", {std::string("a\0b", 3)});
    EXPECT_FALSE(prozess_starten(mit_null));
    auto umgebung_mit_null = shell("exit 0");
    umgebung_mit_null.umgebung = std::vector<std::string>{std::string("A=1\0PATH=/x", 11)};
    EXPECT_FALSE(prozess_starten(umgebung_mit_null));
}

TEST(SystemProzess, Exitcodes) {
    const std::pair<const char*, int> faelle[] = {
        {"exit 0", 0},      {"exit 1", 1},          {"exit 42", 42},
        {"exit 255", 255},  {"kill -9 $$", -9},     {"kill -TERM $$", -15},
    };
    for (const auto& [skript, code] : faelle) EXPECT_EQ(laufen(shell(skript)).code, code) << skript;
}

TEST(SystemProzess, ToetenBeendetAuchEnkel) {
    auto p = prozess_starten(shell("sleep 30 & echo $!; wait"));
    ASSERT_TRUE(p) << p.fehler;
    Zeilenleser leser{p->ausgabe};
    const auto zeile = zeile_lesen(leser);
    ASSERT_TRUE(zeile);
    const pid_t enkel = std::stoi(*zeile);
    ASSERT_FALSE(beendet(enkel));

    prozess_toeten(*p);
    EXPECT_TRUE(wird_beendet(enkel));
    // The grandchild held the pipe too: its end shows the whole group died.
    EXPECT_EQ(zeile_lesen(leser), std::nullopt);
    ASSERT_TRUE(prozess_warten(*p));
    const auto code = prozess_ernten(*p);
    ASSERT_TRUE(code) << code.fehler;
    EXPECT_EQ(*code, -9);
    EXPECT_TRUE(p->geerntet);
    EXPECT_EQ(p->ausgabe, -1);
    EXPECT_EQ(p->fehler, -1);
}

// After the reap the pid may belong to someone else: the kill must not reach it.
TEST(SystemProzess, ToetenNachDemErntenTutNichts) {
    auto alt = prozess_starten(shell("exit 3"));
    ASSERT_TRUE(alt);
    ASSERT_TRUE(prozess_warten(*alt));
    ASSERT_EQ(*prozess_ernten(*alt), 3);

    auto fremd = prozess_starten(shell("exec sleep 30"));
    ASSERT_TRUE(fremd);
    Prozess wiederverwendet = *alt;
    wiederverwendet.pid = fremd->pid;  // as if the system had reused the pid
    prozess_toeten(wiederverwendet);
    prozess_toeten(*alt);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(laeuft_noch(fremd->pid));

    prozess_toeten(*fremd);
    ASSERT_TRUE(prozess_warten(*fremd));
    EXPECT_EQ(*prozess_ernten(*fremd), -9);
    EXPECT_FALSE(prozess_ernten(*fremd));  // a second reap is refused, not a wait
}

// The worker's shape: wait without the lock, kill and reap under it.
TEST(SystemProzess, ToetenWeckDenWartenden) {
    struct Laufender {
        std::mutex sperre;
        Prozess prozess;
    } laufender;
    auto p = prozess_starten(shell("exec sleep 30"));
    ASSERT_TRUE(p);
    laufender.prozess = *p;

    Status gewartet = Status::falsch("nicht gewartet");
    Ergebnis<int> code = Ergebnis<int>::falsch("nicht geerntet");
    std::thread warter([&] {
        gewartet = prozess_warten(laufender.prozess);
        std::lock_guard<std::mutex> g(laufender.sperre);
        code = prozess_ernten(laufender.prozess);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        std::lock_guard<std::mutex> g(laufender.sperre);
        prozess_toeten(laufender.prozess);
    }
    warter.join();
    EXPECT_TRUE(gewartet) << gewartet.fehler;
    ASSERT_TRUE(code) << code.fehler;
    EXPECT_EQ(*code, -9);
}

std::vector<std::string> alle_zeilen(int fd) {
    Zeilenleser leser{fd};
    std::vector<std::string> zeilen;
    while (auto z = zeile_lesen(leser)) zeilen.push_back(*z);
    EXPECT_EQ(zeile_lesen(leser), std::nullopt);  // the end stays the end
    return zeilen;
}

std::vector<std::string> zeilen_aus(const std::string& text) {
    std::FILE* datei = std::tmpfile();
    EXPECT_NE(datei, nullptr);
    const int fd = fileno(datei);
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    lseek(fd, 0, SEEK_SET);
    auto zeilen = alle_zeilen(fd);
    std::fclose(datei);
    return zeilen;
}

TEST(SystemProzess, ZeilenleserTeiltAmZeilenvorschub) {
    const std::pair<std::string, std::vector<std::string>> faelle[] = {
        {"", {}},
        {"a\nb\n", {"a", "b"}},
        {"a\nohne ende", {"a", "ohne ende"}},
        {"a\r\nb\r\n", {"a\r", "b\r"}},
        {"\n\nx\n\n", {"", "", "x", ""}},
        {"mitte\rbleibt\n\r", {"mitte\rbleibt", "\r"}},
        {"\xff\xfe\x80\n\xc3\n", {"\xff\xfe\x80", "\xc3"}},
        {std::string("null\0byte\n", 10), {std::string("null\0byte", 9)}},
    };
    for (const auto& [text, erwartet] : faelle)
        EXPECT_THAT(zeilen_aus(text), ElementsAreArray(erwartet)) << text;
}

// Long lines cross many 8 KiB reads and arrive in pieces through a pipe.
TEST(SystemProzess, ZeilenleserLiestLangeZeilenAusDemRohr) {
    auto p = prozess_starten(python(
        "import sys, time\n"
        "w = sys.stdout.buffer\n"
        "w.write(b'x' * 1048576 + b'\\n'); w.flush(); time.sleep(0.05)\n"
        "w.write(b'y' * 8191 + b'\\n' + b'z' * 8193 + b'\\nletzte')\n"));
    ASSERT_TRUE(p) << p.fehler;
    const auto zeilen = alle_zeilen(p->ausgabe);
    ASSERT_TRUE(prozess_warten(*p));
    EXPECT_EQ(*prozess_ernten(*p), 0);
    ASSERT_EQ(zeilen.size(), 4u);
    EXPECT_TRUE(zeilen[0] == std::string(1048576, 'x'));
    EXPECT_TRUE(zeilen[1] == std::string(8191, 'y'));
    EXPECT_TRUE(zeilen[2] == std::string(8193, 'z'));
    EXPECT_EQ(zeilen[3], "letzte");
}

// The download worker's shape: lines from standard output on this thread,
// the error output collected whole on another, both busy at once.
TEST(SystemProzess, ZeilenUndFehlerausgabeGleichzeitig) {
    auto p = prozess_starten(python(
        "import sys\n"
        "for i in range(3000):\n"
        "    sys.stdout.write('zeile %d\\n' % i); sys.stdout.flush()\n"
        "    sys.stderr.write('f' * 1000 + '\\n'); sys.stderr.flush()\n"));
    ASSERT_TRUE(p) << p.fehler;
    int fehler_fd = std::exchange(p->fehler, -1);
    std::string fehler;
    std::thread sammler([&] {
        fehler = alles_lesen(fehler_fd);
        rohr_schliessen(fehler_fd);
    });
    const auto zeilen = alle_zeilen(p->ausgabe);
    rohr_schliessen(p->ausgabe);
    const auto gewartet = prozess_warten(*p);
    const auto code = prozess_ernten(*p);
    sammler.join();
    ASSERT_TRUE(gewartet);
    EXPECT_EQ(*code, 0);
    ASSERT_EQ(zeilen.size(), 3000u);
    EXPECT_EQ(zeilen.front(), "zeile 0");
    EXPECT_EQ(zeilen.back(), "zeile 2999");
    EXPECT_EQ(fehler.size(), 3000u * 1001u);
}

// A reader that stops early closes its pipe: the child's writes then fail
// and it ends instead of waiting for ever, and we take no SIGPIPE.
TEST(SystemProzess, FruehGeschlossenesRohrBeendetDenSchreiber) {
    auto p = prozess_starten(shell("i=0; while [ $i -lt 1000000 ]; do echo viel; i=$((i+1)); done"));
    ASSERT_TRUE(p);
    Zeilenleser leser{p->ausgabe};
    EXPECT_EQ(zeile_lesen(leser), "viel");
    rohr_schliessen(p->ausgabe);
    ASSERT_TRUE(prozess_warten(*p));
    const auto code = prozess_ernten(*p);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, -SIGPIPE);
}

}  // namespace
}  // namespace zuvo::system
