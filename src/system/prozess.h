#pragma once
// Child processes: started from an argument vector (never through a shell),
// each in its own process group, so that a kill also ends what it started.
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "system/ergebnis.h"

namespace zuvo::system {

struct Startangaben {
    // The program's path first (used as it stands, no search on PATH), then
    // its arguments, each passed byte for byte.
    std::vector<std::string> argumente;
    // The whole environment as "NAME=value"; nullopt inherits ours unchanged.
    std::optional<std::vector<std::string>> umgebung;
    bool eingabe_leer = true;  // standard input from the null device, else ours
};

// A started child. Its standard output and error output are pipes that the
// owner drains (see the readers below). A reader that takes a pipe out sets
// the field to -1 and closes it itself with rohr_schliessen; prozess_ernten
// closes what is still here. Every started child must be reaped with
// prozess_ernten, also after a kill.
struct Prozess {
    pid_t pid = -1;    // also the id of its process group
    int ausgabe = -1;  // read end of standard output
    int fehler = -1;   // read end of standard error
    bool geerntet = false;  // the exit is collected: pid and group may be reused
};

// Exit codes below: the code the child passed to exit (0 to 255), or the
// negative signal number when a signal ended it (a kill gives -9).

// Fails with the system's error text when the program cannot be started
// (a missing program gives the text of ENOENT here, not a later exit code).
Ergebnis<Prozess> prozess_starten(const Startangaben& angaben);

// SIGKILL to the child's process group. Does nothing once it is reaped, so it
// is safe under the owner's lock at any time; failures are ignored.
void prozess_toeten(const Prozess& p);

// Waits until the child has ended without collecting it, so that its pid and
// group stay reserved and a kill under the owner's lock cannot hit another
// process. Call without any lock held; returns at once once the child is dead.
Status prozess_warten(const Prozess& p);

// Collects the exit (call after prozess_warten, under the owner's lock), marks
// the child reaped and closes the pipes still held. Gives the exit code. On a
// failure the child also counts as reaped: its pid is no longer ours.
Ergebnis<int> prozess_ernten(Prozess& p);

// Closes fd when it is open and sets it to -1.
void rohr_schliessen(int& fd);

// Everything a child wrote, for short runs whose outputs are wanted whole.
struct Lauf {
    std::string ausgabe;
    std::string fehler;
    int code = 0;  // exit code as above
};

// Starts, drains both outputs at the same time (neither pipe can stall the
// child), waits and reaps. Fails when the start, a read or the wait fails.
Ergebnis<Lauf> ausfuehren_und_sammeln(const Startangaben& angaben);

// Reads one fd line by line through an 8 KiB buffer. Does not own the fd.
struct Zeilenleser {
    explicit Zeilenleser(int rohr) : fd(rohr) {}
    int fd;
    std::string puffer;
    std::size_t anfang = 0;    // start of the unread part of puffer
    std::size_t gesucht = 0;   // puffer before this holds no "\n" after anfang
    bool ende = false;         // end of output or a read error was seen
};

// The next line without its "\n" (a "\r" before it is kept), bytes as read;
// the last line also without a "\n". nullopt at the end of the output or on a
// read error.
std::optional<std::string> zeile_lesen(Zeilenleser& leser);

// Everything until the end of the output (or a read error). Does not close fd.
std::string alles_lesen(int fd);

}  // namespace zuvo::system
