#pragma once
// The download worker: the one thread that carries out the waiting jobs one
// after another, runs yt-dlp for each and reports every change of the job
// list as the event "auftraege".
#include <chrono>
#include <memory>
#include <string>

#include "system/ergebnis.h"

namespace zuvo {

struct Arbeit;
struct Zustand;
namespace huelle {
struct App;
}

// One run of one job, as its progress step sees it.
struct Ladelauf {
    huelle::App& app;
    Arbeit& arbeit;
    std::string id;
    // The last accepted progress update; the start of the job before that.
    std::chrono::steady_clock::time_point uhr;
};

// Takes progress below 100 % at most once per 250 ms; 100 % and more, and a
// value that is no number, at once. An accepted value goes into the job with
// the run's id that is still "laedt", and the event is sent even when no job
// matched (it was stopped).
void fortschritt_melden(Ladelauf& lauf, double prozent, const std::string& info);

// yt-dlp's error output, line by line, each line ended by one "\n", until the
// end, a read error or a line that is no UTF-8. Closes the pipe; -1 gives "".
std::string fehlerausgabe_sammeln(int rohr);

// The thread body: takes the waiting jobs in list order until none waits or
// the window is gone, then clears `laeuft` and ends. Keeps `z` alive itself.
void lade_arbeiter(huelle::App& app, std::shared_ptr<Zustand> z);

// Starts lade_arbeiter on a thread of its own, which nobody waits for. The
// caller has set `laeuft`; when no thread can be had, `laeuft` is reset, the
// jobs keep waiting and the system's text is returned.
Status arbeiter_starten(huelle::App& app, std::shared_ptr<Zustand> z);

}  // namespace zuvo
