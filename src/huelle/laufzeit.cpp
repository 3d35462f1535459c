#include "huelle/laufzeit.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zuvo::huelle {

namespace {

// The blocking pool may grow to this many threads; beyond it a job fails
// with a text rather than waiting (nested waits could otherwise deadlock).
constexpr std::size_t blockier_obergrenze = 512;

struct Auftrag {
    std::string name;
    std::function<void()> arbeit;
};

std::string ausnahme_text(const std::string& name, std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return "Aufgabe " + name + " abgebrochen: " + x.what();
    } catch (...) {
        return "Aufgabe " + name + " abgebrochen";
    }
}

// The workers of the fire-and-forget tasks: started one at a time when a task
// finds none idle. Each thread that allocates gets its own malloc arena, and
// at idle most of a pool started in full would hold memory for nothing. The
// cap is generous because a task waits for its blocking work on its worker:
// long listings and a set-up must not hold up a quick command.
struct Werkbank {
    std::mutex sperre;
    std::condition_variable signal;
    std::deque<Auftrag> schlange;
    std::vector<std::thread> faeden;
    std::size_t wartend = 0;  // workers waiting for a task
    bool ende = false;

    void schleife() {
        for (;;) {
            Auftrag a;
            {
                std::unique_lock l(sperre);
                ++wartend;
                signal.wait(l, [&] { return ende || !schlange.empty(); });
                --wartend;
                if (schlange.empty()) return;
                a = std::move(schlange.front());
                schlange.pop_front();
            }
            try {
                a.arbeit();
            } catch (...) {
                // The task's reply channel, released with it, rejects the call.
                std::fprintf(stderr, "%s\n", ausnahme_text(a.name, std::current_exception()).c_str());
            }
        }
    }

    // Called with the lock held, after a task was queued. False when there is
    // no worker at all; otherwise the task runs once one is free.
    bool arbeiter_sichern() {
        const std::size_t obergrenze = std::max(16u, std::thread::hardware_concurrency());
        if (schlange.size() > wartend && faeden.size() < obergrenze) {
            try {
                faeden.emplace_back([this] { schleife(); });
            } catch (const std::system_error&) {
                // The workers already there take the task in turn.
            }
        }
        return !faeden.empty();
    }

    ~Werkbank() {
        {
            std::lock_guard l(sperre);
            ende = true;
        }
        signal.notify_all();
        for (auto& f : faeden) f.join();
    }
};

// The blocking pool: grows when no idle thread is free, keeps idle threads.
struct Blockierpool {
    std::mutex sperre;
    std::condition_variable signal;
    std::deque<std::function<void()>> schlange;
    std::vector<std::thread> faeden;
    std::size_t frei = 0;  // idle threads not yet promised to a queued job
    bool ende = false;

    void schleife() {
        for (;;) {
            std::function<void()> arbeit;
            {
                std::unique_lock l(sperre);
                signal.wait(l, [&] { return ende || !schlange.empty(); });
                if (schlange.empty()) return;
                arbeit = std::move(schlange.front());
                schlange.pop_front();
            }
            arbeit();  // never throws: wrapped by blockierend_ausfuehren
            std::lock_guard l(sperre);
            ++frei;
        }
    }

    // False when no thread can be had for the job.
    bool abgeben(std::function<void()> arbeit) {
        std::lock_guard l(sperre);
        if (frei == 0) {
            if (faeden.size() >= blockier_obergrenze) return false;
            try {
                faeden.emplace_back([this] { schleife(); });
            } catch (const std::system_error&) {
                return false;
            }
        } else {
            --frei;
        }
        schlange.push_back(std::move(arbeit));
        signal.notify_one();
        return true;
    }

    ~Blockierpool() {
        {
            std::lock_guard l(sperre);
            ende = true;
        }
        signal.notify_all();
        for (auto& f : faeden) f.join();
    }
};

Werkbank& werkbank() {
    static Werkbank w;
    return w;
}

Blockierpool& blockierpool() {
    static Blockierpool p;
    return p;
}

}  // namespace

bool aufgabe_starten(std::string name, std::function<void()> aufgabe) {
    blockierpool();  // built first, so it outlives the workers that wait on it
    Werkbank& w = werkbank();
    {
        std::lock_guard l(w.sperre);
        w.schlange.push_back({std::move(name), std::move(aufgabe)});
        if (!w.arbeiter_sichern()) {
            w.schlange.pop_back();
            return false;
        }
    }
    w.signal.notify_one();
    return true;
}

Status blockierend_ausfuehren(const std::string& name, std::function<void()> arbeit) {
    struct Ausgang {
        std::mutex sperre;
        std::condition_variable signal;
        bool fertig = false;
        Status status = gelungen();
    };
    auto ausgang = std::make_shared<Ausgang>();
    bool abgegeben = blockierpool().abgeben([ausgang, &name, &arbeit] {
        Status s = gelungen();
        try {
            arbeit();
        } catch (...) {
            s = Status::falsch(ausnahme_text(name, std::current_exception()));
        }
        std::lock_guard l(ausgang->sperre);
        ausgang->status = std::move(s);
        ausgang->fertig = true;
        ausgang->signal.notify_one();
    });
    if (!abgegeben)
        return Status::falsch("Aufgabe " + name + " abgebrochen: kein Faden für die Arbeit frei");
    std::unique_lock l(ausgang->sperre);
    ausgang->signal.wait(l, [&] { return ausgang->fertig; });
    return std::move(ausgang->status);
}

}  // namespace zuvo::huelle
