#pragma once
// The application state shared by the commands, the download worker and the
// shell hooks.
//
// Locks: `Arbeit::sperre` (the job lock) before `Laufender::sperre` (the
// process lock); the settings lock `Zustand::einst_sperre` is never held
// together with the job lock, nor while a file is read or written.
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "laden/auftrag.h"
#include "main/einstellungen.h"
#include "system/prozess.h"

namespace zuvo {

// The running yt-dlp download, behind its own lock.
struct Laufender {
    std::mutex sperre;
    system::Prozess prozess;
};

struct Arbeit {
    std::mutex sperre;
    std::vector<Auftrag> auftraege;
    std::shared_ptr<Laufender> prozess;  // null while nothing downloads
    bool laeuft = false;                 // a download worker thread exists
    bool fenster_zu = false;             // the window is gone: start no further job
};

struct Zustand {
    std::filesystem::path daten;  // fixed before registration, read without a lock
    std::shared_ptr<Arbeit> arbeit = std::make_shared<Arbeit>();
    mutable std::mutex einst_sperre;
    Einstellungen einst;  // guarded by einst_sperre
    // Serialises einstellungen_speichern (copy, write and rename as one step).
    mutable std::mutex speicher_sperre;
};

// Takes the running download out of `arbeit` and kills it under its process
// lock. The caller holds the job lock.
void laufenden_toeten(Arbeit& arbeit);

}  // namespace zuvo
