#pragma once
// The asynchronous run time: fire-and-forget tasks on worker threads, and a
// blocking pool for slow work that a task waits for. Process-wide; needs no window.
#include <functional>
#include <string>

#include "system/ergebnis.h"

namespace zuvo::huelle {

// Runs `aufgabe` on a worker thread of the run time. The caller keeps no handle.
// Returns false when no thread could be had (the task did not run).
bool aufgabe_starten(std::string name, std::function<void()> aufgabe);

// Runs `arbeit` on the blocking pool and waits for it. An abnormal end (an
// exception, or no thread to be had) gives the run time's text for it, which
// names the task and, where there is one, the message it stopped with.
Status blockierend_ausfuehren(const std::string& name, std::function<void()> arbeit);

template <class T>
Ergebnis<T> blockierend(const std::string& name, std::function<T()> arbeit) {
    std::optional<T> wert;
    Status s = blockierend_ausfuehren(name, [&] { wert.emplace(arbeit()); });
    if (!s) return Ergebnis<T>::falsch(s.fehler);
    return Ergebnis<T>::ok(std::move(*wert));
}

}  // namespace zuvo::huelle
