// Start, kill, wait and reap of child processes.
#include "system/prozess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

extern char** environ;

namespace zuvo::system {
namespace {

std::string fehlertext_von(int nummer) { return std::system_category().message(nummer); }

// A pipe whose ends are close-on-exec and above 0/1/2: should one of our own
// standard fds be closed, a pipe end could land on 0, 1 or 2, and the child's
// dup2 onto the same number would keep the close-on-exec flag.
int rohr_anlegen(int (&enden)[2]) {
    if (pipe2(enden, O_CLOEXEC) != 0) return errno;
    for (int& e : enden) {
        if (e > 2) continue;
        const int hoch = fcntl(e, F_DUPFD_CLOEXEC, 3);
        const int nummer = errno;
        close(e);
        e = hoch;
        if (hoch < 0) {
            for (int& f : enden) rohr_schliessen(f);
            return nummer;
        }
    }
    return 0;
}

bool hat_nullzeichen(const std::vector<std::string>& texte) {
    for (const auto& t : texte)
        if (t.find('\0') != std::string::npos) return true;
    return false;
}

std::vector<char*> zeiger(const std::vector<std::string>& texte) {
    std::vector<char*> z;
    z.reserve(texte.size() + 1);
    for (const auto& t : texte) z.push_back(const_cast<char*>(t.c_str()));
    z.push_back(nullptr);
    return z;
}

// posix_spawn reports a failed exec (glibc waits for it) as its result, so a
// missing program fails here and not as exit code 127.
int starten(const Startangaben& angaben, int aus_schreiben, int fehler_schreiben, pid_t& pid) {
    posix_spawn_file_actions_t aktionen;
    posix_spawnattr_t attribute;
    if (int n = posix_spawn_file_actions_init(&aktionen)) return n;
    if (int n = posix_spawnattr_init(&attribute)) {
        posix_spawn_file_actions_destroy(&aktionen);
        return n;
    }
    int nummer = 0;
    auto schritt = [&nummer](int n) {
        if (nummer == 0) nummer = n;
    };
    if (angaben.eingabe_leer)
        schritt(posix_spawn_file_actions_addopen(&aktionen, 0, "/dev/null", O_RDONLY, 0));
    schritt(posix_spawn_file_actions_adddup2(&aktionen, aus_schreiben, 1));
    schritt(posix_spawn_file_actions_adddup2(&aktionen, fehler_schreiben, 2));
    // Only 0/1/2 reach the child, also fds that others opened without CLOEXEC.
    schritt(posix_spawn_file_actions_addclosefrom_np(&aktionen, 3));

    // Own process group, default signal handling and an empty signal mask:
    // whatever our threads block or ignore is not the child's business.
    sigset_t alle;
    sigset_t keine;
    sigfillset(&alle);
    sigemptyset(&keine);
    schritt(posix_spawnattr_setflags(
        &attribute, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
    schritt(posix_spawnattr_setpgroup(&attribute, 0));
    schritt(posix_spawnattr_setsigdefault(&attribute, &alle));
    schritt(posix_spawnattr_setsigmask(&attribute, &keine));

    if (nummer == 0) {
        auto argv = zeiger(angaben.argumente);
        std::vector<char*> envp;
        if (angaben.umgebung) envp = zeiger(*angaben.umgebung);
        nummer = posix_spawn(&pid, argv[0], &aktionen, &attribute, argv.data(),
                             angaben.umgebung ? envp.data() : environ);
    }
    posix_spawnattr_destroy(&attribute);
    posix_spawn_file_actions_destroy(&aktionen);
    return nummer;
}

}  // namespace

void rohr_schliessen(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

Ergebnis<Prozess> prozess_starten(const Startangaben& angaben) {
    if (angaben.argumente.empty()) return Ergebnis<Prozess>::falsch("kein Programm angegeben");
    // exec would cut such a text at the zero byte without notice.
    if (hat_nullzeichen(angaben.argumente) ||
        (angaben.umgebung && hat_nullzeichen(*angaben.umgebung)))
        return Ergebnis<Prozess>::falsch("Argument oder Umgebung enthält ein Nullzeichen");

    int aus[2];
    int feh[2];
    if (int n = rohr_anlegen(aus)) return Ergebnis<Prozess>::falsch(fehlertext_von(n));
    if (int n = rohr_anlegen(feh)) {
        for (int& e : aus) rohr_schliessen(e);
        return Ergebnis<Prozess>::falsch(fehlertext_von(n));
    }

    Prozess p;
    const int nummer = starten(angaben, aus[1], feh[1], p.pid);
    // Our copies of the write ends must go, or the reads never see the end.
    rohr_schliessen(aus[1]);
    rohr_schliessen(feh[1]);
    if (nummer != 0) {
        rohr_schliessen(aus[0]);
        rohr_schliessen(feh[0]);
        return Ergebnis<Prozess>::falsch(fehlertext_von(nummer));
    }
    p.ausgabe = aus[0];
    p.fehler = feh[0];
    return Ergebnis<Prozess>::ok(p);
}

void prozess_toeten(const Prozess& p) {
    if (p.geerntet || p.pid <= 0) return;
    // The group for what it started, the pid for a child that left its group.
    kill(-p.pid, SIGKILL);
    kill(p.pid, SIGKILL);
}

Status prozess_warten(const Prozess& p) {
    if (p.pid <= 0 || p.geerntet) return Status::falsch("kein laufender Prozess");
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(p.pid), &info, WEXITED | WNOWAIT) != 0) {
        if (errno != EINTR) return Status::falsch(fehlertext_von(errno));
    }
    return gelungen();
}

Ergebnis<int> prozess_ernten(Prozess& p) {
    rohr_schliessen(p.ausgabe);
    rohr_schliessen(p.fehler);
    if (p.pid <= 0 || p.geerntet) return Ergebnis<int>::falsch("kein laufender Prozess");
    int zustand = 0;
    pid_t r;
    while ((r = waitpid(p.pid, &zustand, 0)) < 0 && errno == EINTR) {
    }
    const int nummer = errno;
    p.geerntet = true;
    if (r < 0) return Ergebnis<int>::falsch(fehlertext_von(nummer));
    if (WIFEXITED(zustand)) return Ergebnis<int>::ok(WEXITSTATUS(zustand));
    return Ergebnis<int>::ok(-WTERMSIG(zustand));
}

}  // namespace zuvo::system
